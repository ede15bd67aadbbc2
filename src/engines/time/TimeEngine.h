#pragma once

#include "../../catalog/Catalog.h"
#include "DelayLine.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace vyksuite
{
/** Signal processor of the time family (product ids 31 to 48): six reverbs, four echoes and
    eight modulation and stereo effects. One class serves every product: it holds the
    memories all of them share (delay lines, low-pass memories, phases) and selects the
    algorithm by product id.

    Nothing is allocated after prepare. Everything a product derives from its parameters
    (filter poles, loop gains, delays in samples) is computed again only when a parameter
    value changes, by the same expressions the per-frame arithmetic would use. */
class TimeEngine
{
public:
    static constexpr int hilbertLength = 129;

    explicit TimeEngine (ProductId id);

    /** Adopts the sample rate (48000 for one that is not finite, otherwise limited to 8000 ..
        384000), sizes and clears every line and resets all state. */
    void prepare (double newSampleRate);

    /** Processes one stereo frame in place. values holds the parameter values in catalog
        order (null: every parameter at its default). Before prepare, and for an id outside
        31 to 48, the frame passes unchanged. */
    void process (float* left, float* right, const float* values) noexcept;

    /** frames stereo frames with the same values: the same result as one process call per
        frame, with the parameter intake done once. */
    void processBlock (float* left, float* right, int frames, const float* values) noexcept;

    int latencySamples() const noexcept { return latency; }
    double getSampleRate() const noexcept { return sampleRate; }
    ProductId getProductId() const noexcept { return productId; }

    /** Bytes of audio memory the last prepare holds (the delay lines). */
    std::size_t memoryBytes() const noexcept;

    /** Line lengths in samples, for the checks of the sizing rule. */
    int mainLineLength() const noexcept { return mainLines[0].size(); }
    int auxLineLength() const noexcept { return auxLines[0].size(); }
    int bankLineLength() const noexcept { return bankLines[0].size(); }
    int shortLineLength() const noexcept { return shortLines[0].size(); }

    /** Coefficient k + 64 of the windowed Hilbert transformer, k from -64 to 64. */
    float hilbertCoefficient (int index) const noexcept { return hilbert[static_cast<std::size_t> (index)]; }

private:
    /** One frame as an algorithm sees it: the cleaned input (the dry pair, which products 42
        and 48 replace by a delayed copy) and the wet pair it produces. */
    struct Frame
    {
        float dryL, dryR;
        float wetL = 0.0f, wetR = 0.0f;
    };

    /** What a product derives from its parameters and the rate. Each algorithm fills the
        fields it uses when the parameters change. */
    struct Coefficients
    {
        using Tap = DelayLine::Tap;
        double oneMinusPole = 0.0;            ///< the damping, tone, crossover or bass low-pass
        Tap predelay;                         ///< on the main lines
        std::array<double, 8> lineDelay {};   ///< the hall's combs, samples, before their sweep
        std::array<Tap, 8> lineTap {};        ///< network lines, waveguides, echo taps that stay put
        std::array<float, 8> loopGain {};     ///< decay gains of the lines
        std::array<Tap, 16> extraTap {};      ///< all-passes, early taps, read-after-write taps
        std::array<float, 8> tapGain {};      ///< per-tap or per-voice factors
        std::array<double, 4> step {};        ///< per-frame phase steps and speed coefficients
        int count = 0;                        ///< voices or stages
        bool predelayed = false;              ///< the reverb reads its input through the predelay
    };

    void resetState() noexcept;
    bool takeParameters (const float* values) noexcept;
    void updateCoefficients() noexcept;
    void runFrame (float& left, float& right) noexcept;

    /** A product's run kernel: the frames of a block in runs of at most `longest` frames
        (one at a time when that is 0), the inputs cleaned, the memories scrubbed after each
        run; the wide form where the processor has it. */
    using RunKernel = void (TimeEngine::*) (float*, float*, int) noexcept;
    void inRuns (float* left, float* right, int frames, int longest, RunKernel wide, RunKernel baseline) noexcept;
    float mixAmount() const noexcept { return p[static_cast<std::size_t> (descriptor.parameterCount - 1)]; }
    void mixFrame (const Frame& f, float& left, float& right) const noexcept
    {
        const float mix = mixAmount();
        left = f.dryL + (f.wetL - f.dryL) * mix;
        right = f.dryR + (f.wetR - f.dryR) * mix;
    }
    void scrubState() noexcept;

    // Reverbs (TimeReverbs.cpp).
    void predelayStage (const Frame& f, bool withPredelay, float& preL, float& preR) noexcept;
    void predelayRun (const float* left, const float* right, int run, float* preL, float* preR, double* angle) noexcept;
    void reverbCoefficients() noexcept;
    void processChamber (Frame& f) noexcept;
    void processPlate (Frame& f) noexcept;
    int plateRunLength() const noexcept;
    void plateRunBody (float* left, float* right, int run) noexcept;
    void plateRunWide (float* left, float* right, int run) noexcept;
    void plateRunBaseline (float* left, float* right, int run) noexcept;
    void processSpring (Frame& f) noexcept;
    int springRunLength() const noexcept;
    void springRunBody (float* left, float* right, int run) noexcept;
    void springRunWide (float* left, float* right, int run) noexcept;
    void springRunBaseline (float* left, float* right, int run) noexcept;
    void processRoom (Frame& f) noexcept;
    void processHall (Frame& f) noexcept;
    int hallRunLength() const noexcept;
    void hallRunBody (float* left, float* right, int run) noexcept;
    void hallRunWide (float* left, float* right, int run) noexcept;
    void hallRunBaseline (float* left, float* right, int run) noexcept;
    void processShimmer (Frame& f) noexcept;
    void runNetwork (Frame& f, int lines, float diffusion, bool withPredelay, float& accumulatorL, float& accumulatorR) noexcept;
    int networkRunLength() const noexcept;
    void networkRunBody (float* left, float* right, int run) noexcept;
    void networkRunWide (float* left, float* right, int run) noexcept;
    void networkRunBaseline (float* left, float* right, int run) noexcept;

    // Echoes (TimeDelays.cpp).
    void delayCoefficients() noexcept;
    void processTapeEcho (Frame& f) noexcept;
    int tapeEchoRunLength() const noexcept;
    void tapeEchoRunBody (float* left, float* right, int run) noexcept;
    void tapeEchoRunWide (float* left, float* right, int run) noexcept;
    void tapeEchoRunBaseline (float* left, float* right, int run) noexcept;
    void processBucketEcho (Frame& f) noexcept;
    int bucketEchoRunLength() const noexcept;
    void bucketEchoRunBody (float* left, float* right, int run) noexcept;
    void bucketEchoRunWide (float* left, float* right, int run) noexcept;
    void bucketEchoRunBaseline (float* left, float* right, int run) noexcept;
    void processStereoEcho (Frame& f) noexcept;
    int stereoEchoRunLength() const noexcept;
    void stereoEchoRunBody (float* left, float* right, int run) noexcept;
    void stereoEchoRunWide (float* left, float* right, int run) noexcept;
    void stereoEchoRunBaseline (float* left, float* right, int run) noexcept;
    void processMultiTap (Frame& f) noexcept;
    int multiTapRunLength() const noexcept;
    void multiTapRunBody (float* left, float* right, int run) noexcept;
    void multiTapRunWide (float* left, float* right, int run) noexcept;
    void multiTapRunBaseline (float* left, float* right, int run) noexcept;

    // Modulation (TimeModulation.cpp) and stereo effects (TimeStereo.cpp).
    void modulationCoefficients() noexcept;
    void processChorus (Frame& f) noexcept;
    int chorusRunLength() const noexcept;
    void chorusRunBody (float* left, float* right, int run) noexcept;
    void chorusRunWide (float* left, float* right, int run) noexcept;
    void chorusRunBaseline (float* left, float* right, int run) noexcept;
    void processFlanger (Frame& f) noexcept;
    int flangerRunLength() const noexcept;
    void flangerRunBody (float* left, float* right, int run) noexcept;
    void flangerRunWide (float* left, float* right, int run) noexcept;
    void flangerRunBaseline (float* left, float* right, int run) noexcept;
    void processPhaser (Frame& f) noexcept;
    void phaserCoefficients (double phase, double& left, double& right) const noexcept;
    void phaserStages (float& left, float& right, double a0, double a1) noexcept;
    void phaserRunBody (float* left, float* right, int run) noexcept;
    void phaserRunWide (float* left, float* right, int run) noexcept;
    void phaserRunBaseline (float* left, float* right, int run) noexcept;
    void processRotary (Frame& f) noexcept;
    int rotaryRunLength() const noexcept;
    void rotaryRunBody (float* left, float* right, int run) noexcept;
    void rotaryRunWide (float* left, float* right, int run) noexcept;
    void rotaryRunBaseline (float* left, float* right, int run) noexcept;
    void processTremolo (Frame& f) noexcept;
    void tremoloRunBody (float* left, float* right, int run) noexcept;
    void tremoloRunWide (float* left, float* right, int run) noexcept;
    void tremoloRunBaseline (float* left, float* right, int run) noexcept;
    void processStereoWidth (Frame& f) noexcept;
    void stereoWidthRunBody (float* left, float* right, int run) noexcept;
    void stereoWidthRunWide (float* left, float* right, int run) noexcept;
    void stereoWidthRunBaseline (float* left, float* right, int run) noexcept;
    void processDoubler (Frame& f) noexcept;
    int doublerRunLength() const noexcept;
    void doublerRunBody (float* left, float* right, int run) noexcept;
    void doublerRunWide (float* left, float* right, int run) noexcept;
    void doublerRunBaseline (float* left, float* right, int run) noexcept;
    void processFrequencyShifter (Frame& f) noexcept;
    void frequencyShifterFrame (Frame& f) noexcept;
    void frequencyShifterRunBody (float* left, float* right, int run) noexcept;
    void frequencyShifterRunWide (float* left, float* right, int run) noexcept;
    void frequencyShifterRunBaseline (float* left, float* right, int run) noexcept;

    void fillHilbertCoefficients() noexcept;

    double ms (double milliseconds) const noexcept { return milliseconds * 0.001 * sampleRate; }

    /** The longest run of frames a kernel takes at once: as long as a line reads or writes. */
    static constexpr int maxRunLength = DelayLine::longestRun;

    // Identity and rate.
    ProductId productId;
    ProductDescriptor descriptor;
    double sampleRate = 48000.0;
    bool prepared = false;
    int latency = 0;

    // Lines.
    std::array<DelayLine, 2> mainLines;
    std::array<DelayLine, 2> auxLines;
    std::array<DelayLine, 8> bankLines;
    std::array<DelayLine, 12> shortLines;

    // Memories of the algorithms.
    std::array<float, 8> lowPass {};
    double lfoPhase = 0.0;
    std::array<double, 2> secondPhase {};
    double rotorSpeed = 0.0, drumPhase = 0.0;
    double clockPhase = 0.0;
    std::array<float, 2> held {};
    std::uint32_t noiseState = 1;
    std::array<std::array<float, 12>, 2> phaserMemory {};
    std::array<float, 2> phaserFeedback {};

    // The shifter's quadrature filter has taps at odd delays only: a frame needs the 64
    // inputs of the frames of the other parity. So each side keeps its input as two streams,
    // the samples of even and of odd frames, each a ring of 64 held twice, and the 64 samples
    // lie in one run of memory. They hold doubles: the filter sums in double, and the
    // conversion happens once per sample instead of once per tap.
    static constexpr int streamLength = 64;
    std::array<std::array<std::array<double, 2 * streamLength>, 2>, 2> hilbertStreams {};  // [side][parity]
    std::array<int, 2> streamWrite {};
    int frameParity = 0;
    std::array<float, hilbertLength> hilbert {};
    std::array<double, streamLength> hilbertOddTaps {};  // coefficient 127 - 2t at t: oldest sample first

    // Parameter intake: the clamped values of the current frame, and the raw values they
    // came from, bit for bit, so that unchanged values are neither clamped nor derived again.
    std::array<float, ProductDescriptor::maxParameters> p {};
    std::array<float, ProductDescriptor::maxParameters> rawValues {};
    bool intakeValid = false;
    bool intakeFromDefaults = false;
    Coefficients c;
};
} // namespace vyksuite

#pragma once

#include "../../catalog/Catalog.h"
#include "ColourSettings.h"
#include "OnePole.h"
#include "OversampledShaper.h"
#include "PartitionedConvolver.h"
#include "PitchShifter.h"
#include "PitchTracker.h"
#include "TapeDelay.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vyksuite
{
/** Signal processor of the colour family: tape, saturation, amplifier, lo-fi, vocal, pitch
    and cabinet products (ids 21 to 30 and 49 to 54). One class holds the state of every
    product of the family and selects the algorithm by product id; an id the family does not
    know runs the generic shaper path with the identity curve. */
class ColourEngine
{
public:
    static constexpr std::size_t maxImpulseLength = 2048;

    explicit ColourEngine (ProductId id);
    ~ColourEngine();
    ColourEngine (ColourEngine&&) noexcept;
    ColourEngine& operator= (ColourEngine&&) noexcept;

    /** Adopts the sample rate (48000 for one that is not finite, held to 8000 to 384000),
        resets all processing state and sizes the delay lines. The first call also makes the
        procedural cabinet when no impulse response is stored yet. */
    void prepare (double newSampleRate);

    /** Processes one stereo frame in place. values holds the parameter values in catalog
        order; each is held to its range, and one that is not finite reads as its default
        (null: every parameter at its default). */
    void process (float* left, float* right, const float* values) noexcept;

    /** frames stereo frames in place, all with the same values: the same result as one
        process call per frame (for the cabinet up to the rounding of a double in its
        convolution, whose whole blocks take their first taps through the transform). */
    void processBlock (float* left, float* right, int frames, const float* values) noexcept;

    int latencySamples() const noexcept { return latency; }

    /** Keeps at most the first 2048 samples (a sample that is not finite becomes 0); an empty
        response becomes a unit impulse. Clears the convolution history. */
    void setCabinetImpulse (const std::vector<float>& impulse);

    /** The impulse response product 53 convolves with; empty before the first prepare. */
    std::span<const float> cabinetImpulse() const noexcept { return { impulseStore.data(), impulseLength }; }

    double getSampleRate() const noexcept { return sampleRate; }
    ProductId getProductId() const noexcept { return productId; }

    /** The pitch products' tracker result in Hz (0: no pitch), correction ratio and harmony
        voice ratios. */
    float detectedFrequency() const noexcept { return tracker.frequency(); }
    float correctionRatio() const noexcept { return ratio; }
    float voiceRatio (int voice) const noexcept { return voiceRatios[voice == 0 ? 0 : 1]; }

private:
    /** A product's wet output and the dry reference the output stage mixes it with. */
    struct Frame
    {
        std::array<float, 2> wet;
        std::array<float, 2> dry;
    };

    /** Per channel one-pole states of the generic path and the lo-fi, vocal and cabinet
        products. */
    struct Filters
    {
        float s0 = 0.0f, s2 = 0.0f, s4 = 0.0f;
    };

    void prepareLines();
    void resetState() noexcept;
    bool sameValues (const float* values) const noexcept;
    void takeValues (const float* values) noexcept;
    void processFrame (float* left, float* right) noexcept;
    void repairState() noexcept;
    std::size_t lastReflectionWrite() const noexcept { return reflectionWrite == 0 ? reflectionLength - 1 : reflectionWrite - 1; }

    // Tape, saturation and amplifier products (SaturationProducts.cpp).
    Frame processMultitrackTape (float xL, float xR) noexcept;
    Frame processMasterTape (float xL, float xR) noexcept;
    Frame processCassette (float xL, float xR) noexcept;
    Frame processTubeColour (float xL, float xR) noexcept;
    Frame processFrequencySaturation (float xL, float xR) noexcept;
    Frame processConsoleColour (float xL, float xR) noexcept;
    Frame processToneClipper (float xL, float xR) noexcept;
    Frame processPreamp (float xL, float xR) noexcept;
    Frame processShaperOnly (float xL, float xR) noexcept;
    std::array<float, 2> dcBlock (std::array<float, 2> d) noexcept;

    // Lo-fi and vocal products (LoFiAndVocal.cpp).
    Frame processDegradation (float xL, float xR) noexcept;
    Frame processVocalPresence (float xL, float xR) noexcept;

    // Pitch products (PitchProducts.cpp).
    Frame processPitchCorrection (float xL, float xR) noexcept;
    Frame processHarmony (float xL, float xR) noexcept;
    void updateNote() noexcept;

    // Cabinet (CabinetProduct.cpp).
    Frame processCabinet (float xL, float xR) noexcept;
    void processCabinetBlock (float* left, float* right, int frames) noexcept;
    void makeProceduralCabinet();
    void loadConvolver();

    // Identity and rate.
    ProductId productId;
    ProductDescriptor descriptor;
    double sampleRate = 48000.0;
    double secondsPerFrame = 1.0 / 48000.0;
    int latency = 0;

    // Parameter intake: the held values of the current frame, the raw values they came
    // from bit for bit (so unchanged values are not taken again), and what they derive.
    std::array<float, ProductDescriptor::maxParameters> values {};
    std::array<float, ProductDescriptor::maxParameters> rawValues {};
    bool intakeValid = false;
    bool intakeFromDefaults = false;
    colour::Settings settings;

    // Shared state.
    double timeSeconds = 0.0;
    std::uint32_t noiseState = 73919u;
    std::array<Filters, 2> filters {};
    colour::OversampledShaper shaper;
    std::array<colour::DcBlocker, 2> dcBlockers {};
    colour::TapeDelay tape;

    // Product 30: the held samples and the sample-and-hold clock.
    std::array<float, 2> held {};
    double holdPhase = 0.0;

    // Product 49: the level envelope.
    float envelope = 0.0f;

    // Products 50 and 51.
    colour::PitchTracker tracker;
    colour::PitchShifter shifter;
    float ratio = 1.0f;
    double phase = 0.0;
    std::array<float, 2> voiceRatios { 1.0f, 1.0f };
    std::array<double, 2> voicePhases {};
    float note = 60.0f;          ///< the detected note, 60 without a pitch
    float targetRatio = 1.0f;    ///< 50: the correction the ratio glides to
    std::array<float, 2> voiceTargets { 1.0f, 1.0f };

    // Product 53.
    std::array<float, maxImpulseLength> impulseStore {};
    std::size_t impulseLength = 0;
    std::unique_ptr<colour::PartitionedConvolver> convolver;
    std::array<std::vector<float>, 2> reflectionLines;
    std::size_t reflectionLength = 1;
    std::size_t reflectionWrite = 0;
    std::array<float, 3> reflectionDelays {};  ///< in samples: left tap 1, right tap 1, tap 2
};
} // namespace vyksuite

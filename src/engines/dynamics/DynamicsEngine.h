#pragma once

#include "../../catalog/Catalog.h"
#include "BiquadSection.h"
#include "DeEsserCache.h"
#include "DerivedValues.h"
#include "SegmentTanh.h"
#include "WindowPeaks.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vyksuite
{
/** Signal processor of the dynamics family (product ids 20 and below). One class serves
    every product of the family: it holds the state of all of them and selects the
    algorithm by product id on every frame. */
class DynamicsEngine
{
public:
    static constexpr int numSlots = 16;

    explicit DynamicsEngine (ProductId id);

    /** Adopts the sample rate (44100 for one that is not finite or below 8000, at most
        384000) and resets all processing state. The look-ahead limiter allocates its delay
        line here, and only here. */
    void prepare (double newSampleRate);

    /** Processes one stereo frame in place. values holds the parameter values in catalog
        order (null: every parameter at its default). */
    void process (float* left, float* right, const float* values) noexcept;

    /** Processes a run of frames with the same values, as many calls of process would: the
        de-esser through its block kernel, the other products frame by frame with the values
        taken once and the product chosen once. */
    void processBlock (float* left, float* right, int frames, const float* values) noexcept;

    /** Band meter value; the band is clamped to 0..3. */
    float bandGainDb (int band) const noexcept;
    int latencySamples() const noexcept { return maxLookaheadSamples; }
    /** The meter's gain reduction after the last frame. The limiter's is worked out from its
        gain when it is read, which the processor does once a block. */
    float gainReductionDb() const noexcept { return productId == 9 && ! lookaheadRing.empty() ? limiterReductionDb() : reductionDb; }

    double getSampleRate() const noexcept { return sampleRate; }

    /** A filter slot as last designed: the equalisers' response curves read it. */
    const FilterSlot& filterSlot (int slot) const noexcept { return filters[static_cast<std::size_t> (slot & (numSlots - 1))]; }
    ProductId getProductId() const noexcept { return productId; }

    /** Runs a stereo frame through both sections of a filter slot, designed with the given
        key at the engine's sample rate. */
    void filterStereo (int slot, FilterType type, double frequency, double q, double gainDb, float& left, float& right) noexcept;

private:
    /** What a product's algorithm hands back to the frame. */
    struct Wet
    {
        float left, right;
        float mix;        ///< dry/wet mix factor, 0..1
        float reduction;  ///< gain reduction in dB for the meter
    };

    void resetState() noexcept;
    float limiterReductionDb() const noexcept;
    void takeParameters (const float* values) noexcept;
    Wet processDeEsser (const float* p, bool parametersChanged, float xL, float xR) noexcept;
    void designDeEsser (const float* p, bool parametersChanged) noexcept;
    void processDeEsserBlock (float* left, float* right, int frames, bool parametersChanged) noexcept;
    /** The serial part of a run: the band-pass pair, the detector and the envelope after each
        frame. The fast run returns false (and changes nothing that matters) when a filter state
        overflowed; the careful run then checks every frame as the per-frame path does. */
    bool deEsserRunFast (const float* xL, const float* xR, float* bL, float* bR, float* envelope, int count) noexcept;
    void deEsserRunCareful (const float* xL, const float* xR, float* bL, float* bR, float* envelope, int count) noexcept;
    /** Takes the values unless they are bit for bit those of the previous frame; says whether
        they changed. */
    bool takeChangedParameters (const float* values) noexcept;

    /** One frame at the parameters already taken: input sanitising, the product's algorithm,
        the mix and the meter. */
    void processFrame (float* left, float* right, bool parametersChanged) noexcept;

    /** A run of frames at the values already taken through one product's algorithm, chosen
        once for the run: the same arithmetic as processFrame, frame for frame. */
    template <Wet (DynamicsEngine::*algorithm) (const float*, bool, float, float) noexcept>
    void runFrames (float* left, float* right, int frames, bool parametersChanged) noexcept;

    // Each product's algorithm: p holds the clamped parameters, changed says whether they
    // differ from the previous frame's (or a prepare came between), xL and xR are the
    // sanitised dry samples.

    // Compressors (Compressors.cpp).
    Wet processFeedbackCompressor (const float* p, bool changed, float xL, float xR) noexcept;
    void takeFeedbackCompressorValues (const float* p) noexcept;
    /** The feedback loop of one frame: the compressed samples, and the reduction in dB. */
    float feedbackCompressorLoop (float ratio, float xL, float xR, float& cL, float& cR) noexcept;
    /** The iron and the output gain on one frame's compressed samples. */
    void feedbackCompressorIron (float colour, float cL, float cR, float& outL, float& outR) const noexcept;
    void processFeedbackCompressorBlock (float* left, float* right, int frames, bool parametersChanged) noexcept;
    void takeBusCompressorValues (const float* p) noexcept;
    void processBusCompressorBlock (float* left, float* right, int frames, bool parametersChanged) noexcept;
    Wet processBusCompressor (const float* p, bool changed, float xL, float xR) noexcept;
    Wet processVariableMu (const float* p, bool changed, float xL, float xR) noexcept;
    void takeVariableMuValues (const float* p) noexcept;
    /** The variable-mu stage's fast and slow levels for one frame: the root mean square, and
        the programme level in `programme`. */
    float variableMuLevels (float uL, float uR, float& programme) noexcept;
    void processVariableMuBlock (float* left, float* right, int frames, bool parametersChanged) noexcept;
    Wet processParallelCrusher (const float* p, bool changed, float xL, float xR) noexcept;
    void takeParallelCrusherValues (const float* p) noexcept;
    /** The crusher's gain for its detector's level e, makeup included, and its reduction. */
    float parallelCrusherGain (float e, float& reduction) const noexcept;
    void processParallelCrusherBlock (float* left, float* right, int frames, bool parametersChanged) noexcept;

    // Transient shaper and gate (TransientAndGate.cpp).
    Wet processTransientShaper (const float* p, bool changed, float xL, float xR) noexcept;
    Wet processGate (const float* p, bool changed, float xL, float xR) noexcept;

    // Look-ahead limiter (LookaheadLimiter.cpp): mixes against its delayed dry signal,
    // writes the output and sets the meter itself.
    void prepareLookahead();
    void processLimiter (const float* p, bool changed, float xL, float xR, float& outL, float& outR) noexcept;
    /** A run of frames through the limiter: the per-frame entry's input cleaning and the
        limiter's frame, inlined. */
    void processLimiterBlock (float* left, float* right, int frames, bool parametersChanged) noexcept;
    void takeLimiterValues (const float* p) noexcept;
    void limiterFrame (const float* p, bool changed, float xL, float xR, float& outL, float& outR) noexcept;

    // Multiband dynamics (Multiband.cpp).
    Wet processThreeBandCompressor (const float* p, bool changed, float xL, float xR) noexcept;
    void takeThreeBandValues (const float* p) noexcept;
    /** One frame through the crossovers and the band detectors: the bands, and each band's
        detector level before its repair. */
    void threeBandSplit (float xL, float xR, float (&bandL)[3], float (&bandR)[3], float (&level)[3]) noexcept;
    /** The bands' gains applied and summed, and the largest reduction in dB. */
    void threeBandSum (const float* p, const float (&bandL)[3], const float (&bandR)[3], const float (&level)[3], float& sumL,
                       float& sumR, float& largest) const noexcept;
    void processThreeBandBlock (float* left, float* right, int frames, bool parametersChanged) noexcept;
    float bellGainDb (const float* p, std::size_t band, Double2 detectorOutput, float& overflow) noexcept;
    Wet processDynamicBells (const float* p, bool changed, float xL, float xR) noexcept;
    void processDynamicBellsBlock (float* left, float* right, int frames, bool parametersChanged) noexcept;

    // Equalisers (Equalisers.cpp).
    Wet processPassiveCurves (const float* p, bool changed, float xL, float xR) noexcept;
    Wet processChannelEqualiser (const float* p, bool changed, float xL, float xR) noexcept;
    Wet processHighShelf (const float* p, bool changed, float xL, float xR) noexcept;
    Wet processBassFoundation (const float* p, bool changed, float xL, float xR) noexcept;
    Wet processSixBands (const float* p, bool changed, float xL, float xR) noexcept;
    Wet processGraphicEqualiser (const float* p, bool changed, float xL, float xR) noexcept;
    Wet processMidSideShelves (const float* p, bool changed, float xL, float xR) noexcept;

    // Ladder and formant filters (LadderFilter.cpp, FormantFilter.cpp).
    Wet processLadder (const float* p, bool changed, float xL, float xR) noexcept;
    void processLadderBlock (float* left, float* right, int frames, bool changed) noexcept;
    void designVowelResonators (const float* p) noexcept;
    Wet processVowelFilter (const float* p, bool changed, float xL, float xR) noexcept;
    void processVowelFilterBlock (float* left, float* right, int frames, bool parametersChanged) noexcept;

    /** Designs both sections of a slot alike (the right one copies the left's design). */
    void designSlot (int slot, FilterType type, double frequency, double q, double gainDb) noexcept;

    /** Runs a stereo pair through count slots from first on, as designed, converting to
        float between them. A state that overflowed shows in the chain's output within the
        frame; only then are the chain's sections checked, and those no longer finite start
        again from rest. */
    void runChain (int first, int count, float& left, float& right) noexcept;

    // The record, in this order: identity, rate, the per-product state of the family.
    ProductId productId;
    ProductDescriptor descriptor;
    double sampleRate = 44100.0;
    double lfoPhase = 0.0;
    std::int32_t maxLookaheadSamples = 0;
    std::int32_t holdCounter = 0;
    bool gateOpen = false;
    std::uint64_t frameCounter = 0;
    float reductionDb = 0.0f;
    float feedbackPeak = 0.0f;
    std::array<float, 4> bandGains {};
    std::array<FilterSlot, numSlots> filters {};
    std::array<float, 8> envelopes {};
    std::array<float, 8> gains {};
    std::array<float, 4> crossoverStates {};
    std::array<std::array<double, 4>, 2> ladderStages {};
    std::array<float, 2> previousInput {};
    std::array<double, 2> decimatorStates {};
    std::vector<std::array<float, 2>> lookaheadRing;
    WindowPeaks windowPeaks;

    // Parameter intake: the clamped values of the current frame, and the raw values they
    // came from, bit for bit, so that unchanged values are not clamped again.
    std::array<float, ProductDescriptor::maxParameters> parameters {};
    std::array<float, ProductDescriptor::maxParameters> rawParameters {};
    bool intakeValid = false;
    bool intakeFromDefaults = false;

    DeEsserCache deEsserCache;

    // What the other products derive from their parameters (DerivedValues.h), and the
    // limiter's write position in its ring (frameCounter modulo the ring's size).
    CompressorValues compressorValues;
    EnvelopeShaperValues shaperValues;
    LimiterValues limiterValues;
    MultibandValues multibandValues;
    FilterValues filterValues;
    LadderValues ladderValues;
    std::array<SegmentGuess, 8> ladderGuesses {};  ///< where each of the ladder's tanh fell last
    std::size_t ringWrite = 0;
};
} // namespace vyksuite

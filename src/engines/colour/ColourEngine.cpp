// The colour engine's frame: construction, prepare, parameter intake, the per-frame entry
// with its output stage, and the return of non-finite state to its prepared values.
#include "ColourEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vyksuite
{
namespace
{
/** The rate the engine runs at for what it is given: the family's range is 8 to 384 kHz
    (a rate that is not a number at all counts as the usual 48 kHz). */
double heldRate (double rate) noexcept
{
    if (! std::isfinite (rate))
        return 48000.0;
    return std::clamp (rate, 8000.0, 384000.0);
}

bool usesTape (ProductId id) noexcept { return id == 21 || id == 23; }
bool usesPitch (ProductId id) noexcept { return id == 50 || id == 51; }

void zeroIfNotFinite (float& state) noexcept
{
    if (! std::isfinite (state))
        state = 0.0f;
}
} // namespace

ColourEngine::ColourEngine (ProductId id) : productId (id), descriptor (colourCatalog (id))
{
    if (id == 53)
        convolver = std::make_unique<colour::PartitionedConvolver>();

    // Usable at 48 kHz before any prepare; the procedural cabinet waits for the first
    // prepare, which makes it at the host's rate.
    prepareLines();
    resetState();
}

ColourEngine::~ColourEngine() = default;
ColourEngine::ColourEngine (ColourEngine&&) noexcept = default;
ColourEngine& ColourEngine::operator= (ColourEngine&&) noexcept = default;

void ColourEngine::prepare (double newSampleRate)
{
    sampleRate = heldRate (newSampleRate);
    prepareLines();
    resetState();

    // The procedural cabinet is made once, at the first prepare's rate; any impulse already
    // in place (procedural or loaded) stays.
    if (impulseLength == 0)
        makeProceduralCabinet();
}

void ColourEngine::prepareLines()
{
    secondsPerFrame = 1.0 / sampleRate;
    latency = 0;
    if (usesPitch (productId))
        latency = static_cast<int> (0.03 * sampleRate);
    else if (usesTape (productId))
        latency = static_cast<int> (0.004 * sampleRate);

    // Only the lines the product reads are sized; the others stay empty.
    if (usesTape (productId))
        tape.prepare (sampleRate, latency);
    if (usesPitch (productId))
        shifter.prepare (sampleRate, latency);
    if (productId == 53)
    {
        reflectionLength = static_cast<std::size_t> (0.1 * sampleRate) + 4;
        for (auto& line : reflectionLines)
            line.assign (reflectionLength, 0.0f);
        // Kept as floats: GCC 12 at -O2 and above, vectorising the three, drops the rounding
        // of a double → float → double round trip and would read them unrounded.
        reflectionDelays = { static_cast<float> (0.023 * sampleRate), static_cast<float> (0.031 * sampleRate),
                             static_cast<float> (0.047 * sampleRate) };
    }
    shaper.prepare (sampleRate);
    tracker.prepare (sampleRate);
}

void ColourEngine::resetState() noexcept
{
    timeSeconds = 0.0;
    filters = {};
    shaper.reset();
    dcBlockers = {};
    held = {};
    holdPhase = 0.0;
    envelope = 0.0f;
    ratio = 1.0f;
    phase = 0.0;
    voiceRatios = { 1.0f, 1.0f };
    voicePhases = {};
    note = 60.0f;
    targetRatio = 1.0f;
    voiceTargets = { 1.0f, 1.0f };
    for (auto& line : reflectionLines)
        std::fill (line.begin(), line.end(), 0.0f);
    reflectionWrite = 0;
    if (convolver != nullptr)
        convolver->reset();

    // Coefficients depend on the rate: the next frame derives them again.
    intakeValid = false;
}

bool ColourEngine::sameValues (const float* newValues) const noexcept
{
    if (! intakeValid || intakeFromDefaults != (newValues == nullptr))
        return false;
    if (newValues == nullptr)
        return true;

    // Compared two at a time, bit for bit: equal bits hold to the same values.
    const int count = descriptor.parameterCount;
    std::uint64_t difference = 0;
    int i = 0;
    for (; i + 2 <= count; i += 2)
    {
        std::uint64_t x, y;
        std::memcpy (&x, newValues + i, sizeof x);
        std::memcpy (&y, rawValues.data() + i, sizeof y);
        difference |= x ^ y;
    }
    if (i < count)
    {
        std::uint32_t x, y;
        std::memcpy (&x, newValues + i, sizeof x);
        std::memcpy (&y, rawValues.data() + i, sizeof y);
        difference |= x ^ y;
    }
    return difference == 0;
}

void ColourEngine::takeValues (const float* newValues) noexcept
{
    const int count = descriptor.parameterCount;
    for (int i = 0; i < count; ++i)
    {
        // Held to the catalog range; a value that is not finite reads as the default.
        const auto& spec = descriptor.parameters[i];
        const float v = newValues != nullptr ? newValues[i] : spec.defaultValue;
        values[static_cast<std::size_t> (i)] = std::isfinite (v) ? std::clamp (v, spec.minimum, spec.maximum) : spec.defaultValue;
    }
    if (newValues != nullptr)
        std::memcpy (rawValues.data(), newValues, static_cast<std::size_t> (count) * sizeof (float));
    intakeFromDefaults = newValues == nullptr;
    intakeValid = true;

    settings = colour::deriveSettings (productId, values.data(), count, sampleRate);
    if (usesPitch (productId))
        updateNote();
}

void ColourEngine::process (float* left, float* right, const float* newValues) noexcept
{
    if (! sameValues (newValues))
        takeValues (newValues);
    processFrame (left, right);
}

void ColourEngine::processBlock (float* left, float* right, int frames, const float* newValues) noexcept
{
    if (! sameValues (newValues))
        takeValues (newValues);
    if (productId == 53)
    {
        processCabinetBlock (left, right, frames);
        return;
    }
    for (int n = 0; n < frames; ++n)
        processFrame (left + n, right + n);
}

void ColourEngine::processFrame (float* left, float* right) noexcept
{
    const float xL = std::isfinite (*left) ? *left : 0.0f;
    const float xR = std::isfinite (*right) ? *right : 0.0f;
    *left = xL;
    *right = xR;

    // Wrapped at 1000 s, where the modulation frequencies complete whole cycles.
    timeSeconds += secondsPerFrame;
    if (timeSeconds > 1000.0)
        timeSeconds -= 1000.0;

    Frame f;
    switch (productId)
    {
        case 21: f = processMultitrackTape (xL, xR); break;
        case 22: f = processMasterTape (xL, xR); break;
        case 23: f = processCassette (xL, xR); break;
        case 24: f = processTubeColour (xL, xR); break;
        case 25: f = processFrequencySaturation (xL, xR); break;
        case 26: f = processConsoleColour (xL, xR); break;
        case 27:
        case 28: f = processToneClipper (xL, xR); break;
        case 30: f = processDegradation (xL, xR); break;
        case 49: f = processVocalPresence (xL, xR); break;
        case 50: f = processPitchCorrection (xL, xR); break;
        case 51: f = processHarmony (xL, xR); break;
        case 52:
        case 54: f = processPreamp (xL, xR); break;
        case 53: f = processCabinet (xL, xR); break;
        default: f = processShaperOnly (xL, xR); break;  // 29 and every unknown id
    }

    const float g = settings.outputGain;
    const float m = settings.mix;
    *left = (f.wet[0] * g - f.dry[0]) * m + f.dry[0];
    *right = (f.wet[1] * g - f.dry[1]) * m + f.dry[1];

    repairState();
}

void ColourEngine::repairState() noexcept
{
    // Huge but finite input can overflow a state to infinity or NaN, which would then stay
    // for good: each such state returns to its prepared value, so the product recovers as
    // soon as the input is sound again. s − s is 0 for a finite state and NaN otherwise, so
    // one sum tells whether any state needs it.
    float probe = 0.0f;
    const auto add = [&probe] (float state) { probe += state - state; };
    for (const auto& f : filters)
    {
        add (f.s0);
        add (f.s2);
        add (f.s4);
    }
    switch (productId)
    {
        case 30:
            add (held[0]);
            add (held[1]);
            break;
        case 49: add (envelope); break;
        case 50:
        case 51: add (tracker.newestSample()); break;
        case 53: add (reflectionLines[0][lastReflectionWrite()]); add (reflectionLines[1][lastReflectionWrite()]); break;
        default:
            for (const auto& ch : shaper.channels)
            {
                add (ch.previous);
                add (ch.first);
                add (ch.second);
            }
            for (const auto& dc : dcBlockers)
            {
                add (dc.previousInput);
                add (dc.previousOutput);
            }
            break;
    }
    if (probe == 0.0f)
        return;

    for (auto& f : filters)
    {
        zeroIfNotFinite (f.s0);
        zeroIfNotFinite (f.s2);
        zeroIfNotFinite (f.s4);
    }
    zeroIfNotFinite (held[0]);
    zeroIfNotFinite (held[1]);
    zeroIfNotFinite (envelope);
    zeroIfNotFinite (tracker.newestSample());
    if (productId == 53)
    {
        zeroIfNotFinite (reflectionLines[0][lastReflectionWrite()]);
        zeroIfNotFinite (reflectionLines[1][lastReflectionWrite()]);
    }
    shaper.repair();
    for (auto& dc : dcBlockers)
    {
        zeroIfNotFinite (dc.previousInput);
        zeroIfNotFinite (dc.previousOutput);
    }
}
} // namespace vyksuite

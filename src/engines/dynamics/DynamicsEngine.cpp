/*
 * Runs the dynamics family one stereo frame or one run of frames at a time. It takes the host's
 * parameter values, clamping them to the catalog only when their raw bits differ from the previous
 * call's, then dispatches on the product id to that product's algorithm. The per-frame algorithms
 * return a Wet: its samples are blended with the sanitised dry input by its mix, and its reduction
 * becomes the meter value. The limiter writes its own output instead. prepare fixes the sample
 * rate, clears every product's state and, for the limiter alone, sizes the look-ahead ring.
 */
#include "DynamicsEngine.h"

#include "DeEsser.h"
#include "FilterDesign.h"
#include "StereoSlot.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vyksuite
{
DynamicsEngine::DynamicsEngine (ProductId id) : productId (id), descriptor (dynamicsCatalog (id))
{
    resetState();
}

void DynamicsEngine::resetState() noexcept
{
    for (auto& slot : filters)
    {
        slot.left.reset();
        slot.right.reset();
    }
    envelopes.fill (0.0f);
    gains.fill (1.0f);
    crossoverStates.fill (0.0f);
    for (auto& channel : ladderStages)
        channel.fill (0.0);
    ladderGuesses.fill (SegmentGuess {});  // the same output for the same input after every prepare
    previousInput.fill (0.0f);
    decimatorStates.fill (0.0);
    lfoPhase = 0.0;
    holdCounter = 0;
    gateOpen = false;
    frameCounter = 0;
    reductionDb = 0.0f;
    feedbackPeak = 0.0f;
    bandGains.fill (0.0f);
    ringWrite = 0;
    // Forces the next takeChangedParameters to re-take the values and report a change, so the
    // first frame after a reset makes each algorithm derive its values afresh.
    intakeValid = false;
    deEsserCache.reset();
}

void DynamicsEngine::prepare (double newSampleRate)
{
    // The upper bound keeps every rate-sized count (the limiter's ring, the gate's hold)
    // bounded and within an int.
    sampleRate = (std::isfinite (newSampleRate) && newSampleRate >= 8000.0) ? std::min (newSampleRate, 384000.0) : 44100.0;
    resetState();

    // Only product 9 has a look-ahead. The others report zero latency and keep the ring empty,
    // which is what gainReductionDb tests before it asks the limiter for its reduction.
    if (productId == 9)
    {
        prepareLookahead();
    }
    else
    {
        maxLookaheadSamples = 0;
        lookaheadRing.clear();
        windowPeaks.clear();
    }
}

float DynamicsEngine::bandGainDb (int band) const noexcept
{
    // Out-of-range bands read an end band: -1 reads band 0 and 7 reads band 3.
    return bandGains[static_cast<std::size_t> (std::clamp (band, 0, 3))];
}

void DynamicsEngine::filterStereo (int slot, FilterType type, double frequency, double q, double gainDb, float& left, float& right) noexcept
{
    auto& pair = filters[static_cast<std::size_t> (slot)];
    pair.left.update (type, frequency, q, gainDb, sampleRate);
    pair.right.update (type, frequency, q, gainDb, sampleRate);
    // Both channels run in double through their sections and are rounded back to float on the way
    // out.
    left = static_cast<float> (pair.left.processSample (static_cast<double> (left)));
    right = static_cast<float> (pair.right.processSample (static_cast<double> (right)));
}

void DynamicsEngine::designSlot (int slot, FilterType type, double frequency, double q, double gainDb) noexcept
{
    auto& pair = filters[static_cast<std::size_t> (slot)];
    pair.left.update (type, frequency, q, gainDb, sampleRate);
    // The right section takes a copy of the left's coefficients instead of a second design, so
    // both channels filter identically for the cost of one design.
    copyDesign (pair.right, pair.left);
}

void DynamicsEngine::runChain (int first, int count, float& left, float& right) noexcept
{
    Double2 x { static_cast<double> (left), static_cast<double> (right) };
    // Both channels travel together in the two lanes of a Double2. Each slot's output is rounded
    // through float before it feeds the next slot.
    for (int slot = first; slot < first + count; ++slot)
        x = throughFloat (runSlotPair (filters[static_cast<std::size_t> (slot)], x));
    left = static_cast<float> (x[0]);
    right = static_cast<float> (x[1]);

    // x - x is 0 for any finite x but NaN for an infinity or a NaN, and NaN compares unequal to 0.
    // So the sections are checked only when either output is non-finite; for example, left = inf
    // gives NaN + 0, which is not 0.
    if (left - left + (right - right) != 0.0f)
    {
        for (int slot = first; slot < first + count; ++slot)
        {
            filters[static_cast<std::size_t> (slot)].left.clearIfNotFinite();
            filters[static_cast<std::size_t> (slot)].right.clearIfNotFinite();
        }
    }
}

namespace
{
/** Whether count values are bit for bit the same, compared two at a time. */
inline bool sameBits (const float* a, const float* b, int count) noexcept
{
    // The differences are ORed together as 64-bit words, two floats at a time. An odd count leaves
    // one float to compare as 32 bits: with a count of 5, pairs start at 0 and 2, and float 4 is
    // compared alone. Because the test is bitwise, -0.0 and 0.0 count as different, while two NaNs
    // with the same bits count as equal.
    std::uint64_t difference = 0;
    int i = 0;
    for (; i + 2 <= count; i += 2)
    {
        std::uint64_t x, y;
        std::memcpy (&x, a + i, sizeof x);
        std::memcpy (&y, b + i, sizeof y);
        difference |= x ^ y;
    }
    if (i < count)
    {
        std::uint32_t x, y;
        std::memcpy (&x, a + i, sizeof x);
        std::memcpy (&y, b + i, sizeof y);
        difference |= x ^ y;
    }
    return difference == 0;
}
} // namespace

void DynamicsEngine::takeParameters (const float* values) noexcept
{
    // The count is capped at the array size, so a descriptor that lists more parameters cannot
    // index past parameters or rawParameters.
    const int count = std::min (descriptor.parameterCount, ProductDescriptor::maxParameters);
    for (int i = 0; i < count; ++i)
    {
        // Clamped to the catalog range; a non-finite value reads as the default.
        const auto& spec = descriptor.parameters[i];
        const float v = values != nullptr ? values[i] : spec.defaultValue;
        // With a range of 0 to 10, 12 becomes 10 and -3 becomes 0, while NaN or an infinity
        // becomes the default.
        parameters[static_cast<std::size_t> (i)] = std::isfinite (v) ? std::min (std::max (v, spec.minimum), spec.maximum)
                                                                     : spec.defaultValue;
    }
    // Raw bits are kept only for real values. A null intake is recorded by intakeFromDefaults, and
    // rawParameters keeps the last real values it was given.
    if (values != nullptr)
        std::memcpy (rawParameters.data(), values, static_cast<std::size_t> (count) * sizeof (float));
    intakeFromDefaults = values == nullptr;
    intakeValid = true;
}

bool DynamicsEngine::takeChangedParameters (const float* values) noexcept
{
    // Values that are bit for bit those of the previous frame clamp to the same result.
    const bool changed = ! intakeValid || intakeFromDefaults != (values == nullptr)
                         || (values != nullptr && ! sameBits (values, rawParameters.data(), std::min (descriptor.parameterCount, ProductDescriptor::maxParameters)));
    if (changed)
        takeParameters (values);
    return changed;
}

template <DynamicsEngine::Wet (DynamicsEngine::*algorithm) (const float*, bool, float, float) noexcept>
void DynamicsEngine::runFrames (float* left, float* right, int frames, bool parametersChanged) noexcept
{
    const float* p = parameters.data();
    Wet wet { 0.0f, 0.0f, 1.0f, 0.0f };
    // The per-frame arithmetic matches processFrame, so a run gives the same samples as the same
    // number of process calls.
    for (int n = 0; n < frames; ++n)
    {
        const float xL = std::isfinite (left[n]) ? left[n] : 0.0f;
        const float xR = std::isfinite (right[n]) ? right[n] : 0.0f;
        // Only the run's first frame can see a change, because every later frame gets the same
        // values.
        wet = (this->*algorithm) (p, parametersChanged && n == 0, xL, xR);
        // A mix of 0 gives the dry sample and 1 the wet one. For example, dry 0.5, wet 0.1 and mix
        // 0.5 give 0.5 + (0.1 - 0.5) * 0.5 = 0.3.
        left[n] = xL + (wet.left - xL) * wet.mix;
        right[n] = xR + (wet.right - xR) * wet.mix;
    }
    if (frames > 0)
        reductionDb = wet.reduction > 0.0f ? wet.reduction : 0.0f;
}

void DynamicsEngine::processBlock (float* left, float* right, int frames, const float* values) noexcept
{
    // An empty run returns before the intake, so the values it carries are not taken and the
    // previous ones stay.
    if (frames <= 0)
        return;
    const bool changed = takeChangedParameters (values);

    // Some products have a block kernel of their own; those with only a frame algorithm go through
    // runFrames, instantiated once per algorithm.
    switch (productId)
    {
        case 2: processFeedbackCompressorBlock (left, right, frames, changed); return;
        case 3: processBusCompressorBlock (left, right, frames, changed); return;
        case 4: processVariableMuBlock (left, right, frames, changed); return;
        case 5: processParallelCrusherBlock (left, right, frames, changed); return;
        case 6: runFrames<&DynamicsEngine::processTransientShaper> (left, right, frames, changed); return;
        case 7: runFrames<&DynamicsEngine::processGate> (left, right, frames, changed); return;
        case 8: processDeEsserBlock (left, right, frames, changed); return;
        case 9: processLimiterBlock (left, right, frames, changed); return;
        case 10: processThreeBandBlock (left, right, frames, changed); return;
        case 11: runFrames<&DynamicsEngine::processPassiveCurves> (left, right, frames, changed); return;
        case 12: runFrames<&DynamicsEngine::processChannelEqualiser> (left, right, frames, changed); return;
        case 13: runFrames<&DynamicsEngine::processHighShelf> (left, right, frames, changed); return;
        case 14: runFrames<&DynamicsEngine::processBassFoundation> (left, right, frames, changed); return;
        case 15: runFrames<&DynamicsEngine::processSixBands> (left, right, frames, changed); return;
        case 16: runFrames<&DynamicsEngine::processGraphicEqualiser> (left, right, frames, changed); return;
        case 17: processDynamicBellsBlock (left, right, frames, changed); return;
        case 18: runFrames<&DynamicsEngine::processMidSideShelves> (left, right, frames, changed); return;
        case 19: processLadderBlock (left, right, frames, changed); return;
        case 20: processVowelFilterBlock (left, right, frames, changed); return;
        default:
            // The products without an algorithm.
            for (int n = 0; n < frames; ++n)
                processFrame (left + n, right + n, changed && n == 0);
            return;
    }
}

void DynamicsEngine::process (float* left, float* right, const float* values) noexcept
{
    processFrame (left, right, takeChangedParameters (values));
}

void DynamicsEngine::processFrame (float* left, float* right, bool parametersChanged) noexcept
{
    const float* p = parameters.data();

    // Input sanitising: the sanitised samples are the frame's dry signal.
    const float xL = std::isfinite (*left) ? *left : 0.0f;
    const float xR = std::isfinite (*right) ? *right : 0.0f;

    // This default returns the sanitised dry signal at full mix. A product id without an algorithm
    // therefore passes its input through, with non-finite samples turned into 0.
    Wet wet { xL, xR, 1.0f, 0.0f };
    const bool changed = parametersChanged;  // the shorter name, for the table below

    switch (productId)
    {
        case 2: wet = processFeedbackCompressor (p, changed, xL, xR); break;
        case 3: wet = processBusCompressor (p, changed, xL, xR); break;
        case 4: wet = processVariableMu (p, changed, xL, xR); break;
        case 5: wet = processParallelCrusher (p, changed, xL, xR); break;
        case 6: wet = processTransientShaper (p, changed, xL, xR); break;
        case 7: wet = processGate (p, changed, xL, xR); break;
        case 8: wet = processDeEsser (p, parametersChanged, xL, xR); break;
        // The limiter blends against its delayed dry signal, so it writes the output itself and
        // returns before the mix and the meter below.
        case 9: processLimiter (p, changed, xL, xR, *left, *right); return;
        case 10: wet = processThreeBandCompressor (p, changed, xL, xR); break;
        case 11: wet = processPassiveCurves (p, changed, xL, xR); break;
        case 12: wet = processChannelEqualiser (p, changed, xL, xR); break;
        case 13: wet = processHighShelf (p, changed, xL, xR); break;
        case 14: wet = processBassFoundation (p, changed, xL, xR); break;
        case 15: wet = processSixBands (p, changed, xL, xR); break;
        case 16: wet = processGraphicEqualiser (p, changed, xL, xR); break;
        case 17: wet = processDynamicBells (p, changed, xL, xR); break;
        case 18: wet = processMidSideShelves (p, changed, xL, xR); break;
        case 19: wet = processLadder (p, changed, xL, xR); break;
        case 20: wet = processVowelFilter (p, changed, xL, xR); break;
        default: break;
    }

    *left = xL + (wet.left - xL) * wet.mix;
    *right = xR + (wet.right - xR) * wet.mix;
    reductionDb = wet.reduction > 0.0f ? wet.reduction : 0.0f;
}
} // namespace vyksuite

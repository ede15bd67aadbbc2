// Multiband dynamics: the complementary three-band compressor (10), whose one-pole bands sum
// to the input, and the four dynamic bells (17), whose gains follow band-pass detectors of
// the unprocessed input.
#include "Crossover.h"
#include "DynamicsEngine.h"
#include "Envelope.h"
#include "FilterDesign.h"
#include "GainComputer.h"
#include "NonFinite.h"
#include "PowerOfTen.h"
#include "../WideVectors.h"
#include "StereoSlot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace vyksuite
{
namespace
{
constexpr float bandAttackMs[3] = { 20.0f, 3.0f, 3.0f };
constexpr float bandReleaseMs[3] = { 200.0f, 80.0f, 80.0f };

constexpr float bellCentres[4] = { 120.0f, 600.0f, 2800.0f, 9000.0f };

// Distance in dB kept between a level bound and the level where the result changes.
constexpr double boundMarginDb = 0.01;
constexpr float bellRiseMs = 5.0f;
constexpr float bellFallMs = 100.0f;
} // namespace

void DynamicsEngine::takeThreeBandValues (const float* p) noexcept
{
    auto& v = multibandValues;
    // The crossover frequencies are not clamped.
    v.lowSplit = onePoleCoefficient (p[0], sampleRate);
    v.highSplit = onePoleCoefficient (p[1], sampleRate);
    for (std::size_t b = 0; b < 3; ++b)
    {
        v.rise[b] = stepCoefficient (bandAttackMs[b], sampleRate);
        v.fall[b] = stepCoefficient (bandReleaseMs[b], sampleRate);
    }
    v.slope = 1.0f - 1.0f / p[5];
    v.makeupGain = dbToGain (p[6]);

    // Envelopes at or below a band's bound lie below its knee: no reduction, a gain of
    // exactly 1, and no logarithm needed. The margin is far above its rounding.
    for (std::size_t b = 0; b < 3; ++b)
        v.belowKnee[b] = static_cast<float> (std::pow (10.0, (p[2 + b] - 3.0 - boundMarginDb) / 20.0));
}

VYK_ALWAYS_INLINE void DynamicsEngine::threeBandSplit (float xL, float xR, float (&bandL)[3], float (&bandR)[3], float (&level)[3]) noexcept
{
    // Low band, then the rest split again: the three bands sum to the input.
    const auto& v = multibandValues;
    bandL[0] = onePoleLowStep (crossoverStates[0], xL, v.lowSplit);
    const float restL = xL - bandL[0];
    bandL[1] = onePoleLowStep (crossoverStates[1], restL, v.highSplit);
    bandL[2] = restL - bandL[1];

    bandR[0] = onePoleLowStep (crossoverStates[2], xR, v.lowSplit);
    const float restR = xR - bandR[0];
    bandR[1] = onePoleLowStep (crossoverStates[3], restR, v.highSplit);
    bandR[2] = restR - bandR[1];

    for (std::size_t b = 0; b < 3; ++b)
    {
        const float d = std::max (std::abs (bandL[b]), std::abs (bandR[b]));
        float& e = envelopes[b];
        detectorStep (e, d, d > e ? v.rise[b] : v.fall[b]);
        level[b] = e;
        restartIfNotFinite (e, 0.0f);
    }
    for (auto& s : crossoverStates)
        restartIfNotFinite (s, 0.0f);
}

VYK_ALWAYS_INLINE void DynamicsEngine::threeBandSum (const float* p, const float (&bandL)[3], const float (&bandR)[3], const float (&level)[3],
                                                     float& sumL, float& sumR, float& largest) const noexcept
{
    const auto& v = multibandValues;
    sumL = 0.0f;
    sumR = 0.0f;
    largest = 0.0f;
    for (std::size_t b = 0; b < 3; ++b)
    {
        float reduction = 0.0f, gain = 1.0f;
        if (! (level[b] <= v.belowKnee[b]))
        {
            reduction = softKneeReduction (levelDb (level[b]) - p[2 + b], v.slope, 6.0f);
            gain = powerOfTen (-0.05f * reduction);
        }
        sumL += bandL[b] * gain;
        sumR += bandR[b] * gain;
        largest = std::max (largest, reduction);
    }
}

DynamicsEngine::Wet DynamicsEngine::processThreeBandCompressor (const float* p, bool changed, float xL, float xR) noexcept
{
    if (changed)
        takeThreeBandValues (p);
    float bandL[3], bandR[3], level[3];
    threeBandSplit (xL, xR, bandL, bandR, level);
    float sumL, sumR, largest;
    threeBandSum (p, bandL, bandR, level, sumL, sumR, largest);
    return { sumL * multibandValues.makeupGain, sumR * multibandValues.makeupGain, 0.01f * p[7], largest };
}

void DynamicsEngine::processThreeBandBlock (float* left, float* right, int frames, bool parametersChanged) noexcept
{
    // The frame above in two passes over stretches of frames: the crossovers and the
    // detectors, the chains from frame to frame; then the gains (a logarithm and a power
    // each above the knee), whose logarithms then overlap and whose powers of ten go four at
    // a time, the sums and the output. The same operations on the same values, so the same
    // bits.
    const float* p = parameters.data();
    if (parametersChanged)
        takeThreeBandValues (p);
    const float mix = 0.01f * p[7];

    constexpr int stretch = 128;
    float bandL[stretch][3], bandR[stretch][3], level[stretch][3];
    float largest = 0.0f;
    for (int start = 0; start < frames; start += stretch)
    {
        const int length = std::min (stretch, frames - start);
        float* const xL = left + start;
        float* const xR = right + start;
        for (int n = 0; n < length; ++n)
        {
            xL[n] = std::isfinite (xL[n]) ? xL[n] : 0.0f;
            xR[n] = std::isfinite (xR[n]) ? xR[n] : 0.0f;
            threeBandSplit (xL[n], xR[n], bandL[n], bandR[n], level[n]);
        }
        // The gains as threeBandSum gives them: each band's reduction above its knee, and
        // the powers of ten of those, four at a time; below the knee a gain of 1.
        const auto& v = multibandValues;
        float gain[3 * stretch], loud[3 * stretch];
        int loudAt[3 * stretch];
        int count = 0;
        for (int n = 0; n < length; ++n)
        {
            largest = 0.0f;
            for (std::size_t b = 0; b < 3; ++b)
            {
                gain[3 * n + b] = 1.0f;
                if (level[n][b] <= v.belowKnee[b])
                    continue;
                const float reduction = softKneeReduction (levelDb (level[n][b]) - p[2 + b], v.slope, 6.0f);
                loud[count] = -0.05f * reduction;
                loudAt[count++] = 3 * n + static_cast<int> (b);
                largest = std::max (largest, reduction);
            }
        }
        powersOfTen (loud, loud, count);
        for (int i = 0; i < count; ++i)
            gain[loudAt[i]] = loud[i];
        const float makeupGain = v.makeupGain;
        for (int n = 0; n < length; ++n)
        {
            float sumL = 0.0f, sumR = 0.0f;
            for (int b = 0; b < 3; ++b)
            {
                sumL += bandL[n][b] * gain[3 * n + b];
                sumR += bandR[n][b] * gain[3 * n + b];
            }
            xL[n] = xL[n] + (sumL * makeupGain - xL[n]) * mix;
            xR[n] = xR[n] + (sumR * makeupGain - xR[n]) * mix;
        }
    }
    reductionDb = largest > 0.0f ? largest : 0.0f;
}

VYK_ALWAYS_INLINE float DynamicsEngine::bellGainDb (const float* p, std::size_t i, Double2 band, float& overflow) noexcept
{
    const auto& v = multibandValues;
    const auto dL = static_cast<float> (band[0]), dR = static_cast<float> (band[1]);
    overflow += (dL - dL) + (dR - dR);
    const float d = std::max (std::abs (dL), std::abs (dR));
    float& e = envelopes[i];
    detectorStep (e, d, d > e ? v.rise[0] : v.fall[0]);

    // From the threshold up to 18 dB above it the bell moves to its full range.
    float amount = 1.0f;
    if (e <= v.belowThreshold)
        amount = 0.0f;
    else if (! (e >= v.fullRange))
        amount = std::clamp ((levelDb (e) - p[6]) / 18.0f, 0.0f, 1.0f);
    const float bellDb = amount * p[i];
    bandGains[i] = bellDb;
    restartIfNotFinite (e, 0.0f);
    return bellDb;
}

DynamicsEngine::Wet DynamicsEngine::processDynamicBells (const float* p, bool changed, float xL, float xR) noexcept
{
    const float scale = p[4], q = p[5], threshold = p[6], mix = p[7];
    auto& v = multibandValues;
    if (changed)
    {
        v.rise[0] = stepCoefficient (bellRiseMs, sampleRate);
        v.fall[0] = stepCoefficient (bellFallMs, sampleRate);
        for (int b = 0; b < 4; ++b)
        {
            v.frequency[static_cast<std::size_t> (b)] = scale * bellCentres[b];
            designSlot (12 + b, bandPass, v.frequency[static_cast<std::size_t> (b)], q, 0.0);
        }
    }

    if (changed)
    {
        // Envelopes at or below the first bound read below the threshold (amount 0), at or
        // above the second more than 18 dB above it (amount 1): the level's logarithm is
        // only needed in between. The margin is far above its rounding.
        v.belowThreshold = static_cast<float> (std::pow (10.0, (threshold - boundMarginDb) / 20.0));
        v.fullRange = static_cast<float> (std::pow (10.0, (threshold + 18.0 + boundMarginDb) / 20.0));
    }

    const Double2 dry { static_cast<double> (xL), static_cast<double> (xR) };
    Double2 y = dry;
    float largestCut = 0.0f, overflow = 0.0f;
    for (int b = 0; b < 4; ++b)
    {
        const auto i = static_cast<std::size_t> (b);

        // The detectors hear the dry input, so one bell's cut does not change the next.
        const float bellDb = bellGainDb (p, i, runSlotPair (filters[12 + i], dry), overflow);

        // The bells follow their moving gains; frequency and q only change with the
        // parameters, so the sine and cosine of the design are kept.
        auto& bell = filters[i];
        if (changed)
        {
            designSlot (b, peak, v.frequency[i], q, bellDb);
            v.bellSineCosine[i] = SineCosine::of (bell.left);
        }
        else if (bellDb != bell.left.gainDb)
        {
            updatePeakGain (bell.left, bellDb, v.bellSineCosine[i]);
            copyDesign (bell.right, bell.left);
        }
        y = throughFloat (runSlotPair (bell, y));
        largestCut = std::max (largestCut, -bellDb);
    }

    // A section whose state overflowed shows in its output; only then are they checked.
    const auto yL = static_cast<float> (y[0]), yR = static_cast<float> (y[1]);
    if (overflow + (yL - yL) + (yR - yR) != 0.0f)
    {
        for (std::size_t slot : { 0u, 1u, 2u, 3u, 12u, 13u, 14u, 15u })
        {
            filters[slot].left.clearIfNotFinite();
            filters[slot].right.clearIfNotFinite();
        }
    }

    return { yL, yR, 0.01f * mix, largestCut };
}
void DynamicsEngine::processDynamicBellsBlock (float* left, float* right, int frames, bool parametersChanged) noexcept
{
    // The frame above in two passes over stretches of frames. Within a frame each bell's
    // design waits on its detector, its logarithm and its power, and the four bells on one
    // another: a frame's chain was longer than the processor could look ahead. The detectors
    // do not hear the bells, so a first pass runs the detectors and the designs of every
    // frame, keeping each frame's coefficients; a second runs the bells alone. The detectors
    // and the bells meet only where an overflow clears every filter; a stretch where anything
    // overflows is run again frame by frame from a copy of its start.
    const float* p = parameters.data();
    const auto oneByOne = [this, p] (float* l, float* r, int count, bool changed) noexcept
    {
        Wet wet { 0.0f, 0.0f, 1.0f, 0.0f };
        for (int n = 0; n < count; ++n)
        {
            const float xL = std::isfinite (l[n]) ? l[n] : 0.0f;
            const float xR = std::isfinite (r[n]) ? r[n] : 0.0f;
            wet = processDynamicBells (p, changed && n == 0, xL, xR);
            l[n] = xL + (wet.left - xL) * wet.mix;
            r[n] = xR + (wet.right - xR) * wet.mix;
        }
        if (count > 0)
            reductionDb = wet.reduction > 0.0f ? wet.reduction : 0.0f;
    };
    if (parametersChanged)
    {
        // The first frame takes the new settings' designs, as the frame entry does.
        oneByOne (left, right, 1, true);
        ++left;
        ++right;
        --frames;
    }
    const auto& v = multibandValues;
    const float mix = 0.01f * p[7];

    constexpr int stretch = 32;
    struct Coefficients
    {
        Double2 b0, b1, b2, a1, a2;
    };
    Coefficients designs[stretch][4];
    float inputL[stretch], inputR[stretch];
    for (int start = 0; start < frames; start += stretch)
    {
        const int length = std::min (stretch, frames - start);
        float* const xL = left + start;
        float* const xR = right + start;

        const std::array<FilterSlot, 4> bellsBefore { filters[0], filters[1], filters[2], filters[3] };
        const std::array<FilterSlot, 4> detectorsBefore { filters[12], filters[13], filters[14], filters[15] };
        const std::array<float, 4> envelopesBefore { envelopes[0], envelopes[1], envelopes[2], envelopes[3] };
        const std::array<float, 4> gainsBefore = bandGains;
        std::memcpy (inputL, xL, sizeof (float) * static_cast<std::size_t> (length));
        std::memcpy (inputR, xR, sizeof (float) * static_cast<std::size_t> (length));

        // The detectors (their filters' states in registers) and the designs.
        SlotInRegisters detectors[4] { SlotInRegisters (filters[12]), SlotInRegisters (filters[13]), SlotInRegisters (filters[14]),
                                       SlotInRegisters (filters[15]) };
        bool overflowed = false;
        float largestCut = 0.0f;
        for (int n = 0; n < length; ++n)
        {
            xL[n] = std::isfinite (xL[n]) ? xL[n] : 0.0f;
            xR[n] = std::isfinite (xR[n]) ? xR[n] : 0.0f;
            const Double2 dry { static_cast<double> (xL[n]), static_cast<double> (xR[n]) };
            float overflow = 0.0f;
            largestCut = 0.0f;
            for (int b = 0; b < 4; ++b)
            {
                const auto i = static_cast<std::size_t> (b);
                const float bellDb = bellGainDb (p, i, detectors[i].step (dry), overflow);

                auto& bell = filters[i];
                if (bellDb != bell.left.gainDb)
                {
                    updatePeakGain (bell.left, bellDb, v.bellSineCosine[i]);
                    copyDesign (bell.right, bell.left);
                }
                designs[n][b] = { Double2 { bell.left.b0, bell.right.b0 }, Double2 { bell.left.b1, bell.right.b1 }, Double2 { bell.left.b2, bell.right.b2 },
                                  Double2 { bell.left.a1, bell.right.a1 }, Double2 { bell.left.a2, bell.right.a2 } };
                largestCut = std::max (largestCut, -bellDb);
            }
            overflowed |= overflow != 0.0f;
        }
        for (std::size_t b = 0; b < 4; ++b)
            detectors[b].store (filters[12 + b]);

        // The bells, in series, with each frame's designs: runSlotPair's arithmetic.
        Double2 z1[4], z2[4];
        for (std::size_t b = 0; b < 4; ++b)
        {
            z1[b] = Double2 { filters[b].left.z1, filters[b].right.z1 };
            z2[b] = Double2 { filters[b].left.z2, filters[b].right.z2 };
        }
        for (int n = 0; n < length && ! overflowed; ++n)
        {
            Double2 y { static_cast<double> (xL[n]), static_cast<double> (xR[n]) };
            for (std::size_t b = 0; b < 4; ++b)
            {
                const Coefficients& c = designs[n][b];
                const Double2 out = c.b0 * y + z1[b];
                z1[b] = flushTinyPair (c.b1 * y - c.a1 * out + z2[b]);
                z2[b] = flushTinyPair (c.b2 * y - c.a2 * out);
                y = throughFloat (out);
            }
            const auto yL = static_cast<float> (y[0]), yR = static_cast<float> (y[1]);
            overflowed = (yL - yL) + (yR - yR) != 0.0f;
            xL[n] = xL[n] + (yL - xL[n]) * mix;
            xR[n] = xR[n] + (yR - xR[n]) * mix;
        }

        if (overflowed)
        {
            // Frame by frame from the stretch's start, where the overflow clears the filters
            // as it should.
            for (std::size_t b = 0; b < 4; ++b)
            {
                filters[b] = bellsBefore[b];
                filters[12 + b] = detectorsBefore[b];
                envelopes[b] = envelopesBefore[b];
            }
            bandGains = gainsBefore;
            std::memcpy (xL, inputL, sizeof (float) * static_cast<std::size_t> (length));
            std::memcpy (xR, inputR, sizeof (float) * static_cast<std::size_t> (length));
            oneByOne (xL, xR, length, false);
            continue;
        }
        for (std::size_t b = 0; b < 4; ++b)
        {
            filters[b].left.z1 = z1[b][0];
            filters[b].right.z1 = z1[b][1];
            filters[b].left.z2 = z2[b][0];
            filters[b].right.z2 = z2[b][1];
        }
        reductionDb = largestCut > 0.0f ? largestCut : 0.0f;
    }
}

} // namespace vyksuite

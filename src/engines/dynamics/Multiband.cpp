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
#include <cmath>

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
        const Double2 band = runSlotPair (filters[12 + i], dry);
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
            amount = std::clamp ((levelDb (e) - threshold) / 18.0f, 0.0f, 1.0f);
        const float bellDb = amount * p[b];
        bandGains[i] = bellDb;
        restartIfNotFinite (e, 0.0f);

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
} // namespace vyksuite

// Multiband dynamics: the complementary three-band compressor (10), whose one-pole bands sum
// to the input, and the four dynamic bells (17), whose gains follow band-pass detectors of
// the unprocessed input.
#include "Crossover.h"
#include "DynamicsEngine.h"
#include "Envelope.h"
#include "FilterDesign.h"
#include "GainComputer.h"
#include "NonFinite.h"

#include <algorithm>
#include <cmath>

namespace vyksuite
{
namespace
{
constexpr float bandAttackMs[3] = { 20.0f, 3.0f, 3.0f };
constexpr float bandReleaseMs[3] = { 200.0f, 80.0f, 80.0f };

constexpr float bellCentres[4] = { 120.0f, 600.0f, 2800.0f, 9000.0f };
constexpr float bellRiseMs = 5.0f;
constexpr float bellFallMs = 100.0f;
} // namespace

DynamicsEngine::Wet DynamicsEngine::processThreeBandCompressor (const float* p, bool changed, float xL, float xR) noexcept
{
    const float mix = p[7];
    auto& v = multibandValues;
    if (changed)
    {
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
    }

    // Low band, then the rest split again: the three bands sum to the input.
    float bandL[3], bandR[3];
    bandL[0] = onePoleLowStep (crossoverStates[0], xL, v.lowSplit);
    const float restL = xL - bandL[0];
    bandL[1] = onePoleLowStep (crossoverStates[1], restL, v.highSplit);
    bandL[2] = restL - bandL[1];

    bandR[0] = onePoleLowStep (crossoverStates[2], xR, v.lowSplit);
    const float restR = xR - bandR[0];
    bandR[1] = onePoleLowStep (crossoverStates[3], restR, v.highSplit);
    bandR[2] = restR - bandR[1];

    float sumL = 0.0f, sumR = 0.0f, largest = 0.0f;
    for (std::size_t b = 0; b < 3; ++b)
    {
        const float d = std::max (std::abs (bandL[b]), std::abs (bandR[b]));
        float& e = envelopes[b];
        detectorStep (e, d, d > e ? v.rise[b] : v.fall[b]);

        const float reduction = softKneeReduction (levelDb (e) - p[2 + b], v.slope, 6.0f);
        const float gain = std::pow (10.0f, -0.05f * reduction);
        sumL += bandL[b] * gain;
        sumR += bandR[b] * gain;
        largest = std::max (largest, reduction);

        restartIfNotFinite (e, 0.0f);
    }

    for (auto& s : crossoverStates)
        restartIfNotFinite (s, 0.0f);

    return { sumL * v.makeupGain, sumR * v.makeupGain, 0.01f * mix, largest };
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

    float yL = xL, yR = xR, largestCut = 0.0f;
    for (int b = 0; b < 4; ++b)
    {
        const auto i = static_cast<std::size_t> (b);

        // The detectors hear the dry input, so one bell's cut does not change the next.
        float dL = xL, dR = xR;
        runChain (12 + b, 1, dL, dR);
        const float d = std::max (std::abs (dL), std::abs (dR));
        float& e = envelopes[i];
        detectorStep (e, d, d > e ? v.rise[0] : v.fall[0]);

        // From the threshold up to 18 dB above it the bell moves to its full range.
        const float amount = std::clamp ((levelDb (e) - threshold) / 18.0f, 0.0f, 1.0f);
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
        runChain (b, 1, yL, yR);
        largestCut = std::max (largestCut, -bellDb);
    }

    return { yL, yR, 0.01f * mix, largestCut };
}
} // namespace vyksuite

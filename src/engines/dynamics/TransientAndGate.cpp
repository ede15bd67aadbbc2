// The transient shaper (6), which weighs an Attack and a Sustain gain by how a fast and a
// slow envelope of the input peak differ, and the gate (7), a two-state machine with hold
// and hysteresis that expands downwards while closed.
#include "DynamicsEngine.h"
#include "Envelope.h"
#include "GainComputer.h"
#include "NonFinite.h"

#include <algorithm>
#include <cmath>

namespace vyksuite
{
DynamicsEngine::Wet DynamicsEngine::processTransientShaper (const float* p, bool changed, float xL, float xR) noexcept
{
    const float attack = p[0], sustain = p[1], mix = p[5];
    auto& v = shaperValues;
    if (changed)
    {
        v.fastRise = stepCoefficient (0.3f, sampleRate);
        v.fastFall = stepCoefficient (20.0f, sampleRate);
        v.slowRise = stepCoefficient (15.0f, sampleRate);
        v.slowFall = stepCoefficient (p[3], sampleRate);
        v.floor = std::pow (10.0f, 0.05f * (0.25f * p[2] - 55.0f));  // -55 to -30 dB
        v.outputGain = dbToGain (p[4]);
    }

    const float peakIn = std::max (std::abs (xL), std::abs (xR));
    float& fast = envelopes[0];
    float& slow = envelopes[1];
    detectorStep (fast, peakIn, peakIn > fast ? v.fastRise : v.fastFall);
    detectorStep (slow, peakIn, peakIn > slow ? v.slowRise : v.slowFall);

    // An onset lets the fast envelope lead; in the decay the slow one leads. The sustain
    // gain fades in as the slow envelope rises above the floor, so quiet tails stay alone.
    const float n = v.floor;
    const float a = std::clamp ((fast - slow) / (n + slow), 0.0f, 1.0f);
    const float b = std::clamp ((slow - fast) / (n + slow), 0.0f, 1.0f) * std::clamp (slow / n, 0.0f, 1.0f);
    const float shapingDb = a * attack + b * sustain;

    // powf (10, 0) is exactly 1: a steady signal skips the power.
    const float shapingGain = shapingDb == 0.0f ? 1.0f : dbToGain (shapingDb);
    const float reduction = shapingDb < 0.0f ? -shapingDb : 0.0f;

    restartIfNotFinite (fast, 0.0f);
    restartIfNotFinite (slow, 0.0f);

    return { xL * shapingGain * v.outputGain, xR * shapingGain * v.outputGain, 0.01f * mix, reduction };
}

DynamicsEngine::Wet DynamicsEngine::processGate (const float* p, bool changed, float xL, float xR) noexcept
{
    const float threshold = p[0], range = p[1], hysteresis = p[5], expansion = p[6], mix = p[7];
    auto& v = shaperValues;
    if (changed)
    {
        v.fastRise = stepCoefficient (0.1f, sampleRate);
        v.fastFall = stepCoefficient (5.0f, sampleRate);
        v.attack = stepCoefficient (p[4], sampleRate);
        v.release = stepCoefficient (p[3], sampleRate);
        v.holdSamples = static_cast<int> (static_cast<double> (p[2]) * sampleRate * 0.001);
    }

    const float peakIn = std::max (std::abs (xL), std::abs (xR));
    float& e = envelopes[0];
    detectorStep (e, peakIn, peakIn > e ? v.fastRise : v.fastFall);
    const float level = levelDb (e);

    bool closedGain = true;
    if (level >= threshold)
    {
        gateOpen = true;
        holdCounter = v.holdSamples;
        closedGain = false;
    }
    else if (gateOpen)
    {
        // Inside the hysteresis band the hold is re-armed; below it, the hold runs out first.
        if (level >= threshold - hysteresis)
        {
            holdCounter = v.holdSamples;
            closedGain = false;
        }
        else if (holdCounter > 0)
        {
            --holdCounter;
            closedGain = false;
        }
        else
        {
            gateOpen = false;
        }
    }

    float target = 1.0f;
    if (closedGain)
    {
        // Downward expansion below the threshold, never deeper than the range.
        float attenuation = (expansion - 1.0f) * (threshold - level);
        attenuation = std::max (attenuation, 0.0f);
        attenuation = std::min (attenuation, range);
        target = std::pow (10.0f, -0.05f * attenuation);
    }

    float& g = gains[0];
    g = settlingStep (g, target, target > g ? v.attack : v.release);

    restartIfNotFinite (e, 0.0f);

    const float reduction = -20.0f * std::log10 (std::max (g, 1.0e-12f));
    return { xL * g, xR * g, 0.01f * mix, reduction };
}
} // namespace vyksuite

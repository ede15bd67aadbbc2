#pragma once

// The steps every voice of the enveloped instruments takes on every frame: the amplitude
// envelope, the frequency of its pitch, the glide of the monophonic products and the
// envelope-driven filter; and the frame's own steps around the voices. Inline, for the
// products' render functions.

#include "InstrumentEngine.h"
#include "../FastMath.h"

#include <algorithm>
#include <cmath>

namespace vyksuite
{
inline void VoiceDecays::restart (int k, double tau, double t, double sampleRate) noexcept
{
    value[k] = fastmath::fastExp (-t / tau);
    step[k] = std::exp (-1.0 / (tau * sampleRate));
}

inline bool InstrumentEngine::advanceEnvelope (int index) noexcept
{
    auto& v = voices[static_cast<std::size_t> (index)];
    const float sustain = parameters[3];

    switch (v.stage)
    {
        case attackStage:
            v.level += settings.attackStep;
            if (v.level >= 1.0f)
            {
                v.level = 1.0f;
                v.stage = decayStage;
            }
            break;

        case decayStage:
        {
            // In float the level can stop short of the sustain level by more than the
            // tolerance (long decays): a step that no longer moves it ends the decay too.
            const float before = v.level;
            v.level += (sustain - v.level) * settings.decayCoefficient;
            if (std::abs (v.level - sustain) < 0.00001f || v.level == before)
            {
                v.level = sustain;
                v.stage = sustainStage;
            }
            break;
        }

        case sustainStage: v.level = sustain; break;

        case releaseStage:
            v.level *= settings.releaseFactor;
            if (v.level < 0.00001f)
            {
                silenceVoice (index);
                return false;
            }
            break;

        default: break;
    }
    return true;
}

inline double InstrumentEngine::voiceFrequency (int index) noexcept
{
    const auto& v = voices[static_cast<std::size_t> (index)];
    auto& c = caches[static_cast<std::size_t> (index)];
    if (v.pitch != c.frequencyPitch || bendSemitones != c.frequencyBend)
    {
        c.frequencyPitch = v.pitch;
        c.frequencyBend = bendSemitones;
        c.frequency = std::min (440.0 * fastmath::fastExp2 ((v.pitch + bendSemitones - 69.0) / 12.0), 0.44 * sampleRate);
    }
    return c.frequency;
}

inline void InstrumentEngine::glideTowardsNote (InstrumentVoice& v) noexcept
{
    if (settings.glides)
        v.pitch += (v.note - v.pitch) * settings.glideCoefficient;
    else
        v.pitch = v.note;
}

inline const VoiceFilterCoefficients& InstrumentEngine::envelopeFilter (int index, double cutoffExponent) noexcept
{
    // The cutoff follows the envelope, so it only moves while the level does.
    const auto& v = voices[static_cast<std::size_t> (index)];
    auto& c = caches[static_cast<std::size_t> (index)];
    if (v.level != c.filterLevel || c.filterVersion != settingsVersion)
    {
        c.filterLevel = v.level;
        c.filterVersion = settingsVersion;
        const double exponent = cutoffExponent + static_cast<double> (v.level) * parameters[10];
        const double cutoff = std::clamp (parameters[8] * fastmath::fastExp2 (exponent), 10.0, 0.42 * sampleRate);
        c.filter = voiceFilterFor (fastmath::fastTan (fastmath::pi * cutoff / sampleRate), settings.damping);
    }
    return c.filter;
}

inline void InstrumentEngine::advanceLfo() noexcept
{
    lfoPhase += settings.lfoIncrement;
    if (lfoPhase >= 1.0)
        lfoPhase -= 1.0;
}

inline void InstrumentEngine::finishFrame (StereoSum sum, float* left, float* right) noexcept
{
    // The oversampled products average their two sub-samples; a one-pole takes the edge
    // off what remains above the audio band.
    if (productId == 57 || productId == 62)
    {
        constexpr float smoothing = 0.8958524465560913f;
        outputSmoothing[0] = flushTiny (outputSmoothing[0] + (sum.left - outputSmoothing[0]) * smoothing);
        outputSmoothing[1] = flushTiny (outputSmoothing[1] + (sum.right - outputSmoothing[1]) * smoothing);
        sum = { outputSmoothing[0], outputSmoothing[1] };
    }

    *left = sum.left * settings.outputGain * settings.outputFactor;
    *right = sum.right * settings.outputGain * settings.outputFactor;
}
} // namespace vyksuite

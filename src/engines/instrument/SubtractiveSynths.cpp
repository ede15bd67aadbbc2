// The two subtractive synthesisers: the polyphonic one with two detuned oscillators,
// vibrato and a key-tracked filter (55), and the monophonic lead and bass with a sub
// oscillator, drive and glide (56).
#include "VoiceFrame.h"

#include <bit>
#include <cmath>

namespace vyksuite
{
using namespace instrumentmath;

InstrumentEngine::StereoSum InstrumentEngine::renderPolySynth() noexcept
{
    const float* p = parameters.data();
    const double vibrato = fastExp2 (fastSin (twoPi * lfoPhase) * p[13] / 12.0);
    const double detune = settings.detuneFactor;
    const double secondsPerSample = 1.0 / sampleRate;

    StereoSum sum;
    for (auto mask = soundingMask; mask != 0; mask &= mask - 1)
    {
        const int i = std::countr_zero (mask);
        auto& v = voices[static_cast<std::size_t> (i)];
        auto& cache = caches[static_cast<std::size_t> (i)];

        v.pitch = v.note;
        const double f = voiceFrequency (i);
        if (! advanceEnvelope (i))
            continue;

        const double d1 = oscillatorIncrement (f * vibrato / detune, sampleRate);
        const double d2 = oscillatorIncrement (f * vibrato * detune, sampleRate);
        const float o1 = sawPulseMix (v.phases[0], d1, p[7], p[5]);
        advancePhase (v.phases[0], d1);
        const float o2 = sawPulseMix (v.phases[1], d2, p[7], p[5]);
        advancePhase (v.phases[1], d2);

        const auto& filter = envelopeFilter (i, (v.note - 60) * static_cast<double> (p[11]) / 12.0);
        float s = voiceFilterLowPass (v.filter, (o1 + o2) * 0.5f, filter);
        s = s * v.level * v.velocity;
        v.time += secondsPerSample;

        if (cache.panVersion != settingsVersion)
        {
            // Notes spread across the stereo field in a pattern that repeats every 7 keys.
            const float pan = (static_cast<float> (v.note % 7) / 3.0f - 1.0f) * p[14] * 0.7f;
            cache.panLeft = std::sqrt ((1.0f - pan) / 2.0f);
            cache.panRight = std::sqrt ((1.0f + pan) / 2.0f);
            cache.panVersion = settingsVersion;
        }
        sum.left += cache.panLeft * s;
        sum.right += cache.panRight * s;
    }
    return sum;
}

InstrumentEngine::StereoSum InstrumentEngine::renderMonoSynth() noexcept
{
    auto& v = voices[0];
    if (v.note < 0)
        return {};

    const float* p = parameters.data();
    glideTowardsNote (v);
    const double f = voiceFrequency (0);
    if (! advanceEnvelope (0))
        return {};

    const double d = oscillatorIncrement (f, sampleRate);
    const float main = sawPulseMix (v.phases[0], d, p[6], p[5]);
    advancePhase (v.phases[0], d);
    const double dSub = oscillatorIncrement (f / 2.0, sampleRate);
    const auto sub = static_cast<float> (blepPulse (v.phases[1], dSub, 0.5));
    advancePhase (v.phases[1], dSub);

    const float mix = (main + sub * p[7]) / (1.0f + p[7]);
    const auto driven = static_cast<float> (fastTanh (mix * (1.0f + p[12])));
    float s = voiceFilterLowPass (v.filter, driven, envelopeFilter (0, 0.0));
    s = s * v.level * v.velocity;
    v.time += 1.0 / sampleRate;

    return { centrePanGain() * s, centrePanGain() * s };
}
} // namespace vyksuite

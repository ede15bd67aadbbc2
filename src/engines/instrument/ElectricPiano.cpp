// The electric piano (59): four decaying partials of a struck tine, slightly stretched by
// the inharmonicity, the fundamental frequency-modulated by the second partial in
// proportion to the velocity; a pickup drive and a tremolo.
#include "VoiceFrame.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace vyksuite
{
using namespace instrumentmath;

InstrumentEngine::StereoSum InstrumentEngine::renderElectricPiano() noexcept
{
    constexpr double ratios[4] = { 1.0, 2.0, 3.98, 7.03 };
    const float* p = parameters.data();
    const auto lfo = static_cast<float> (fastSin (twoPi * lfoPhase));
    const float tremolo = 1.0f - (0.5f * lfo + 0.5f) * p[9];
    const double limit = 0.45 * sampleRate;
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

        const double t = v.time;
        // The fundamental's own sine is frequency-modulated; the others are plain.
        float sines[4] {};
        for (int k = 1; k < 4; ++k)
            sines[k] = static_cast<float> (fastSin (twoPi * v.phases[k]));

        float partialSum = 0.0f;
        for (int k = 0; k < 4; ++k)
        {
            const double frequency = (1.0 + k * k * static_cast<double> (p[7])) * ratios[k] * f;
            // A partial that would alias is silent, though its phase still turns.
            if (frequency < limit)
            {
                const float partial = k == 0
                                          ? static_cast<float> (fastSin (twoPi * v.phases[0] + fastExp (-6.0 * t) * 2.0 * p[6] * v.velocity * sines[1]))
                                          : sines[k] * p[6] * p[5] / static_cast<float> (k + 1);
                partialSum += partial * static_cast<float> (fastExp (-(1.0 + 1.8 * k) * t / p[2]));
            }
            advancePhase (v.phases[k], std::min (frequency, limit) / sampleRate);
        }

        const auto driven = static_cast<float> (fastTanh ((p[10] + 1.0f) * partialSum));
        float s = driven / (0.5f * p[10] + 1.0f) * tremolo;
        s = s * v.level * v.velocity;
        v.time += secondsPerSample;

        if (cache.panVersion == 0)
        {
            // Low notes lean left, high notes right.
            const float pan = static_cast<float> (v.note - 60) * 0.25f / 60.0f;
            cache.panLeft = std::sqrt ((1.0f - pan) / 2.0f);
            cache.panRight = std::sqrt ((1.0f + pan) / 2.0f);
            cache.panVersion = 1;
        }
        sum.left += cache.panLeft * s;
        sum.right += cache.panRight * s;
    }
    return sum;
}
} // namespace vyksuite

// The electric piano (59): four decaying partials of a struck tine, slightly stretched by
// the inharmonicity, the fundamental frequency-modulated by the second partial in
// proportion to the velocity; a pickup drive and a tremolo. Runs of frames without note
// events go through a kernel that gives the same samples: each voice's envelope, decays and
// phases frame by frame, then its partials over the whole run side by side.
#include "VoiceFrame.h"
#include "../WideVectors.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace vyksuite
{
using namespace fastmath;

namespace
{
constexpr double tineRatios[4] = { 1.0, 2.0, 3.98, 7.03 };

/** The sounding voices of one frame side by side, so that the compiler computes the
    partials of two voices at once. */
struct PianoBatch
{
    static constexpr int size = InstrumentEngine::numVoices;

    int count = 0;
    int voice[size];
    double phase[4][size];
    double increment[4][size];
    float audible[4][size];  ///< 1, or 0 for a partial at the band limit
    float partialDecay[4][size];
    double strikeDecay[size];  ///< the velocity FM's decay
    float velocity[size];
    float level[size];
    float output[size];
};
/** One voice's frames of a run: what the partials need, frame by frame. */
struct PianoRun
{
    static constexpr int size = InstrumentEngine::monoRunLength;

    int count = 0;
    double phase[4][size];
    float partialDecay[4][size];
    double strikeDecay[size];
    float level[size];
    float tremolo[size];
    float output[size];
};

VYK_ALWAYS_INLINE void pianoPartialsBody (PianoRun& r, const float* audible, float velocity, float tine, float tone, float drive, float driveGain) noexcept
{
    for (int n = 0; n < r.count; ++n)
    {
        const auto sin1 = static_cast<float> (fastSin (twoPi * r.phase[1][n]));
        const auto sin2 = static_cast<float> (fastSin (twoPi * r.phase[2][n]));
        const auto sin3 = static_cast<float> (fastSin (twoPi * r.phase[3][n]));
        const auto fundamental = static_cast<float> (fastSin (twoPi * r.phase[0][n] + r.strikeDecay[n] * 2.0 * tine * velocity * sin1));

        float sum = 0.0f;
        sum += fundamental * r.partialDecay[0][n] * audible[0];
        sum += sin1 * tine * tone / 2.0f * r.partialDecay[1][n] * audible[1];
        sum += sin2 * tine * tone / 3.0f * r.partialDecay[2][n] * audible[2];
        sum += sin3 * tine * tone / 4.0f * r.partialDecay[3][n] * audible[3];

        const auto driven = static_cast<float> (fastTanh (drive * sum));
        const float s = driven / driveGain * r.tremolo[n];
        r.output[n] = s * r.level[n] * velocity;
    }
}

VYK_WIDE_VECTORS void pianoPartialsWide (PianoRun& r, const float* audible, float velocity, float tine, float tone, float drive, float driveGain) noexcept
{
    pianoPartialsBody (r, audible, velocity, tine, tone, drive, driveGain);
}
} // namespace

void InstrumentEngine::refreshPianoVoice (int index, double f) noexcept
{
    const float* p = parameters.data();
    auto& v = voices[static_cast<std::size_t> (index)];
    auto& cache = caches[static_cast<std::size_t> (index)];

    // Higher partials die away faster; the velocity FM fades within a fraction of a second.
    auto& decays = cache.decays;
    if (decays.version != settingsVersion)
    {
        for (int k = 0; k < 4; ++k)
            decays.restart (k, p[2] / (1.0 + 1.8 * k), v.time, sampleRate);
        decays.restart (4, 1.0 / 6.0, v.time, sampleRate);
        decays.version = settingsVersion;
    }

    if (f != cache.incrementFrequency || cache.incrementVersion != settingsVersion)
    {
        const double limit = 0.45 * sampleRate;
        for (int k = 0; k < 4; ++k)
        {
            // A partial that would alias is silent, though its phase still turns.
            const double frequency = (1.0 + k * k * static_cast<double> (p[7])) * tineRatios[k] * f;
            cache.increments[k] = std::min (frequency, limit) / sampleRate;
            cache.audible[k] = frequency < limit ? 1.0f : 0.0f;
        }
        cache.incrementFrequency = f;
        cache.incrementVersion = settingsVersion;
    }
}

InstrumentEngine::StereoSum InstrumentEngine::renderElectricPiano() noexcept
{
    const float* p = parameters.data();
    PianoBatch batch;

    for (auto mask = soundingMask; mask != 0; mask &= mask - 1)
    {
        const int i = std::countr_zero (mask);
        auto& v = voices[static_cast<std::size_t> (i)];

        v.pitch = v.note;
        const double f = voiceFrequency (i);
        if (! advanceEnvelope (i))
            continue;

        refreshPianoVoice (i, f);
        auto& cache = caches[static_cast<std::size_t> (i)];
        auto& decays = cache.decays;

        const int j = batch.count++;
        batch.voice[j] = i;
        for (int k = 0; k < 4; ++k)
        {
            batch.phase[k][j] = v.phases[k];
            batch.increment[k][j] = cache.increments[k];
            batch.audible[k][j] = cache.audible[k];
            batch.partialDecay[k][j] = static_cast<float> (decays.take (k));
        }
        batch.strikeDecay[j] = decays.take (4);
        batch.velocity[j] = v.velocity;
        batch.level[j] = v.level;
    }

    const auto lfo = static_cast<float> (fastSin (twoPi * lfoPhase));
    const float tremolo = 1.0f - (0.5f * lfo + 0.5f) * p[9];
    const float drive = p[10] + 1.0f;
    const float driveGain = 0.5f * p[10] + 1.0f;
    const float tine = p[6], tone = p[5];

    for (int j = 0; j < batch.count; ++j)
    {
        const auto sin1 = static_cast<float> (fastSin (twoPi * batch.phase[1][j]));
        const auto sin2 = static_cast<float> (fastSin (twoPi * batch.phase[2][j]));
        const auto sin3 = static_cast<float> (fastSin (twoPi * batch.phase[3][j]));
        const auto fundamental = static_cast<float> (
            fastSin (twoPi * batch.phase[0][j] + batch.strikeDecay[j] * 2.0 * tine * batch.velocity[j] * sin1));

        // Silent partials are multiplied by 0: the same sum as leaving them out.
        float sum = 0.0f;
        sum += fundamental * batch.partialDecay[0][j] * batch.audible[0][j];
        sum += sin1 * tine * tone / 2.0f * batch.partialDecay[1][j] * batch.audible[1][j];
        sum += sin2 * tine * tone / 3.0f * batch.partialDecay[2][j] * batch.audible[2][j];
        sum += sin3 * tine * tone / 4.0f * batch.partialDecay[3][j] * batch.audible[3][j];

        for (int k = 0; k < 4; ++k)
            batch.phase[k][j] = wrappedPhase (batch.phase[k][j] + batch.increment[k][j]);

        const auto driven = static_cast<float> (fastTanh (drive * sum));
        const float s = driven / driveGain * tremolo;
        batch.output[j] = s * batch.level[j] * batch.velocity[j];
    }

    const double secondsPerSample = 1.0 / sampleRate;
    StereoSum sum;
    for (int j = 0; j < batch.count; ++j)
    {
        const int i = batch.voice[j];
        auto& v = voices[static_cast<std::size_t> (i)];
        auto& cache = caches[static_cast<std::size_t> (i)];
        for (int k = 0; k < 4; ++k)
            v.phases[k] = batch.phase[k][j];
        v.time += secondsPerSample;

        if (cache.panVersion == 0)
        {
            // Low notes lean left, high notes right.
            const float pan = static_cast<float> (v.note - 60) * 0.25f / 60.0f;
            cache.panLeft = std::sqrt ((1.0f - pan) / 2.0f);
            cache.panRight = std::sqrt ((1.0f + pan) / 2.0f);
            cache.panVersion = 1;
        }
        sum.left += cache.panLeft * batch.output[j];
        sum.right += cache.panRight * batch.output[j];
    }
    return sum;
}
void InstrumentEngine::renderElectricPianoRun (float* left, float* right, int frames) noexcept
{
    constexpr int size = monoRunLength;
    const float* p = parameters.data();
    const double secondsPerSample = 1.0 / sampleRate;
    const float drive = p[10] + 1.0f;
    const float driveGain = 0.5f * p[10] + 1.0f;
    const float tine = p[6], tone = p[5];

    // The tremolo of every frame, the same for every voice.
    PianoRun r;
    double lfo[size];
    for (int n = 0; n < frames; ++n)
    {
        advanceLfo();
        lfo[n] = lfoPhase;
    }
    for (int n = 0; n < frames; ++n)
    {
        const auto wave = static_cast<float> (fastSin (twoPi * lfo[n]));
        r.tremolo[n] = 1.0f - (0.5f * wave + 0.5f) * p[9];
    }

    StereoSum sums[size];
    const bool wide = wideVectors();
    for (auto mask = soundingMask; mask != 0; mask &= mask - 1)
    {
        const int i = std::countr_zero (mask);
        auto& v = voices[static_cast<std::size_t> (i)];
        auto& cache = caches[static_cast<std::size_t> (i)];
        auto& decays = cache.decays;

        // Frame by frame: envelope, decays and phases, taken before an ending envelope
        // clears the voice.
        const float velocity = v.velocity;
        const int note = v.note;
        double phase[4] = { v.phases[0], v.phases[1], v.phases[2], v.phases[3] };
        int sounding = 0;
        for (; sounding < frames; ++sounding)
        {
            v.pitch = v.note;
            const double f = voiceFrequency (i);
            if (! advanceEnvelope (i))
                break;
            refreshPianoVoice (i, f);
            for (int k = 0; k < 4; ++k)
            {
                r.phase[k][sounding] = phase[k];
                phase[k] = wrappedPhase (phase[k] + cache.increments[k]);
                r.partialDecay[k][sounding] = static_cast<float> (decays.take (k));
            }
            r.strikeDecay[sounding] = decays.take (4);
            r.level[sounding] = v.level;
            v.time += secondsPerSample;
        }
        if (sounding == 0)
            continue;

        // The partials side by side.
        r.count = sounding;
        if (wide)
            pianoPartialsWide (r, cache.audible, velocity, tine, tone, drive, driveGain);
        else
            pianoPartialsBody (r, cache.audible, velocity, tine, tone, drive, driveGain);

        if (cache.panVersion == 0)
        {
            // Low notes lean left, high notes right.
            const float pan = static_cast<float> (note - 60) * 0.25f / 60.0f;
            cache.panLeft = std::sqrt ((1.0f - pan) / 2.0f);
            cache.panRight = std::sqrt ((1.0f + pan) / 2.0f);
            cache.panVersion = 1;
        }
        for (int n = 0; n < sounding; ++n)
        {
            sums[n].left += cache.panLeft * r.output[n];
            sums[n].right += cache.panRight * r.output[n];
        }
        if (sounding == frames)
            for (int k = 0; k < 4; ++k)
                v.phases[k] = phase[k];
    }

    for (int n = 0; n < frames; ++n)
        finishFrame (sums[n], left + n, right + n);
}
} // namespace vyksuite

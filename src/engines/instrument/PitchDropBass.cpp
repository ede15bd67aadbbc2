// The pitch-drop bass (62): a sine that starts above the note and falls onto it, a click of
// noise at the start, driven into tanh at two sub-samples per frame; monophonic with glide.
// Runs of frames without note events go through a kernel that gives the same samples: the
// voice's steps frame by frame, then side by side what depends on nothing but them.
#include "VoiceFrame.h"
#include "../WideVectors.h"

#include <algorithm>

namespace vyksuite
{
using namespace fastmath;

namespace
{
constexpr int runLength = InstrumentEngine::monoRunLength;

/** The oscillator's increments of count frames from their pitch-drop exponents (-2..5,
    inside fastExp2's range, whose limits can therefore go) and frequencies. */
VYK_ALWAYS_INLINE void dropIncrementsBody (const double* exponent, const double* frequency, double* increment, int count, double sampleRate) noexcept
{
    for (int n = 0; n < count; ++n)
        increment[n] = std::min (frequency[n] * fastExp2InRange (exponent[n]), 0.44 * sampleRate) / (2.0 * sampleRate);
}

/** Sine, click and drive of count sub-samples (click: the level of each one's frame). */
VYK_ALWAYS_INLINE void shapeBody (const double* phase, const float* noise, const float* click, float drive, float clickAmount, float* out, int count) noexcept
{
    for (int t = 0; t < count; ++t)
    {
        const auto x = static_cast<float> (fastSin (twoPi * phase[t]));
        const float driven = drive * (noise[t] * clickAmount * click[t] + x);
        out[t] = static_cast<float> (fastTanh (static_cast<double> (driven)));
    }
}

VYK_WIDE_VECTORS void dropIncrementsWide (const double* exponent, const double* frequency, double* increment, int count, double sampleRate) noexcept
{
    dropIncrementsBody (exponent, frequency, increment, count, sampleRate);
}

VYK_WIDE_VECTORS void shapeWide (const double* phase, const float* noise, const float* click, float drive, float clickAmount, float* out, int count) noexcept
{
    shapeBody (phase, noise, click, drive, clickAmount, out, count);
}
} // namespace

InstrumentEngine::StereoSum InstrumentEngine::renderPitchDropBass() noexcept
{
    auto& v = voices[0];
    if (v.note < 0)
        return {};

    const float* p = parameters.data();
    glideTowardsNote (v);
    const double f = voiceFrequency (0);
    if (! advanceEnvelope (0))
        return {};

    // The pitch falls from the drop onto the note; the click dies within milliseconds.
    auto& decays = caches[0].decays;
    if (decays.version != settingsVersion)
    {
        decays.restart (0, p[7], v.time, sampleRate);
        decays.restart (1, 0.004, v.time, sampleRate);
        decays.version = settingsVersion;
    }
    // Once the drop has died away its exponent holds still, and so does the increment.
    const double exponent = (p[5] + p[6] * decays.take (0)) / 12.0;
    auto& cache = caches[0];
    if (exponent != cache.dropExponent || f != cache.dropFrequency)
    {
        cache.dropExponent = exponent;
        cache.dropFrequency = f;
        const double dropped = std::min (f * fastExp2 (exponent), 0.44 * sampleRate);
        cache.dropIncrement = dropped / (2.0 * sampleRate);
    }
    const double increment = cache.dropIncrement;
    const auto click = static_cast<float> (decays.take (1));

    // The two sub-samples' phases and noise come first, one after the other; then both
    // sines and both tanh side by side, one sub-sample in each lane.
    Double2 phases;
    float noiseValues[2];
    for (int k = 0; k < 2; ++k)
    {
        phases[k] = v.phases[0];
        advancePhase (v.phases[0], increment);
        noiseValues[k] = nextNoise (noise);
    }
    const Double2 sines = fastSin (twoPi * phases);
    const float drive = p[9] + 1.0f;
    Double2 driven;
    for (int k = 0; k < 2; ++k)
        driven[k] = drive * (noiseValues[k] * p[10] * click + static_cast<float> (sines[k]));
    const Double2 shaped = fastTanh (driven);
    const float outputs[2] = { static_cast<float> (shaped[0]), static_cast<float> (shaped[1]) };

    float s = (outputs[0] + outputs[1]) * 0.5f;
    s = s * v.level * v.velocity;
    v.time += 1.0 / sampleRate;
    return { centrePanGain() * s, centrePanGain() * s };
}
void InstrumentEngine::renderPitchDropBassRun (float* left, float* right, int frames) noexcept
{
    auto& v = voices[0];
    auto& cache = caches[0];
    const float* p = parameters.data();
    const float velocity = v.velocity;
    double phase = v.phases[0];  // taken first: an envelope that ends clears the voice
    const double secondsPerSample = 1.0 / sampleRate;

    for (int n = 0; n < frames; ++n)
        advanceLfo();

    // The voice's steps, frame by frame: glide, envelope, the drop and the click.
    float level[runLength], click[runLength];
    double frequency[runLength] {}, exponent[runLength] {}, increment[runLength];
    int sounding = 0;
    if (v.note >= 0)
    {
        for (; sounding < frames; ++sounding)
        {
            glideTowardsNote (v);
            frequency[sounding] = voiceFrequency (0);
            if (! advanceEnvelope (0))
                break;
            auto& decays = cache.decays;
            if (decays.version != settingsVersion)
            {
                decays.restart (0, p[7], v.time, sampleRate);
                decays.restart (1, 0.004, v.time, sampleRate);
                decays.version = settingsVersion;
            }
            exponent[sounding] = (p[5] + p[6] * decays.take (0)) / 12.0;
            click[sounding] = static_cast<float> (decays.take (1));
            level[sounding] = v.level;
            v.time += secondsPerSample;
        }
    }

    // The increments side by side; the phases and the noise of both sub-samples one after
    // the other; then sine, click and drive side by side.
    const bool wide = wideVectors();
    if (wide)
        dropIncrementsWide (exponent, frequency, increment, sounding, sampleRate);
    else
        dropIncrementsBody (exponent, frequency, increment, sounding, sampleRate);
    if (sounding > 0)
    {
        cache.dropExponent = exponent[sounding - 1];
        cache.dropFrequency = frequency[sounding - 1];
        cache.dropIncrement = increment[sounding - 1];
    }

    double phases[2 * runLength];
    float noises[2 * runLength], clicks[2 * runLength], shaped[2 * runLength];
    for (int t = 0; t < 2 * sounding; ++t)
    {
        phases[t] = phase;
        advancePhase (phase, increment[t / 2]);
        noises[t] = nextNoise (noise);
        clicks[t] = click[t / 2];
    }
    if (wide)
        shapeWide (phases, noises, clicks, p[9] + 1.0f, p[10], shaped, 2 * sounding);
    else
        shapeBody (phases, noises, clicks, p[9] + 1.0f, p[10], shaped, 2 * sounding);

    for (int n = 0; n < frames; ++n)
    {
        if (n >= sounding)
        {
            finishFrame ({}, left + n, right + n);
            continue;
        }
        float s = (shaped[2 * n] + shaped[2 * n + 1]) * 0.5f;
        s = s * level[n] * velocity;
        finishFrame ({ centrePanGain() * s, centrePanGain() * s }, left + n, right + n);
    }
    if (sounding == frames)
        v.phases[0] = phase;
}
} // namespace vyksuite

// The drum machine (61): every hit is a voice that synthesises its drum from sines and the
// shared noise and ends by itself; the decay, tail and kit pitch scale the whole kit.
//
// A frame runs in three passes: each voice steps the noise, its decays and the frequencies
// of its sines (in voice order, as the shared noise requires); then every sine of every
// voice is computed side by side; then each voice mixes its drum from them.
#include "VoiceFrame.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace vyksuite
{
using namespace fastmath;

namespace
{
/** Frequency ratios of the six partials of hats and cymbals. */
constexpr double metalRatios[6] = { 1.0, 1.342, 1.791, 2.137, 2.641, 3.173 };

/** What one voice takes into the frame and brings out of it. */
struct DrumVoiceFrame
{
    int voice;
    int firstSine;  ///< where the voice's sines start in the batch
    double time;
    float noise;     ///< u
    float filtered;  ///< z, the low-passed noise
    double decays[3];
};

struct DrumBatch
{
    static constexpr int maxSines = 6 * InstrumentEngine::numVoices;

    int voiceCount = 0;
    DrumVoiceFrame voices[InstrumentEngine::numVoices];
    int sineCount = 0;
    double phase[maxSines];
    double increment[maxSines];
    float value[maxSines];
};
} // namespace

void InstrumentEngine::startDrumDecays (int index) noexcept
{
    const auto& v = voices[static_cast<std::size_t> (index)];
    auto& decays = caches[static_cast<std::size_t> (index)].decays;
    const double t = v.time;
    const double decay = settings.drumDecayScale;

    // The time constants of each drum, restarted from the voice's time whenever the decay
    // or tail control may have moved.
    switch (v.kind)
    {
        case kickDrum:
            decays.restart (0, 0.025, t, sampleRate);
            decays.restart (1, 0.65 * decay, t, sampleRate);
            decays.restart (2, 0.008, t, sampleRate);
            break;
        case snareDrum:
            decays.restart (0, 0.17 * decay, t, sampleRate);
            decays.restart (1, 0.32 * decay, t, sampleRate);
            break;
        case closedHat: decays.restart (0, 0.09 * decay, t, sampleRate); break;
        case openHat: decays.restart (0, 0.65 * decay, t, sampleRate); break;
        case metalCymbal: decays.restart (0, 1.5 * decay, t, sampleRate); break;
        case handClap:
            decays.restart (0, 0.005, t, sampleRate);
            decays.restart (1, 0.25 * decay, t, sampleRate);
            break;
        case tomDrum:
            decays.restart (0, 0.02, t, sampleRate);
            decays.restart (1, 0.55 * decay, t, sampleRate);
            break;
        case cowBell: decays.restart (0, 0.25 * decay, t, sampleRate); break;
        default: break;
    }
    decays.version = settingsVersion;
}

InstrumentEngine::StereoSum InstrumentEngine::renderDrumMachine() noexcept
{
    const float* p = parameters.data();
    const double pitch = settings.drumPitchFactor;
    const double limit = 0.45 * sampleRate;
    DrumBatch batch;

    // Pass 1: noise, decays and the sines' frequencies, voice by voice.
    for (auto mask = soundingMask; mask != 0; mask &= mask - 1)
    {
        const int i = std::countr_zero (mask);
        auto& v = voices[static_cast<std::size_t> (i)];
        auto& decays = caches[static_cast<std::size_t> (i)].decays;
        auto& frame = batch.voices[batch.voiceCount++];
        frame.voice = i;
        frame.time = v.time;
        frame.firstSine = batch.sineCount;

        frame.noise = nextNoise (noise);
        v.noiseFilter += settings.drumNoiseCoefficient * (frame.noise - v.noiseFilter);
        frame.filtered = v.noiseFilter;

        if (decays.version != settingsVersion)
            startDrumDecays (i);

        auto addSine = [&] (int slot, double frequency) {
            const int m = batch.sineCount++;
            batch.phase[m] = v.phases[slot];
            batch.increment[m] = std::min (frequency, limit) / sampleRate;
        };

        switch (v.kind)
        {
            case kickDrum:
                frame.decays[0] = decays.take (0);
                frame.decays[1] = decays.take (1);
                frame.decays[2] = decays.take (2);
                addSine (0, pitch * (125.0 * frame.decays[0] + 48.0));
                break;
            case snareDrum:
                frame.decays[0] = decays.take (0);
                frame.decays[1] = decays.take (1);
                addSine (0, 180.0 * pitch);
                addSine (1, 330.0 * pitch);
                break;
            case closedHat:
            case openHat:
            case metalCymbal:
            {
                frame.decays[0] = decays.take (0);
                const double base = (v.kind == metalCymbal ? 1290.0 : 3700.0) * pitch;
                for (int k = 0; k < 6; ++k)
                    addSine (k, base * metalRatios[k]);
                break;
            }
            case handClap:
                frame.decays[0] = decays.take (0);
                frame.decays[1] = decays.take (1);
                break;
            case tomDrum:
            {
                frame.decays[0] = decays.take (0);
                frame.decays[1] = decays.take (1);
                const double frequency = 440.0 * fastExp2 ((v.note + 3 - 69) / 12.0) * pitch * (0.4 * frame.decays[0] + 1.0);
                addSine (0, frequency);
                addSine (1, 1.59 * frequency);
                break;
            }
            case cowBell:
                frame.decays[0] = decays.take (0);
                addSine (0, 540.0 * pitch);
                addSine (1, 800.0 * pitch);
                addSine (2, 1130.0 * pitch);
                break;
            default: break;
        }
    }

    // Pass 2: every sine of the frame.
    for (int m = 0; m < batch.sineCount; ++m)
    {
        batch.value[m] = static_cast<float> (fastSin (twoPi * batch.phase[m]));
        batch.phase[m] = wrappedPhase (batch.phase[m] + batch.increment[m]);
    }

    // Pass 3: each voice's drum from its sines, in voice order.
    const double secondsPerSample = 1.0 / sampleRate;
    const double end = std::max (15.0 * settings.drumDecayScale, 0.1);
    StereoSum sum;
    for (int j = 0; j < batch.voiceCount; ++j)
    {
        const auto& frame = batch.voices[j];
        auto& v = voices[static_cast<std::size_t> (frame.voice)];
        const float* sines = batch.value + frame.firstSine;
        const float u = frame.noise, z = frame.filtered;
        const double t = frame.time;

        float s = 0.0f;
        switch (v.kind)
        {
            case kickDrum:
                s = (static_cast<float> (frame.decays[1]) * (0.8f * p[3] + 0.2f) * sines[0]
                     + static_cast<float> (frame.decays[2]) * u * p[6] * 0.18f)
                    * p[7];
                break;
            case snareDrum:
                s = ((0.2f * sines[1] + p[3] * sines[0]) * static_cast<float> (frame.decays[0])
                     + static_cast<float> (frame.decays[1]) * (p[6] + 0.3f) * z)
                    * p[8];
                break;
            case closedHat:
            case openHat:
            case metalCymbal:
            {
                // Six inharmonic sines multiplied: a dense, metallic ring.
                float product = 1.0f;
                for (int k = 0; k < 6; ++k)
                    product *= sines[k];
                const float level = v.kind == metalCymbal ? p[12] : p[9];
                s = static_cast<float> (frame.decays[0]) * (2.0f * product + 0.6f * (u - z)) * level;
                break;
            }
            case handClap:
            {
                // Three quick bursts, 11 and 23 ms apart, then the room.
                double bursts = frame.decays[0];
                if (t >= 0.011)
                    bursts += frame.decays[0] * 9.025013499434118;  // e^(0.011 / 0.005)
                if (t >= 0.023)
                    bursts += frame.decays[0] * 99.48431564193378;  // e^(0.023 / 0.005)
                s = static_cast<float> (bursts + 0.4 * frame.decays[1]) * (u - z) * p[10];
                break;
            }
            case tomDrum:
                s = static_cast<float> (frame.decays[1]) * (0.2f * sines[1] + (0.8f * p[3] + 0.2f) * sines[0]) * p[11];
                break;
            case cowBell:
                s = (0.2f * sines[2] + sines[1] * sines[0]) * static_cast<float> (frame.decays[0]) * p[12];
                break;
            default: break;
        }

        // A short fade-in keeps the attack from clicking.
        if (t / p[1] < 1.0)
            s *= static_cast<float> (t / p[1]);
        s *= v.velocity;
        sum.left += centrePanGain() * s;
        sum.right += centrePanGain() * s;

        for (int k = 0; frame.firstSine + k < (j + 1 < batch.voiceCount ? batch.voices[j + 1].firstSine : batch.sineCount); ++k)
            v.phases[k] = batch.phase[frame.firstSine + k];
        v.time += secondsPerSample;
        if (t > end)
            silenceVoice (frame.voice);
    }
    return sum;
}
} // namespace vyksuite

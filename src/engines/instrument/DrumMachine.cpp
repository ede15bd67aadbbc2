// The drum machine (61): every hit is a voice that synthesises its drum from sines and the
// shared noise and ends by itself; the decay, tail and kit pitch scale the whole kit.
#include "VoiceFrame.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace vyksuite
{
using namespace instrumentmath;

namespace
{
/** A sine oscillator of a drum: the value at the phase, then one step at the frequency
    (at most 0.45 sr). */
struct DrumOscillator
{
    double sampleRate;

    float operator() (double& phase, double frequency) const noexcept
    {
        const double limited = std::min (frequency, 0.45 * sampleRate);
        const auto value = static_cast<float> (fastSin (twoPi * phase));
        advancePhase (phase, limited / sampleRate);
        return value;
    }
};

/** Frequency ratios of the six square-ish partials of hats and cymbals. */
constexpr double metalRatios[6] = { 1.0, 1.342, 1.791, 2.137, 2.641, 3.173 };
} // namespace

float InstrumentEngine::drumSample (int index) noexcept
{
    auto& v = voices[static_cast<std::size_t> (index)];
    const float* p = parameters.data();
    const double t = v.time;
    const double decay = settings.drumDecayScale;
    const double pitch = settings.drumPitchFactor;
    const DrumOscillator sine { sampleRate };

    const float u = nextNoise (noise);
    v.noiseFilter += settings.drumNoiseCoefficient * (u - v.noiseFilter);
    const float z = v.noiseFilter;

    // The time constants of each drum's decays; restarted from the voice's time whenever
    // the decay or tail control may have moved.
    auto& decays = caches[static_cast<std::size_t> (index)].decays;
    if (decays.version != settingsVersion)
    {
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

    float s = 0.0f;
    switch (v.kind)
    {
        case kickDrum:
        {
            const float body = sine (v.phases[0], pitch * (125.0 * decays.take (0) + 48.0));
            const auto bodyDecay = static_cast<float> (decays.take (1));
            const auto clickDecay = static_cast<float> (decays.take (2));
            s = (bodyDecay * (0.8f * p[3] + 0.2f) * body + clickDecay * u * p[6] * 0.18f) * p[7];
            break;
        }
        case snareDrum:
        {
            const float low = sine (v.phases[0], 180.0 * pitch);
            const float high = sine (v.phases[1], 330.0 * pitch);
            const auto toneDecay = static_cast<float> (decays.take (0));
            const auto noiseDecay = static_cast<float> (decays.take (1));
            s = ((0.2f * high + p[3] * low) * toneDecay + noiseDecay * (p[6] + 0.3f) * z) * p[8];
            break;
        }
        case closedHat:
        case openHat:
        case metalCymbal:
        {
            // Six inharmonic sines multiplied: a dense, metallic ring.
            const double base = (v.kind == metalCymbal ? 1290.0 : 3700.0) * pitch;
            const double limit = 0.45 * sampleRate;
            float sines[6];
            for (int k = 0; k < 6; ++k)
            {
                sines[k] = static_cast<float> (fastSin (twoPi * v.phases[k]));
                v.phases[k] = wrappedPhase (v.phases[k] + std::min (base * metalRatios[k], limit) / sampleRate);
            }
            float product = 1.0f;
            for (const float x : sines)
                product *= x;
            const float level = v.kind == metalCymbal ? p[12] : p[9];
            s = static_cast<float> (decays.take (0)) * (2.0f * product + 0.6f * (u - z)) * level;
            break;
        }
        case handClap:
        {
            // Three quick bursts, 11 and 23 ms apart, then the room.
            const double first = decays.take (0);
            double bursts = first;
            if (t >= 0.011)
                bursts += first * 9.025013499434118;  // e^(0.011 / 0.005)
            if (t >= 0.023)
                bursts += first * 99.48431564193378;  // e^(0.023 / 0.005)
            s = static_cast<float> (bursts + 0.4 * decays.take (1)) * (u - z) * p[10];
            break;
        }
        case tomDrum:
        {
            const double frequency = 440.0 * fastExp2 ((v.note + 3 - 69) / 12.0) * pitch * (0.4 * decays.take (0) + 1.0);
            const float fundamental = sine (v.phases[0], frequency);
            const float overtone = sine (v.phases[1], 1.59 * frequency);
            s = static_cast<float> (decays.take (1)) * (0.2f * overtone + (0.8f * p[3] + 0.2f) * fundamental) * p[11];
            break;
        }
        case cowBell:
        {
            const float a = sine (v.phases[0], 540.0 * pitch);
            const float b = sine (v.phases[1], 800.0 * pitch);
            const float c = sine (v.phases[2], 1130.0 * pitch);
            s = (0.2f * c + b * a) * static_cast<float> (decays.take (0)) * p[12];
            break;
        }
        default: break;
    }

    // A short fade-in keeps the attack from clicking.
    if (t / p[1] < 1.0)
        s *= static_cast<float> (t / p[1]);
    return s;
}

InstrumentEngine::StereoSum InstrumentEngine::renderDrumMachine() noexcept
{
    const double secondsPerSample = 1.0 / sampleRate;
    const double end = std::max (15.0 * settings.drumDecayScale, 0.1);

    StereoSum sum;
    for (auto mask = soundingMask; mask != 0; mask &= mask - 1)
    {
        const int i = std::countr_zero (mask);
        auto& v = voices[static_cast<std::size_t> (i)];

        const bool ended = v.time > end;
        const float s = drumSample (i) * v.velocity;
        sum.left += centrePanGain() * s;
        sum.right += centrePanGain() * s;
        v.time += secondsPerSample;
        if (ended)
            silenceVoice (i);
    }
    return sum;
}
} // namespace vyksuite

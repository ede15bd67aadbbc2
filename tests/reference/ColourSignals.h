#pragma once

// Deterministic material for the colour products: what they meet in a mix. A sung vowel
// with vibrato, guitar-like plucks, drums, isolated impulses, digital silence, full-scale
// bursts, speech-like segments and a gliding voice, in half-second segments.

#include "TestSignals.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace vykreference
{
/** A voiced, sung-like tone: 12 harmonics shaped by two vowel formants (700 and 1200 Hz).
    phase advances with f0. */
inline float sungSample (double& phase, double f0, double rate)
{
    phase += f0 / rate;
    phase -= std::floor (phase);
    float x = 0.0f;
    for (int h = 1; h <= 12; ++h)
    {
        const double f = f0 * h;
        const double formants = std::exp (-std::pow ((f - 700.0) / 300.0, 2.0)) + 0.6 * std::exp (-std::pow ((f - 1200.0) / 400.0, 2.0)) + 0.05;
        x += static_cast<float> (formants * std::sin (2.0 * M_PI * phase * h) / std::sqrt (static_cast<double> (h)));
    }
    return 0.35f * x;
}

/** A gliding voice from f0 to f1 (Hz, exponential) over the whole length, mono. */
inline std::vector<float> makeGlide (double f0, double f1, double rate, double seconds)
{
    const auto frames = static_cast<std::size_t> (rate * seconds);
    std::vector<float> x (frames);
    double phase = 0.0;
    for (std::size_t n = 0; n < frames; ++n)
    {
        const double t = static_cast<double> (n) / static_cast<double> (frames);
        x[n] = sungSample (phase, f0 * std::pow (f1 / f0, t), rate);
    }
    return x;
}

/** Stereo material, segment kinds in turn; left and right differ a little. */
inline void makeColourMaterial (std::vector<float>& left, std::vector<float>& right, double rate, double seconds, std::uint32_t seed = 3u)
{
    const auto frames = static_cast<std::size_t> (rate * seconds);
    std::vector<float> speechL, speechR;
    makeSpeechLikeMaterial (speechL, speechR, rate, seconds, seed);
    left.assign (frames, 0.0f);
    right.assign (frames, 0.0f);

    Noise noise (seed * 7919u + 1u);
    const auto segment = static_cast<std::size_t> (0.5 * rate);
    double phase = 0.0;
    std::vector<float> string;
    std::size_t stringPosition = 0;

    for (std::size_t start = 0, index = 0; start < frames; start += segment, ++index)
    {
        const int kind = static_cast<int> ((index + seed) % 8);
        const float level = std::pow (10.0f, (-30.0f + 30.0f * (0.5f + 0.5f * noise.next())) / 20.0f);
        for (std::size_t n = start; n < std::min (frames, start + segment); ++n)
        {
            const double local = static_cast<double> (n - start) / rate;
            float x = 0.0f;
            switch (kind)
            {
                case 0:  // a sung vowel with 5.5 Hz vibrato of ±0.3 semitones
                    x = sungSample (phase, 220.0 * std::pow (2.0, 0.3 / 12.0 * std::sin (2.0 * M_PI * 5.5 * local)), rate);
                    break;
                case 1:  // plucked strings, a new pluck every 125 ms
                {
                    if ((n - start) % static_cast<std::size_t> (0.125 * rate) == 0)
                    {
                        const double pitch = 82.0 * std::pow (2.0, std::floor (24.0 * (0.5 + 0.5 * noise.next())) / 12.0);
                        string.assign (static_cast<std::size_t> (rate / pitch), 0.0f);
                        for (auto& s : string)
                            s = noise.next();
                        stringPosition = 0;
                    }
                    const std::size_t next = (stringPosition + 1) % string.size();
                    x = string[stringPosition];
                    string[stringPosition] = 0.498f * (string[stringPosition] + string[next]);
                    stringPosition = next;
                    break;
                }
                case 2:  // drums: a kick every 250 ms, a snare between, hats throughout
                {
                    const double beat = std::fmod (local, 0.25);
                    const double kick = std::sin (2.0 * M_PI * (50.0 * beat + 70.0 / 30.0 * (1.0 - std::exp (-30.0 * beat)))) * std::exp (-12.0 * beat);
                    const double snareTime = std::fmod (local + 0.125, 0.25);
                    const double snare = noise.next() * std::exp (-25.0 * snareTime);
                    const double hat = noise.next() * std::exp (-120.0 * std::fmod (local, 0.0625)) * 0.3;
                    x = static_cast<float> (0.9 * kick + 0.5 * snare + hat);
                    break;
                }
                case 3:  // isolated impulses of random size every 40 ms
                    x = (n - start) % static_cast<std::size_t> (0.04 * rate) == 0 ? noise.next() : 0.0f;
                    break;
                case 4:  // digital silence
                    break;
                case 5:  // full-scale bursts of square wave and noise, 100 ms on, 100 ms off
                {
                    const bool on = std::fmod (local, 0.2) < 0.1;
                    const float square = std::sin (2.0 * M_PI * 110.0 * local) >= 0.0 ? 1.0f : -1.0f;
                    x = on ? (std::fmod (local, 0.4) < 0.2 ? square : (noise.next() >= 0.0f ? 1.0f : -1.0f)) : 0.0f;
                    left[n] = right[n] = x;
                    continue;
                }
                case 6:  // speech-like
                    left[n] = speechL[n];
                    right[n] = speechR[n];
                    continue;
                default:  // a gliding voice, 150 Hz up to 600 Hz
                    x = sungSample (phase, 150.0 * std::pow (4.0, local / 0.5), rate);
                    break;
            }
            left[n] = level * x;
            right[n] = level * (0.85f * x + 0.02f * noise.next());
        }
    }
}
} // namespace vykreference

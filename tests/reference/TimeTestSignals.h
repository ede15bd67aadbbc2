#pragma once

// Deterministic material for the time family: what reverbs, echoes and modulation effects
// meet in a mix (speech, drums, plucked notes), and what tests their edges (single-sample
// impulses, silence, full-scale noise and square bursts). Half-second segments cycle through
// the kinds, so every few seconds a product hears all of them, and tails ring into silence.

#include "TestSignals.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace vykreference
{
enum class TimeMaterial
{
    speech,
    drums,
    plucks,
    impulses,
    silence,
    fullScaleBursts
};

constexpr int timeMaterialKinds = 6;

/** Stereo material of the given length; segment k is of kind (k + first) mod 6. */
inline void makeTimeMaterial (std::vector<float>& left, std::vector<float>& right, double rate, double seconds,
                              std::uint32_t seed = 3u, int first = 0)
{
    std::vector<float> speechL, speechR;
    makeSpeechLikeMaterial (speechL, speechR, rate, seconds, seed);

    const auto frames = speechL.size();
    left.assign (frames, 0.0f);
    right.assign (frames, 0.0f);
    Noise noise (seed * 7919u + 1u);
    const auto segment = static_cast<std::size_t> (0.5 * rate);

    for (std::size_t start = 0, index = 0; start < frames; start += segment, ++index)
    {
        const auto kind = static_cast<TimeMaterial> ((index + static_cast<std::size_t> (first)) % timeMaterialKinds);
        const double pitch = 110.0 * std::pow (2.0, static_cast<double> ((index * 5) % 24) / 12.0);
        for (std::size_t n = start; n < std::min (frames, start + segment); ++n)
        {
            const double t = static_cast<double> (n - start) / rate;
            float l = 0.0f, r = 0.0f;
            switch (kind)
            {
                case TimeMaterial::speech:
                    l = speechL[n];
                    r = speechR[n];
                    break;
                case TimeMaterial::drums:
                {
                    // A kick on every eighth of a second, a snare-like noise burst between.
                    const double beat = std::fmod (t, 0.125);
                    const bool kick = static_cast<int> (t / 0.125) % 2 == 0;
                    const float body = kick ? static_cast<float> (0.9 * std::exp (-beat * 30.0) * std::sin (2.0 * M_PI * (50.0 + 80.0 * std::exp (-beat * 40.0)) * beat))
                                            : static_cast<float> (0.6 * std::exp (-beat * 45.0)) * noise.next();
                    l = body;
                    r = kick ? body : 0.7f * body + 0.2f * noise.next() * static_cast<float> (std::exp (-beat * 45.0));
                    break;
                }
                case TimeMaterial::plucks:
                {
                    const double decay = std::exp (-t * 6.0);
                    double x = 0.0;
                    for (int h = 1; h <= 6; ++h)
                        x += std::sin (2.0 * M_PI * pitch * h * t) * std::exp (-t * 3.0 * h) / h;
                    l = static_cast<float> (0.7 * decay * x);
                    r = static_cast<float> (0.6 * decay * x);
                    break;
                }
                case TimeMaterial::impulses:
                {
                    // Clicks of either sign every 100 ms, left and right a little apart.
                    const auto offset = n - start;
                    const auto period = static_cast<std::size_t> (0.1 * rate);
                    l = offset % period == 0 ? ((offset / period) % 2 == 0 ? 1.0f : -1.0f) : 0.0f;
                    r = offset % period == 7 ? 0.8f : 0.0f;
                    break;
                }
                case TimeMaterial::silence: break;
                case TimeMaterial::fullScaleBursts:
                {
                    // 50 ms of full-scale noise, then 50 ms of a full-scale square wave.
                    if (std::fmod (t, 0.1) < 0.05)
                    {
                        l = noise.next() < 0.0f ? -1.0f : 1.0f;
                        r = noise.next();
                    }
                    else
                    {
                        l = std::fmod (t * 220.0, 1.0) < 0.5 ? 1.0f : -1.0f;
                        r = -l;
                    }
                    break;
                }
            }
            left[n] = l;
            right[n] = r;
        }
    }
}
} // namespace vykreference

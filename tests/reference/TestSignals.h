#pragma once

// Deterministic test material: voiced, sibilant and silent stretches at varied levels, as
// speech has, so detectors cross their knees in both directions.

#include <cmath>
#include <cstdint>
#include <vector>

namespace vykreference
{
/** A small deterministic noise source. */
class Noise
{
public:
    explicit Noise (std::uint32_t seed = 12345u) : state (seed) {}

    float next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float> (static_cast<std::int32_t> (state)) * (1.0f / 2147483648.0f);
    }

private:
    std::uint32_t state;
};

/** Stereo material: 250 ms segments of voiced tones, hissy noise bursts (crudely
    high-passed), sweeps through the sibilance band, and silence, at levels from -50 to
    0 dBFS. left and right differ a little. */
inline void makeSpeechLikeMaterial (std::vector<float>& left, std::vector<float>& right, double rate, double seconds,
                                    std::uint32_t seed = 7u)
{
    const auto frames = static_cast<std::size_t> (rate * seconds);
    left.assign (frames, 0.0f);
    right.assign (frames, 0.0f);
    Noise noise (seed);
    const auto segment = static_cast<std::size_t> (0.25 * rate);
    float previousNoise = 0.0f;

    for (std::size_t start = 0, index = 0; start < frames; start += segment, ++index)
    {
        const float level = std::pow (10.0f, (-50.0f + 50.0f * (0.5f + 0.5f * noise.next())) / 20.0f);
        const int kind = static_cast<int> ((index * 7 + seed) % 4);
        const double pitch = 100.0 + 150.0 * (0.5 + 0.5 * noise.next());

        for (std::size_t n = start; n < std::min (frames, start + segment); ++n)
        {
            const double t = static_cast<double> (n) / rate;
            float x = 0.0f;
            switch (kind)
            {
                case 0:  // voiced: a few harmonics
                    for (int h = 1; h <= 8; ++h)
                        x += static_cast<float> (std::sin (2.0 * M_PI * pitch * h * t) / h);
                    x *= 0.4f;
                    break;
                case 1:  // sibilant: differentiated noise
                {
                    const float w = noise.next();
                    x = 0.7f * (w - previousNoise);
                    previousNoise = w;
                    break;
                }
                case 2:  // a sweep across the band
                {
                    const double local = static_cast<double> (n - start) / rate;
                    x = static_cast<float> (std::sin (2.0 * M_PI * (2000.0 + 20000.0 * local) * local));
                    break;
                }
                default:  // near silence
                    x = 1.0e-4f * noise.next();
                    break;
            }
            left[n] = level * x;
            right[n] = level * (0.8f * x + 0.05f * noise.next());
        }
    }
}
} // namespace vykreference

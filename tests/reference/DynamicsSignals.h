#pragma once

// Varied test material for the dynamics family: speech-like stretches, drums, plucks,
// impulses, tones, silence and full-scale bursts, so that detectors, gates and limiters
// cross their thresholds in both directions; and parameter automation that holds, steps,
// ramps, and strays outside the ranges.

#include "TestSignals.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace vykreference
{
enum class Material
{
    speech,
    drums,
    plucks,
    impulses,
    tones,
    silence,
    fullScaleBursts
};

/** One second of one kind of material, appended to left and right. */
inline void appendMaterial (Material kind, double rate, std::vector<float>& left, std::vector<float>& right, std::uint32_t seed)
{
    const auto frames = static_cast<std::size_t> (rate);
    Noise noise (seed);
    const std::size_t start = left.size();
    left.resize (start + frames, 0.0f);
    right.resize (start + frames, 0.0f);

    if (kind == Material::speech)
    {
        std::vector<float> l, r;
        makeSpeechLikeMaterial (l, r, rate, 1.0, seed);
        std::copy (l.begin(), l.end(), left.begin() + static_cast<std::ptrdiff_t> (start));
        std::copy (r.begin(), r.end(), right.begin() + static_cast<std::ptrdiff_t> (start));
        return;
    }

    for (std::size_t n = 0; n < frames; ++n)
    {
        const double t = static_cast<double> (n) / rate;
        float l = 0.0f, r = 0.0f;
        switch (kind)
        {
            case Material::drums:
            {
                // A kick every 250 ms (a falling sine) and a noisy snare between them.
                const double beat = std::fmod (t, 0.25);
                const double kick = std::exp (-beat / 0.06) * std::sin (2.0 * M_PI * (50.0 + 80.0 * std::exp (-beat / 0.02)) * beat);
                const double snareTime = std::fmod (t + 0.125, 0.25);
                const double snare = std::exp (-snareTime / 0.04) * noise.next();
                l = static_cast<float> (0.9 * kick + 0.5 * snare);
                r = static_cast<float> (0.9 * kick + 0.4 * snare);
                break;
            }
            case Material::plucks:
            {
                const double onset = std::fmod (t, 0.3);
                const double pitch = 110.0 * std::pow (2.0, static_cast<double> (static_cast<int> (t / 0.3) % 7) / 5.0);
                double x = 0.0;
                for (int h = 1; h <= 6; ++h)
                    x += std::exp (-onset * (4.0 + 3.0 * h)) * std::sin (2.0 * M_PI * pitch * h * onset) / h;
                l = static_cast<float> (0.7 * x);
                r = static_cast<float> (0.6 * x);
                break;
            }
            case Material::impulses:
                if (n % 4410 == 0)
                    l = r = 1.0f;
                else if (n % 4410 == 2205)
                    l = -0.8f;
                break;
            case Material::tones:
                l = static_cast<float> (0.5 * std::sin (2.0 * M_PI * 1000.0 * t) + 0.3 * std::sin (2.0 * M_PI * 120.0 * t));
                r = static_cast<float> (0.4 * std::sin (2.0 * M_PI * 6000.0 * t + 0.3));
                break;
            case Material::fullScaleBursts:
                // 50 ms of a full-scale square, then 50 ms of near silence.
                if (std::fmod (t, 0.1) < 0.05)
                {
                    l = std::fmod (t, 0.002) < 0.001 ? 1.0f : -1.0f;
                    r = -l;
                }
                else
                {
                    l = 1.0e-5f * noise.next();
                }
                break;
            case Material::speech:
            case Material::silence:
                break;
        }
        left[start + n] = l;
        right[start + n] = r;
    }
}

/** Seconds of every kind in turn, one second each, starting with speech. */
inline void makeVariedMaterial (double rate, double seconds, std::vector<float>& left, std::vector<float>& right, std::uint32_t seed = 3u)
{
    left.clear();
    right.clear();
    const Material order[] = { Material::speech, Material::drums, Material::plucks, Material::impulses,
                               Material::fullScaleBursts, Material::tones, Material::silence };
    for (int second = 0; second < static_cast<int> (seconds); ++second)
        appendMaterial (order[second % 7], rate, left, right, seed + static_cast<std::uint32_t> (second));
}

/** Parameter values for frame n of a product with the given ranges: 200 ms stretches that
    hold a random setting, step to another or ramp between two, now and then a value
    outside the range or NaN (which the engine reads as the default). */
class Automation
{
public:
    Automation (const float* minimum, const float* maximum, int count, double rate, std::uint32_t seed = 99u)
        : lo (minimum, minimum + count), hi (maximum, maximum + count), stretch (static_cast<std::size_t> (0.2 * rate)), noise (seed)
    {
        from.resize (lo.size());
        to.resize (lo.size());
        pick (to);
    }

    /** The values of the next frame, 32 floats. */
    const float* next()
    {
        if (frame % stretch == 0)
        {
            from = to;
            pick (to);
            mode = static_cast<int> ((frame / stretch) % 4);
        }
        const float fraction = static_cast<float> (frame % stretch) / static_cast<float> (stretch);
        for (std::size_t i = 0; i < lo.size(); ++i)
        {
            switch (mode)
            {
                case 0: values[i] = from[i]; break;                                  // hold
                case 1: values[i] = fraction < 0.5f ? from[i] : to[i]; break;        // step
                case 2: values[i] = from[i] + (to[i] - from[i]) * fraction; break;   // ramp
                default: values[i] = from[i]; break;
            }
        }
        if (mode == 3 && frame % stretch == stretch / 2 && ! lo.empty())
        {
            // A stray value for one frame: outside the range, or not a number.
            const std::size_t i = (frame / stretch) % lo.size();
            values[i] = (frame / stretch) % 3 == 0 ? std::numeric_limits<float>::quiet_NaN()
                                                   : hi[i] + (hi[i] - lo[i]) * 3.0f;
        }
        ++frame;
        return values;
    }

private:
    void pick (std::vector<float>& v)
    {
        for (std::size_t i = 0; i < lo.size(); ++i)
            v[i] = lo[i] + (hi[i] - lo[i]) * (0.5f + 0.5f * noise.next());
    }

    std::vector<float> lo, hi, from, to;
    std::size_t stretch;
    Noise noise;
    std::size_t frame = 0;
    int mode = 0;
    float values[32] {};
};
} // namespace vykreference

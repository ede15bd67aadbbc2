#pragma once

// Small helpers of the colour family's tests: a product's default values, running an engine
// over a signal, and measuring what comes out.

#include "catalog/Catalog.h"
#include "engines/colour/ColourEngine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace colourtest
{
constexpr std::array<int, 16> products { 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 49, 50, 51, 52, 53, 54 };

/** The 32 values a fresh instance hands the engine: each default, zeros beyond. */
inline std::array<float, 32> defaultsOf (int id)
{
    std::array<float, 32> v {};
    const auto d = vyksuite::colourCatalog (id);
    for (int i = 0; i < d.parameterCount; ++i)
        v[static_cast<std::size_t> (i)] = d.parameters[i].defaultValue;
    return v;
}

/** The index of a parameter by its id. */
inline int indexOf (int id, const char* parameter)
{
    const auto d = vyksuite::colourCatalog (id);
    for (int i = 0; i < d.parameterCount; ++i)
        if (std::string (d.parameters[i].id) == parameter)
            return i;
    return -1;
}

struct Stereo
{
    std::vector<float> left, right;
};

/** Runs an engine over a stereo signal, frame by frame, with fixed values. */
template <typename Engine>
Stereo run (Engine& engine, const std::vector<float>& left, const std::vector<float>& right, const float* values)
{
    Stereo out { left, right };
    for (std::size_t n = 0; n < left.size(); ++n)
        engine.process (&out.left[n], &out.right[n], values);
    return out;
}

inline std::vector<float> sine (double frequency, double rate, std::size_t frames, float amplitude = 0.5f)
{
    std::vector<float> x (frames);
    for (std::size_t n = 0; n < frames; ++n)
        x[n] = amplitude * static_cast<float> (std::sin (2.0 * M_PI * frequency * static_cast<double> (n) / rate));
    return x;
}

inline double rms (const std::vector<float>& x, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (std::size_t n = from; n < to; ++n)
        sum += static_cast<double> (x[n]) * x[n];
    return std::sqrt (sum / static_cast<double> (to - from));
}

inline double peak (const std::vector<float>& x, std::size_t from, std::size_t to)
{
    double p = 0.0;
    for (std::size_t n = from; n < to; ++n)
        p = std::max (p, static_cast<double> (std::abs (x[n])));
    return p;
}

/** The fundamental of a stretch of a periodic signal by autocorrelation with parabolic
    refinement, searched between 60 Hz and 1.5 kHz. */
inline double fundamental (const std::vector<float>& x, std::size_t from, std::size_t length, double rate)
{
    const auto lowest = static_cast<std::size_t> (rate / 1500.0);
    const auto highest = static_cast<std::size_t> (rate / 60.0);
    std::vector<double> c (highest + 2, 0.0);
    for (std::size_t lag = lowest - 1; lag <= highest + 1; ++lag)
    {
        double s = 0.0, e0 = 0.0, e1 = 0.0;
        for (std::size_t n = from; n < from + length; ++n)
        {
            s += static_cast<double> (x[n]) * x[n + lag];
            e0 += static_cast<double> (x[n]) * x[n];
            e1 += static_cast<double> (x[n + lag]) * x[n + lag];
        }
        c[lag] = s / std::sqrt (e0 * e1 + 1e-30);
    }
    // The first lag whose correlation comes within 2 % of the best: the period, not a multiple.
    double best = 0.0;
    for (std::size_t lag = lowest; lag <= highest; ++lag)
        best = std::max (best, c[lag]);
    for (std::size_t lag = lowest; lag <= highest; ++lag)
    {
        if (c[lag] >= 0.98 * best && c[lag] >= c[lag - 1] && c[lag] >= c[lag + 1])
        {
            const double d = 0.5 * (c[lag - 1] - c[lag + 1]) / (c[lag - 1] - 2.0 * c[lag] + c[lag + 1]);
            return rate / (static_cast<double> (lag) + d);
        }
    }
    return 0.0;
}

inline double cents (double f, double reference)
{
    return 1200.0 * std::log2 (f / reference);
}
} // namespace colourtest

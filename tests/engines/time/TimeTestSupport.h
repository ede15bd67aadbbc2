#pragma once

// Small helpers for the time engine's tests: a product's default values with some changed,
// and a run of the engine over a stereo input.

#include "engines/time/TimeEngine.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace vyktimetest
{
/** The product's defaults, with the named parameters set to the given values. */
inline std::vector<float> valuesFor (int id, std::initializer_list<std::pair<const char*, float>> changes = {})
{
    const auto d = vyksuite::timeCatalog (id);
    std::vector<float> values (32, 0.0f);
    for (int i = 0; i < d.parameterCount; ++i)
        values[static_cast<std::size_t> (i)] = d.parameters[i].defaultValue;
    for (const auto& [name, value] : changes)
        for (int i = 0; i < d.parameterCount; ++i)
            if (std::string (d.parameters[i].id) == name)
                values[static_cast<std::size_t> (i)] = value;
    return values;
}

struct Stereo
{
    std::vector<float> left, right;
};

/** frames of input (silence where the input is shorter) through a fresh engine. */
inline Stereo run (int id, double rate, const std::vector<float>& values, const Stereo& input, std::size_t frames)
{
    vyksuite::TimeEngine engine (id);
    engine.prepare (rate);
    Stereo out { std::vector<float> (frames), std::vector<float> (frames) };
    for (std::size_t n = 0; n < frames; ++n)
    {
        float l = n < input.left.size() ? input.left[n] : 0.0f;
        float r = n < input.right.size() ? input.right[n] : 0.0f;
        engine.process (&l, &r, values.data());
        out.left[n] = l;
        out.right[n] = r;
    }
    return out;
}

/** Where the energy of x lies between first and last: the magnitude-weighted centre. */
inline double centreOf (const std::vector<float>& x, std::size_t first, std::size_t last)
{
    double weighted = 0.0, total = 0.0;
    for (std::size_t n = first; n < last && n < x.size(); ++n)
    {
        weighted += static_cast<double> (n) * std::abs (x[n]);
        total += std::abs (x[n]);
    }
    return total > 0.0 ? weighted / total : -1.0;
}

/** The amplitude of the component of x at frequency f (Goertzel). */
inline double amplitudeAt (const std::vector<float>& x, std::size_t first, double f, double rate)
{
    const double w = 2.0 * M_PI * f / rate;
    double re = 0.0, im = 0.0;
    for (std::size_t n = first; n < x.size(); ++n)
    {
        re += x[n] * std::cos (w * static_cast<double> (n));
        im += x[n] * std::sin (w * static_cast<double> (n));
    }
    return 2.0 * std::sqrt (re * re + im * im) / static_cast<double> (x.size() - first);
}
} // namespace vyktimetest

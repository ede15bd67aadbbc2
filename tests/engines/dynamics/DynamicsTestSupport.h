#pragma once

// Small helpers shared by the dynamics family's engine tests.

#include "catalog/Catalog.h"
#include "engines/dynamics/DynamicsEngine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace dynamicstest
{
using Values = std::array<float, 32>;

/** The catalog defaults of a product, in catalog order. */
inline Values defaultsOf (int id)
{
    const auto d = vyksuite::dynamicsCatalog (id);
    Values v {};
    for (int i = 0; i < d.parameterCount; ++i)
        v[static_cast<std::size_t> (i)] = d.parameters[i].defaultValue;
    return v;
}

/** The defaults with some values replaced: { index, value } pairs. */
inline Values withValues (int id, std::initializer_list<std::pair<int, float>> changes)
{
    auto v = defaultsOf (id);
    for (const auto& [index, value] : changes)
        v[static_cast<std::size_t> (index)] = value;
    return v;
}

/** A stereo signal processed in place, frame by frame, with one set of values. */
struct Stereo
{
    std::vector<float> left, right;

    Stereo() = default;
    Stereo (std::size_t frames) : left (frames, 0.0f), right (frames, 0.0f) {}
    std::size_t size() const { return left.size(); }
};

template <typename Engine>
void processAll (Engine& engine, Stereo& signal, const Values& values)
{
    for (std::size_t n = 0; n < signal.size(); ++n)
        engine.process (&signal.left[n], &signal.right[n], values.data());
}

/** A sine of the given peak amplitude on both channels. */
inline Stereo sine (double frequency, float amplitude, double rate, double seconds)
{
    Stereo s (static_cast<std::size_t> (rate * seconds));
    for (std::size_t n = 0; n < s.size(); ++n)
        s.left[n] = s.right[n] = amplitude * static_cast<float> (std::sin (2.0 * M_PI * frequency * static_cast<double> (n) / rate));
    return s;
}

/** Peak magnitude of the left channel over [from, to). */
inline float peakOf (const std::vector<float>& x, std::size_t from, std::size_t to)
{
    float m = 0.0f;
    for (std::size_t n = from; n < to && n < x.size(); ++n)
        m = std::max (m, std::abs (x[n]));
    return m;
}
} // namespace dynamicstest

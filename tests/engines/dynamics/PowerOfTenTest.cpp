// Powers of ten for the compressors' gains: the library's bits for every float tried (one bit
// pattern in 509 over the whole line, and the edges of the range), one at a time and in runs
// of every length in place, in the wide and the baseline form.
#include "engines/WideVectors.h"
#include "engines/dynamics/PowerOfTen.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
std::vector<float> arguments()
{
    std::vector<float> y;
    for (std::uint64_t bits = 0; bits <= 0xffffffffu; bits += 509)
        y.push_back (std::bit_cast<float> (static_cast<std::uint32_t> (bits)));
    const float inf = std::numeric_limits<float>::infinity();
    for (const float v : { 0.0f, -0.0f, -37.0f, 38.0f, std::nextafter (-37.0f, -inf), std::nextafter (38.0f, inf), -45.0f, -46.0f,
                           39.0f, 1.0e-45f, -1.0e-45f, -0.05f * 72.0f, -0.05f * 24.0f, inf, -inf, std::nanf ("") })
        y.push_back (v);
    return y;
}

/** The distance between two floats in units in the last place; 0 for equal bits. */
std::int64_t unitsApart (float a, float b)
{
    if (std::bit_cast<std::uint32_t> (a) == std::bit_cast<std::uint32_t> (b))
        return 0;
    if (std::isnan (a) || std::isnan (b))
        return std::numeric_limits<std::int64_t>::max();
    return std::abs (static_cast<std::int64_t> (std::bit_cast<std::int32_t> (a)) - std::bit_cast<std::int32_t> (b));
}

// glibc's powf is the reference the engines' float arithmetic was written for; elsewhere the
// library's own rounding of the half-way cases may differ from the correctly rounded value
// by one unit.
#if defined(__GLIBC__)
constexpr std::int64_t allowedUnits = 0;
#else
constexpr std::int64_t allowedUnits = 1;
#endif
} // namespace

TEST (PowerOfTen, GivesTheLibraryBitsOneAtATimeAndInRuns)
{
    const std::vector<float> y = arguments();
    std::vector<float> expected (y.size());
    for (std::size_t i = 0; i < y.size(); ++i)
        expected[i] = std::pow (10.0f, y[i]);

    std::int64_t worst = 0;
    for (std::size_t i = 0; i < y.size(); ++i)
    {
        const std::int64_t apart = unitsApart (vyksuite::powerOfTen (y[i]), expected[i]);
        if (apart > worst)
        {
            worst = apart;
            ADD_FAILURE() << "10^" << y[i] << ": " << vyksuite::powerOfTen (y[i]) << " against " << expected[i];
        }
    }
    EXPECT_LE (worst, allowedUnits);

    for (const bool wide : { true, false })
    {
        vyksuite::allowWideVectors (wide);
        std::vector<float> runs = y;
        // Runs of every length from 1 to 300 in turn, computed in place.
        for (std::size_t start = 0, length = 1; start < runs.size(); start += length, length = length % 300 + 1)
        {
            const std::size_t n = std::min (length, runs.size() - start);
            vyksuite::powersOfTen (runs.data() + start, runs.data() + start, static_cast<int> (n));
        }
        std::size_t differing = 0;
        for (std::size_t i = 0; i < y.size(); ++i)
            if (std::bit_cast<std::uint32_t> (runs[i]) != std::bit_cast<std::uint32_t> (vyksuite::powerOfTen (y[i])))
                ++differing;
        EXPECT_EQ (differing, 0u) << (wide ? "wide" : "baseline");
    }
    vyksuite::allowWideVectors (true);
}

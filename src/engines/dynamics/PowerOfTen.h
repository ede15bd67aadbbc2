#pragma once

// 10^y for a float y, rounded to float, with the bits of the library's powf (10, y): the
// gains of the compressors, one per frame, where the library call is the costliest step left
// and the gains of a run of frames wait on nothing. 10^y is worked out in double (2^t with
// t = y log2 10, a polynomial of degree ten in the fraction of t), within 3e-13 of its value,
// far below a float's last place; rounded to float, that is the correctly rounded result
// wherever 10^y does not lie close to a half-way point between two floats. glibc's powf is
// correctly rounded there too, but not always right next to such a point; so where the value
// lies within 1/128 of a unit in the last place of one, or y is out of the normal range, the
// library decides. Compared once for every one of the 2^32 floats, the two gave the same bits
// throughout (0.2 % of them left to the library); a test compares one in 509.

#include "../Lanes.h"

#include <bit>
#include <cmath>
#include <cstdint>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace vyksuite
{
namespace poweroften
{
constexpr double log2Of10 = 3.3219280948873622;
constexpr double roundingShift = 6755399441055744.0;  // 1.5 x 2^52

// (ln 2)^n / n! for n = 0 to 10.
constexpr double c0 = 1.0;
constexpr double c1 = 0.69314718055994529;
constexpr double c2 = 0.24022650695910072;
constexpr double c3 = 0.055504108664821583;
constexpr double c4 = 0.0096181291076284769;
constexpr double c5 = 0.0013333558146428443;
constexpr double c6 = 0.00015403530393381609;
constexpr double c7 = 1.5252733804059841e-05;
constexpr double c8 = 1.321548679014431e-06;
constexpr double c9 = 1.01780860092397e-07;
constexpr double c10 = 7.0549116208011234e-09;

/** The normal range of the result: 10^-37 and 10^38 lie inside it. */
constexpr float lowest = -37.0f, highest = 38.0f;

/** A double's 29 bits below a float's last place: the half-way point, and the distance from
    it within which the library decides (1/128 of a unit in the last place). */
constexpr std::int64_t belowFloat = (std::int64_t { 1 } << 29) - 1;
constexpr std::int64_t halfWay = std::int64_t { 1 } << 28;
constexpr std::int64_t undecidedReach = std::int64_t { 1 } << 22;

/** 10^y in double for each lane of a vector V of doubles with integer lanes I, for |y| up
    to 38: the same operations on every lane whatever the width, so every width gives the same
    bits. */
template <typename V, typename I>
inline __attribute__ ((always_inline)) V tenToTheLanes (V y) noexcept
{
    constexpr int lanes = sizeof (V) / sizeof (double);
    const auto all = [] (double v)
    {
        V broadcast;
        for (int k = 0; k < lanes; ++k)
            broadcast[k] = v;
        return broadcast;
    };

    // t = k + f with k an integer and |f| <= 1/2: 10^y = 2^k 2^f.
    const V t = y * all (log2Of10);
    const V shifted = t + all (roundingShift);
    const V k = shifted - all (roundingShift);
    const V f = t - k;
    const I scaleBits = (std::bit_cast<I> (shifted) - std::bit_cast<I> (all (roundingShift)) + 1023) << 52;

    // The polynomial in f by Estrin's scheme: pairs of terms, then pairs of pairs, so that
    // few operations wait on one another.
    const V f2 = f * f;
    const V f4 = f2 * f2;
    const V f8 = f4 * f4;
    const V p01 = all (c0) + all (c1) * f, p23 = all (c2) + all (c3) * f;
    const V p45 = all (c4) + all (c5) * f, p67 = all (c6) + all (c7) * f;
    const V p89 = all (c8) + all (c9) * f;
    const V p0123 = p01 + f2 * p23, p4567 = p45 + f2 * p67, p8910 = p89 + f2 * all (c10);
    const V p = (p0123 + f4 * p4567) + f8 * p8910;
    return p * std::bit_cast<V> (scaleBits);
}

/** Whether a double lies too close to a half-way point between floats to round it here: its
    bits below the float, moved down by the start of the undecided stretch around the half-way
    point (wrapping within those bits), lie below the stretch's width. */
inline bool undecided (std::int64_t bits) noexcept
{
    return ((bits + (undecidedReach - halfWay)) & belowFloat) < 2 * undecidedReach;
}
} // namespace poweroften

/** powf (10, y), with the library's bits. */
inline float powerOfTen (float y) noexcept
{
    using namespace poweroften;
    if (! (y >= lowest && y <= highest))
        return std::pow (10.0f, y);
    const double r = tenToTheLanes<Double2, Int2> (both (static_cast<double> (y)))[0];
    return poweroften::undecided (std::bit_cast<std::int64_t> (r)) ? std::pow (10.0f, y) : static_cast<float> (r);
}

/** powerOfTen of a run of values, four at a time: the same bits as one at a time. The output
    may be the input. Compiled for AVX2 and for the baseline (WideVectors.h). */
void powersOfTen (const float* y, float* out, int length) noexcept;
} // namespace vyksuite
#pragma GCC diagnostic pop

#pragma once

// tanh of two doubles at once, for the products that evaluate it on both channels alike:
// the variable-mu stage (4 per frame), the crusher and the feedback compressor's iron; and of
// four, for the iron over a run of frames, with the same bits lane by lane. It takes
// (e^2x - 1) / (e^2x + 1) with e^2x from a table of 2^(j/64) and a short polynomial, in
// plain vector arithmetic (SSE2 on x86-64), and stays within 1e-15 of std::tanh.

#include "../Lanes.h"

#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Four doubles are one register in the AVX2 form and two in the baseline; everything here is
// inlined always, so they never cross a call.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace vyksuite
{
namespace pairedtanh
{
/** 2^(j/64) for j = 0 to 63. */
struct PowersOfTwo
{
    double values[64];

    PowersOfTwo()
    {
        for (int j = 0; j < 64; ++j)
            values[j] = std::exp2 (j / 64.0);
    }
};

inline const PowersOfTwo powersOfTwo;

constexpr double sixtyFourOverLn2 = 92.33248261689366;
constexpr double ln2OverSixtyFourHigh = 0.01083042469326756;     // ln 2 / 64: its leading 32 bits,
constexpr double ln2OverSixtyFourLow = 2.9815858269852933e-12;   // so that n times it is exact, and the rest
constexpr double roundingShift = 6755399441055744.0;             // 1.5 x 2^52
} // namespace pairedtanh

namespace pairedtanh
{
/** tanh of each lane of a vector of doubles V with integer lanes I: the same operations on
    every lane whatever the width, so every width gives the same bits. */
template <typename V, typename I>
inline __attribute__ ((always_inline)) V tanhOfLanes (V x) noexcept
{
    constexpr int lanes = sizeof (V) / sizeof (double);
    const auto all = [] (double v)
    {
        V broadcast;
        for (int k = 0; k < lanes; ++k)
            broadcast[k] = v;
        return broadcast;
    };

    V y = x + x;
#if defined(__SSE2__)
    if constexpr (lanes == 2)
        y = _mm_max_pd (all (-40.0), _mm_min_pd (all (40.0), y));  // a NaN passes on
    else
#endif
    {
        y = y > all (40.0) ? all (40.0) : y;  // a NaN passes on
        y = y < all (-40.0) ? all (-40.0) : y;
    }

    // y = (64 m + j) ln2/64 + r with |r| <= ln2/128: e^y = 2^m 2^(j/64) e^r.
    const V shifted = y * all (sixtyFourOverLn2) + all (roundingShift);
    const V n = shifted - all (roundingShift);
    const I index = std::bit_cast<I> (shifted) - std::bit_cast<I> (all (roundingShift));
    const V r = (y - n * all (ln2OverSixtyFourHigh)) - n * all (ln2OverSixtyFourLow);

    // e^r - 1 to the fifth power of r: the next term is below 4e-17 of it.
    const V r2 = r * r;
    const V p = r + r2 * (all (0.5) + r * all (1.0 / 6.0)) + (r2 * r2) * (all (1.0 / 24.0) + r * all (1.0 / 120.0));

    const I j = index & 63;
    const I m = index >> 6;
    V table;
    for (int k = 0; k < lanes; ++k)
        table[k] = powersOfTwo.values[j[k]];
    const I scaleBits = (m + 1023) << 52;
    const V e2x = std::bit_cast<V> (scaleBits) * (table + table * p);

    return (e2x - all (1.0)) / (e2x + all (1.0));
}
} // namespace pairedtanh

/** tanh of each lane. Beyond |x| = 20 tanh is 1 in double; the argument is held there. */
inline Double2 pairedTanh (Double2 x) noexcept
{
    return pairedtanh::tanhOfLanes<Double2, Int2> (x);
}

/** pairedTanh four lanes wide, for runs of frames: lane by lane the same bits. Inlined
    always, so that a caller compiled for AVX2 runs it in one register. */
inline __attribute__ ((always_inline)) Double4 quadTanh (Double4 x) noexcept
{
    return pairedtanh::tanhOfLanes<Double4, Int4x64> (x);
}
} // namespace vyksuite
#pragma GCC diagnostic pop

#pragma once

// tanh of two doubles at once, for the products that evaluate it on both channels alike:
// the variable-mu stage (4 per frame), the crusher and the feedback compressor's iron. It takes
// (e^2x - 1) / (e^2x + 1) with e^2x from a table of 2^(j/64) and a short polynomial, in
// plain vector arithmetic (SSE2 on x86-64), and stays within 1e-15 of std::tanh.

#include "../Lanes.h"

#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

/** tanh of each lane. Beyond |x| = 20 tanh is 1 in double; the argument is held there. */
inline Double2 pairedTanh (Double2 x) noexcept
{
    using namespace pairedtanh;

    Double2 y = x + x;
#if defined(__SSE2__)
    y = _mm_max_pd (both (-40.0), _mm_min_pd (both (40.0), y));  // a NaN passes on
#else
    y = y > both (40.0) ? both (40.0) : y;
    y = y < both (-40.0) ? both (-40.0) : y;
#endif

    // y = (64 m + j) ln2/64 + r with |r| <= ln2/128: e^y = 2^m 2^(j/64) e^r.
    const Double2 shifted = y * both (sixtyFourOverLn2) + both (roundingShift);
    const Double2 n = shifted - both (roundingShift);
    const Int2 index = std::bit_cast<Int2> (shifted) - std::bit_cast<Int2> (both (roundingShift));
    const Double2 r = (y - n * both (ln2OverSixtyFourHigh)) - n * both (ln2OverSixtyFourLow);

    // e^r - 1 to the fifth power of r: the next term is below 4e-17 of it.
    const Double2 r2 = r * r;
    const Double2 p = r + r2 * (both (0.5) + r * both (1.0 / 6.0)) + (r2 * r2) * (both (1.0 / 24.0) + r * both (1.0 / 120.0));

    const Int2 j = index & 63;
    const Int2 m = index >> 6;
    const Double2 table { powersOfTwo.values[j[0]], powersOfTwo.values[j[1]] };
    const Int2 scaleBits = (m + 1023) << 52;
    const Double2 e2x = std::bit_cast<Double2> (scaleBits) * (table + table * p);

    return (e2x - both (1.0)) / (e2x + both (1.0));
}
} // namespace vyksuite

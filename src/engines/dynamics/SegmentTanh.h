#pragma once

// tanh, and tanh of tanh, of two doubles at once with a short wait for the result, for the
// ladder, whose every tanh waits for the one before. The range 0..20 is cut into segments
// of 1/16 centred on multiples of 1/16, each with a polynomial of degree 7 interpolating the
// function at its Chebyshev points (made once, in long double, when the library loads).
// The segment comes from the argument's bits, the polynomial is a sum of independent
// products, and the sign is put back: no exponential and no division.
// Within 3e-16 of tanh and 4e-15 of tanh (tanh x) over the whole line; both are 0 at 0,
// odd, 1 (or tanh 1) beyond 20, and NaN for NaN.

#include "../Lanes.h"

#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vyksuite
{
namespace segmenttanh
{
constexpr int segmentsPerUnit = 16;
constexpr int lastSegment = 20 * segmentsPerUnit;  ///< centred on 20, where tanh is 1 in double
constexpr int coefficientCount = 8;

/** The polynomials of one function: coefficients[n][k] multiplies t^k, with
    t = 16 |x| - n in -0.5..0.5 on segment n. */
struct Segments
{
    alignas (64) double coefficients[lastSegment + 1][coefficientCount];
};

/** The segments of tanh x (which = 0) or tanh (tanh x) (which = 1). */
Segments makeSegments (int which);

inline const Segments tanhSegments = makeSegments (0);
inline const Segments tanhOfTanhSegments = makeSegments (1);

constexpr double roundingShift = 6755399441055744.0;  // 1.5 x 2^52
} // namespace segmenttanh

/** The function of the given segments at each lane's x, given as 16 x: a chain of these
    keeps its values sixteenfold (an exact scaling), which saves a multiplication per link. */
inline __attribute__ ((always_inline)) Double2 segmentTanhOfSixteenfold (Double2 sixteenX, const segmenttanh::Segments& segments) noexcept
{
    using namespace segmenttanh;
    static_assert (segmentsPerUnit == 16);

    const Double2 signBit = std::bit_cast<Double2> (UInt2 { 0x8000000000000000u, 0x8000000000000000u });
#if defined(__SSE2__)
    const Double2 u = _mm_andnot_pd (signBit, sixteenX);
#else
    const Double2 u = std::bit_cast<Double2> (std::bit_cast<UInt2> (sixteenX) & ~std::bit_cast<UInt2> (signBit));
#endif

    // The segment from a value held to the last one (a NaN becomes the last segment, so
    // the table is never read outside); the polynomial's variable from one that keeps a NaN.
#if defined(__SSE2__)
    const Double2 forIndex = _mm_min_pd (u, both (lastSegment));
    const Double2 forValue = _mm_min_pd (both (lastSegment), u);
#else
    const Double2 forIndex = u < both (lastSegment) ? u : both (lastSegment);
    const Double2 forValue = u > both (lastSegment) ? both (lastSegment) : u;
#endif
    // 1.5 x 2^52 + n: the low 32 bits hold n.
    const Double2 shifted = forIndex + both (roundingShift);
    const Double2 n = shifted - both (roundingShift);
    const Double2 t = forValue - n;
#if defined(__SSE2__)
    const __m128i bits = _mm_castpd_si128 (shifted);
    const int first = _mm_cvtsi128_si32 (bits);
    const int second = _mm_cvtsi128_si32 (_mm_unpackhi_epi64 (bits, bits));
#else
    const int first = static_cast<int> (std::bit_cast<Int2> (shifted)[0] & 0xffffffff);
    const int second = static_cast<int> (std::bit_cast<Int2> (shifted)[1] & 0xffffffff);
#endif

    // The powers of t are ready before the coefficients arrive from memory; then the terms
    // take one multiplication and three levels of additions.
    const Double2 t2 = t * t;
    const Double2 t3 = t2 * t;
    const Double2 t4 = t2 * t2;
    const Double2 t5 = t4 * t;
    const Double2 t6 = t4 * t2;
    const Double2 t7 = t4 * t3;

    const double* a = segments.coefficients[first];
    const double* b = segments.coefficients[second];
    auto c = [a, b] (int k) { return Double2 { a[k], b[k] }; };
    const Double2 value = ((c (0) + c (1) * t) + (c (2) * t2 + c (3) * t3)) + ((c (4) * t4 + c (5) * t5) + (c (6) * t6 + c (7) * t7));

    // Both functions are odd.
#if defined(__SSE2__)
    return _mm_xor_pd (value, _mm_and_pd (sixteenX, signBit));
#else
    return std::bit_cast<Double2> (std::bit_cast<UInt2> (value) ^ (std::bit_cast<UInt2> (sixteenX) & std::bit_cast<UInt2> (signBit)));
#endif
}

/** The function of the given segments at each lane. */
inline __attribute__ ((always_inline)) Double2 segmentTanh (Double2 x, const segmenttanh::Segments& segments) noexcept
{
    return segmentTanhOfSixteenfold (x * both (segmenttanh::segmentsPerUnit), segments);
}
} // namespace vyksuite

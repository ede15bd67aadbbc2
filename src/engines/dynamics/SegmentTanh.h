#pragma once

// tanh, and tanh of tanh, of two doubles at once with a short wait for the result, for the
// ladder, whose every tanh waits for the one before. The range 0..20 is cut into segments
// of 1/16 centred on multiples of 1/16. Each has a polynomial of degree 11 interpolating the
// function at its Chebyshev points over three segments' width, its own and half of each
// neighbour (made once, in long double, when the library loads), so that it also serves
// arguments up to one and a half segments from its centre.
// The plain form takes the nearest segment from the argument's bits, evaluates a sum of
// independent products, and puts the sign back: no exponential and no division.
// In a chain, finding the segment from the bits (a move to an integer register, an address,
// a load) takes as long again as the polynomial. The guessed form keeps, for each place in a
// chain, the segment of its last argument with the coefficients at hand, and evaluates that
// polynomial at once; only an argument that has moved further than its reach takes the
// segment from its bits. Its results can differ from the plain form's in the last bits,
// never by more than the accuracy below.
// Within 3e-16 of tanh and of tanh (tanh x) over the whole line, either form; both are 0 at
// 0, odd, 1 (or tanh 1) beyond 20, and NaN for NaN.

#include "../Lanes.h"

#include <bit>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vyksuite
{
namespace segmenttanh
{
constexpr int segmentsPerUnit = 16;
constexpr int lastSegment = 20 * segmentsPerUnit;  ///< centred on 20, where tanh is 1 in double
constexpr int coefficientCount = 12;
/** How far from its centre, in segments, a segment's polynomial holds its accuracy. */
constexpr double reach = 1.5;

/** The polynomials of one function: coefficients[n][k] multiplies t^k, with
    t = 16 |x| - n in -1.5..1.5 around segment n. */
struct Segments
{
    alignas (64) double coefficients[lastSegment + 1][coefficientCount];
};

/** The segments of tanh x (which = 0) or tanh (tanh x) (which = 1). */
Segments makeSegments (int which);

inline const Segments tanhSegments = makeSegments (0);
inline const Segments tanhOfTanhSegments = makeSegments (1);

constexpr double roundingShift = 6755399441055744.0;  // 1.5 x 2^52

/** The polynomial with coefficients c(k) at t: pairs of terms, then pairs of those, with
    t^2, t^4 and t^8 ready by the time each is needed. */
template <typename Coefficient>
inline __attribute__ ((always_inline)) Double2 polynomial (Coefficient c, Double2 t) noexcept
{
    static_assert (coefficientCount == 12);
    const Double2 t2 = t * t;
    const Double2 t4 = t2 * t2;
    const Double2 t8 = t4 * t4;
    const Double2 p01 = c (0) + c (1) * t;
    const Double2 p23 = c (2) + c (3) * t;
    const Double2 p45 = c (4) + c (5) * t;
    const Double2 p67 = c (6) + c (7) * t;
    const Double2 p89 = c (8) + c (9) * t;
    const Double2 pAB = c (10) + c (11) * t;
    return ((p01 + p23 * t2) + (p45 + p67 * t2) * t4) + (p89 + pAB * t2) * t8;
}

/** The sign bit alone, in both lanes. */
inline __attribute__ ((always_inline)) Double2 signBits() noexcept
{
    return std::bit_cast<Double2> (UInt2 { 0x8000000000000000u, 0x8000000000000000u });
}

/** |x|, lane by lane. */
inline __attribute__ ((always_inline)) Double2 magnitude (Double2 x) noexcept
{
#if defined(__SSE2__)
    return _mm_andnot_pd (signBits(), x);
#else
    return std::bit_cast<Double2> (std::bit_cast<UInt2> (x) & ~std::bit_cast<UInt2> (signBits()));
#endif
}

/** value negated where x is negative (the sign of x put in, for a value that is not). */
inline __attribute__ ((always_inline)) Double2 withSignOf (Double2 value, Double2 x) noexcept
{
#if defined(__SSE2__)
    return _mm_xor_pd (value, _mm_and_pd (x, signBits()));
#else
    return std::bit_cast<Double2> (std::bit_cast<UInt2> (value) ^ (std::bit_cast<UInt2> (x) & std::bit_cast<UInt2> (signBits())));
#endif
}

/** The lesser of |x| and the last segment's centre, keeping a NaN (as the polynomial's
    variable), and the same holding a NaN to the last segment (to find a segment by). */
inline __attribute__ ((always_inline)) void heldToTheEnd (Double2 u, Double2& forValue, Double2& forIndex) noexcept
{
#if defined(__SSE2__)
    forIndex = _mm_min_pd (u, both (lastSegment));
    forValue = _mm_min_pd (both (lastSegment), u);
#else
    forIndex = u < both (lastSegment) ? u : both (lastSegment);
    forValue = u > both (lastSegment) ? both (lastSegment) : u;
#endif
}

/** The nearest segment of each lane's value (held to the last one), as a number and as the
    rows of its coefficients. */
inline __attribute__ ((always_inline)) Double2 nearestSegment (Double2 forIndex, const Segments& segments, const double*& first, const double*& second) noexcept
{
    // 1.5 x 2^52 + n: the low 32 bits hold n.
    const Double2 shifted = forIndex + both (roundingShift);
#if defined(__SSE2__)
    const __m128i bits = _mm_castpd_si128 (shifted);
    first = segments.coefficients[_mm_cvtsi128_si32 (bits)];
    second = segments.coefficients[_mm_cvtsi128_si32 (_mm_unpackhi_epi64 (bits, bits))];
#else
    first = segments.coefficients[static_cast<int> (std::bit_cast<Int2> (shifted)[0] & 0xffffffff)];
    second = segments.coefficients[static_cast<int> (std::bit_cast<Int2> (shifted)[1] & 0xffffffff)];
#endif
    return shifted - both (roundingShift);
}

/** The function at each lane's 16 x from its nearest segment, which it also gives (as a
    number and as rows) to a caller that keeps it. */
inline __attribute__ ((always_inline)) Double2 fromNearestSegment (Double2 sixteenX, const Segments& segments, Double2& n, const double*& first,
                                                                  const double*& second) noexcept
{
    Double2 forValue, forIndex;
    heldToTheEnd (magnitude (sixteenX), forValue, forIndex);
    n = nearestSegment (forIndex, segments, first, second);
    const double* a = first;
    const double* b = second;
    return withSignOf (polynomial ([a, b] (int k) { return Double2 { a[k], b[k] }; }, forValue - n), sixteenX);
}
} // namespace segmenttanh

/** For one place in a chain of one of these functions: the segment its last argument fell
    in, in both lanes, with that segment's coefficients side by side. At first none, which
    no argument is near. */
struct SegmentGuess
{
    Double2 segment { std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity() };
    Double2 coefficients[segmenttanh::coefficientCount] {};
};

/** The function of the given segments at each lane's x, given as 16 x: a chain of these
    keeps its values sixteenfold (an exact scaling), which saves a multiplication per link. */
inline __attribute__ ((always_inline)) Double2 segmentTanhOfSixteenfold (Double2 sixteenX, const segmenttanh::Segments& segments) noexcept
{
    Double2 n;
    const double* a;
    const double* b;
    return segmenttanh::fromNearestSegment (sixteenX, segments, n, a, b);
}

/** segmentTanhOfSixteenfold for one place of a chain, which keeps its guess (of the same
    segments) from one call to the next. The guess has a sign: a negative segment's
    polynomial is the mirror image of the positive one's, so that the argument needs neither
    its magnitude taken nor its sign put back. */
inline __attribute__ ((always_inline)) Double2 segmentTanhOfSixteenfold (Double2 sixteenX, const segmenttanh::Segments& segments, SegmentGuess& guess) noexcept
{
    using namespace segmenttanh;
    const Double2 t = sixteenX - guess.segment;
    Double2 value = polynomial ([&guess] (int k) { return guess.coefficients[k]; }, t);
    // Worked out before the check rather than behind it: the check waits on the argument too.
#if defined(__SSE2__)
    asm ("" : "+x" (value));
#endif

    // Out of reach in either lane (or NaN): the plain form, and the nearest segment, with
    // the argument's sign, becomes the guess. Beyond the last segment's reach every
    // argument takes the plain form, which holds the value there.
    const Int2 outOfReach = ! (magnitude (t) <= both (reach));
    if (__builtin_expect (outOfReach[0] | outOfReach[1], 0))
    {
        Double2 n;
        const double* a;
        const double* b;
        value = fromNearestSegment (sixteenX, segments, n, a, b);

        // (-1)^(k+1) c(k) on a negative segment: odd powers keep their sign, even ones change it.
        guess.segment = withSignOf (n, sixteenX);
        for (int k = 0; k < coefficientCount; ++k)
        {
            const Double2 c { a[k], b[k] };
            guess.coefficients[k] = k % 2 == 0 ? withSignOf (c, sixteenX) : c;
        }
    }
    return value;
}

/** The function of the given segments at each lane. */
inline __attribute__ ((always_inline)) Double2 segmentTanh (Double2 x, const segmenttanh::Segments& segments) noexcept
{
    return segmentTanhOfSixteenfold (x * both (segmenttanh::segmentsPerUnit), segments);
}
} // namespace vyksuite

#pragma once

// Inline transcendental functions for what calls them on every sample: the instruments'
// voices and the time family's modulation. They agree with the standard library to about
// 1e-14 (relative for exp, exp2 and tan, absolute for tanh) and 1.3e-11 (absolute, sin and
// cos) over the arguments their callers produce, in plain IEEE arithmetic: a table-free
// range reduction and a polynomial, written out so that the compiler can overlap them and
// vectorise loops of them. NaN passes through. Each also takes two doubles at once
// (`Double2`), lane by lane the very operations of the scalar form, hence the same bits.

#include "Lanes.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace vyksuite::fastmath
{
inline constexpr double pi = 3.141592653589793;
inline constexpr double twoPi = 6.283185307179586;

namespace detail
{
/** The unsigned integers of the bits of a double or of both lanes. */
template <typename T>
using BitsOf = std::conditional_t<std::is_same_v<T, double>, std::uint64_t, UInt2>;

/** Adding and subtracting 1.5 * 2^52 rounds a double below 2^51 to the nearest integer. */
inline constexpr double roundingShifter = 6755399441055744.0;

/** 2^k for the integer k held in a value shifted by roundingShifter (k in -1022..1023):
    the mantissa difference is k, read from the bits rather than converted, so that even a
    NaN argument stays defined. */
template <typename T>
inline T powerOfTwo (T shifted) noexcept
{
    const auto bits = std::bit_cast<BitsOf<T>> (shifted);
    const auto shifter = std::bit_cast<std::uint64_t> (roundingShifter);
    const BitsOf<T> exponent = (bits - shifter + 1023u) << 52;
    return std::bit_cast<T> (exponent);
}

/** s with its sign flipped when the integer held in a value shifted by roundingShifter is
    odd (the lowest mantissa bit of the shifted value). */
template <typename T>
inline T signFlippedByParity (T s, T shifted) noexcept
{
    const auto parity = std::bit_cast<BitsOf<T>> (shifted);
    return std::bit_cast<T> (std::bit_cast<BitsOf<T>> (s) ^ (parity << 63));
}

/** The scalar form of the above with the integer step done in the vector register the
    double lives in: the same bits, without moving the value to an integer register and back
    in the middle of a chain of arithmetic. (Loops that should become vector code use the
    plain form, which the compiler can vectorise.) */
inline double signFlippedByParityInRegister (double s, double shifted) noexcept
{
#if defined(__SSE2__)
    const __m128d sign = _mm_castsi128_pd (_mm_slli_epi64 (_mm_castpd_si128 (_mm_set_sd (shifted)), 63));
    return _mm_cvtsd_f64 (_mm_xor_pd (_mm_set_sd (s), sign));
#else
    return signFlippedByParity (s, shifted);
#endif
}

/** e^r for |r| <= 0.35: Taylor polynomial to r^11 (error below 7e-15 relative), Estrin's
    scheme for a short dependency chain. */
template <typename T>
inline T expReduced (T r) noexcept
{
    const T r2 = r * r;
    const T r4 = r2 * r2;
    const T r8 = r4 * r4;
    const T a = 1.0 + r;
    const T b = 1.0 / 2.0 + r * (1.0 / 6.0);
    const T c = 1.0 / 24.0 + r * (1.0 / 120.0);
    const T d = 1.0 / 720.0 + r * (1.0 / 5040.0);
    const T e = 1.0 / 40320.0 + r * (1.0 / 362880.0);
    const T f = 1.0 / 3628800.0 + r * (1.0 / 39916800.0);
    return (a + r2 * b) + r4 * (c + r2 * d) + r8 * (e + r2 * f);
}

/** sin r / r as a polynomial in z = r^2, for |r| <= 1.35 (Taylor to r^17, error below
    2e-15 there), Estrin's scheme. */
template <typename T>
inline T sinOverArgument (T z) noexcept
{
    const T z2 = z * z;
    const T z4 = z2 * z2;
    const T a = 1.0 - z * (1.0 / 6.0);
    const T b = 1.0 / 120.0 - z * (1.0 / 5040.0);
    const T c = 1.0 / 362880.0 - z * (1.0 / 39916800.0);
    const T d = 1.0 / 6227020800.0 - z * (1.0 / 1307674368000.0);
    const double e = 1.0 / 355687428096000.0;
    return (a + z2 * b) + z4 * ((c + z2 * d) + z4 * e);
}

/** sin r for |r| <= pi / 2: the odd polynomial of degree 11 with the smallest largest
    error on that interval (1.3e-11, found by the Remez exchange), Estrin's scheme. */
template <typename T>
inline T sinOfReduced (T r) noexcept
{
    const T z = r * r;
    const T z2 = z * z;
    const T a = 0.9999999998898521 - 0.16666666541439107 * z;
    const T b = 0.008333329264454901 - 0.00019840702862379626 * z;
    const T c = 2.751885562965294e-06 - 2.379471341791655e-08 * z;
    return r * ((a + z2 * b) + (z2 * z2) * c);
}

/** cos r as a polynomial in z = r^2, for |r| <= 1.35 (Taylor to r^18, error below 2e-16
    there). */
template <typename T>
inline T cosOfSquare (T z) noexcept
{
    const T z2 = z * z;
    const T z4 = z2 * z2;
    const T a = 1.0 - z * (1.0 / 2.0);
    const T b = 1.0 / 24.0 - z * (1.0 / 720.0);
    const T c = 1.0 / 40320.0 - z * (1.0 / 3628800.0);
    const T d = 1.0 / 479001600.0 - z * (1.0 / 87178291200.0);
    const T e = 1.0 / 20922789888000.0 - z * (1.0 / 6402373705728000.0);
    return (a + z2 * b) + z4 * ((c + z2 * d) + z4 * e);
}
} // namespace detail

/** e^x for x in -708..709, without branches or limits, so that loops of it become vector
    code (their callers bring the arguments into range beforehand). */
template <typename T>
inline T fastExpInRangeOf (T x) noexcept
{
    constexpr double log2e = 1.4426950408889634;
    constexpr double ln2High = 6.93147180369123816490e-01;  // trailing zero bits: k * ln2High is exact
    constexpr double ln2Low = 1.90821492927058770002e-10;

    const T shifted = x * log2e + detail::roundingShifter;
    const T k = shifted - detail::roundingShifter;
    const T r = (x - k * ln2High) - k * ln2Low;
    return detail::expReduced (r) * detail::powerOfTwo (shifted);
}
inline double fastExpInRange (double x) noexcept { return fastExpInRangeOf (x); }
inline Double2 fastExpInRange (Double2 x) noexcept { return fastExpInRangeOf (x); }

/** e^x; below -708 (e^-708 is 3e-308) the result is e^-708, above 709 e^709. */
inline double fastExp (double x) noexcept
{
    return fastExpInRange (x < -708.0 ? -708.0 : (x > 709.0 ? 709.0 : x));
}

/** 2^x for x in -1022..1023, without branches or limits. */
template <typename T>
inline T fastExp2InRangeOf (T x) noexcept
{
    constexpr double ln2 = 0.6931471805599453;

    const T shifted = x + detail::roundingShifter;
    const T k = shifted - detail::roundingShifter;
    return detail::expReduced ((x - k) * ln2) * detail::powerOfTwo (shifted);
}
inline double fastExp2InRange (double x) noexcept { return fastExp2InRangeOf (x); }
inline Double2 fastExp2InRange (Double2 x) noexcept { return fastExp2InRangeOf (x); }

/** 2^x; the argument is limited to -1022..1023. */
inline double fastExp2 (double x) noexcept
{
    return fastExp2InRange (x < -1022.0 ? -1022.0 : (x > 1023.0 ? 1023.0 : x));
}

/** sin x for |x| up to a few thousand, within 1.3e-11 (plus about 1e-16 per multiple of pi
    in |x|). */
template <typename T, bool inRegister = false>
inline T fastSinOf (T x) noexcept
{
    constexpr double inversePi = 0.31830988618379067154;
    constexpr double piHigh = 3.14159265358979311600e+00;
    constexpr double piLow = 1.22464679914735317720e-16;

    const T shifted = x * inversePi + detail::roundingShifter;
    const T k = shifted - detail::roundingShifter;
    const T r = (x - k * piHigh) - k * piLow;
    const T s = detail::sinOfReduced (r);
    // sin (r + k pi) = (-1)^k sin r: the lowest mantissa bit of the shifted value is the
    // parity of k, and flips the sign bit.
    if constexpr (inRegister)
        return detail::signFlippedByParityInRegister (s, shifted);
    else
        return detail::signFlippedByParity (s, shifted);
}
inline double fastSin (double x) noexcept { return fastSinOf (x); }
inline Double2 fastSin (Double2 x) noexcept { return fastSinOf (x); }

/** fastSin, bit for bit, for a chain of sines each waiting for the last (a few cycles
    shorter per link); loops meant to become vector code use fastSin. */
inline double fastSinInChain (double x) noexcept { return fastSinOf<double, true> (x); }

/** The multiple of pi the last argument of a chain's sine was reduced by, with what the
    reduction and the sign need of it. At first none (NaN equals no multiple). */
struct SineGuess
{
    double k = std::numeric_limits<double>::quiet_NaN();
    double kPiHigh = 0.0, kPiLow = 0.0;
    double sign = 0.0;  ///< -0.0 for an odd k: its sign bit flips the result's
};

/** fastSinInChain, bit for bit, for one place of a chain whose argument mostly moves less
    than pi from one call to the next: the reduction takes the multiple of pi of the call
    before, worked out long before the argument is known, and only checks it beside the
    sine; an argument that has moved to another multiple takes the plain reduction. */
inline double fastSinInChain (double x, SineGuess& guess) noexcept
{
    constexpr double inversePi = 0.31830988618379067154;
    constexpr double piHigh = 3.14159265358979311600e+00;
    constexpr double piLow = 1.22464679914735317720e-16;

    double value = detail::sinOfReduced ((x - guess.kPiHigh) - guess.kPiLow);
#if defined(__SSE2__)
    value = _mm_cvtsd_f64 (_mm_xor_pd (_mm_set_sd (value), _mm_set_sd (guess.sign)));
    // Worked out before the check rather than behind it: the check waits on the argument too.
    asm ("" : "+x" (value));
#else
    value = std::bit_cast<double> (std::bit_cast<std::uint64_t> (value) ^ std::bit_cast<std::uint64_t> (guess.sign));
#endif

    const double shifted = x * inversePi + detail::roundingShifter;
    const double k = shifted - detail::roundingShifter;
    if (__builtin_expect (! (k == guess.k), 0))
    {
        guess.k = k;
        guess.kPiHigh = k * piHigh;
        guess.kPiLow = k * piLow;
        guess.sign = detail::signFlippedByParity (0.0, shifted);
        value = fastSinInChain (x);
    }
    return value;
}

/** cos x = sin (x + pi / 2), for |x| up to a few thousand, within 1.3e-11 plus the rounding
    of the sum. */
inline double fastCos (double x) noexcept
{
    return fastSin (x + 0.5 * pi);
}

/** tan x for 0 <= x <= 1.35 (the voice filter's pi c / sr, c at most 0.42 sr). */
inline double fastTan (double x) noexcept
{
    const double z = x * x;
    return x * detail::sinOverArgument (z) / detail::cosOfSquare (z);
}

/** tanh x, without branches, for |x| up to 350 (the voices' drives stay far below). */
template <typename T>
inline T fastTanhOf (T x) noexcept
{
    const T e = fastExpInRangeOf (2.0 * x);
    return (e - 1.0) / (e + 1.0);
}
inline double fastTanh (double x) noexcept { return fastTanhOf (x); }
inline Double2 fastTanh (Double2 x) noexcept { return fastTanhOf (x); }
} // namespace vyksuite::fastmath

#pragma once

// Sine, cosine, 2^x and tangent within an ulp or two of the C library's, without branches
// or tables, so that a loop over them becomes vector code (the tangent within three). For
// arithmetic whose later float roundings carry any larger difference of these values far
// (a phaser's coefficients feeding float stages with feedback), where the inline functions
// of FastMath.h, accurate to about 1e-11, are not close enough.

#include "Lanes.h"

#include <bit>
#include <cstdint>

namespace vyksuite::precisemath
{
namespace detail
{
inline constexpr double roundingShifter = 6755399441055744.0;  // 1.5 x 2^52

/** sin r and cos r for |r| <= pi / 4 (a hair beyond is fine): minimax polynomials of degree 13
    and 14, the cosine's leading terms summed so that their rounding is that of one step. */
inline void sinCosReduced (double r, double& s, double& c) noexcept
{
    constexpr double s1 = -1.66666666666666324348e-01, s2 = 8.33333333332248946124e-03,
                     s3 = -1.98412698298579493134e-04, s4 = 2.75573137070700676789e-06,
                     s5 = -2.50507602534068634195e-08, s6 = 1.58969099521155010221e-10;
    constexpr double c1 = 4.16666666666666019037e-02, c2 = -1.38888888888741095749e-03,
                     c3 = 2.48015872894767294178e-05, c4 = -2.75573143513906633035e-07,
                     c5 = 2.08757232129817482790e-09, c6 = -1.13596475577881948265e-11;
    const double z = r * r;
    s = r + (r * z) * (s1 + z * (s2 + z * (s3 + z * (s4 + z * (s5 + z * s6)))));
    const double half = 0.5 * z;
    const double w = 1.0 - half;
    c = w + (((1.0 - w) - half) + (z * z) * (c1 + z * (c2 + z * (c3 + z * (c4 + z * (c5 + z * c6))))));
}

/** x less the nearest multiple k of pi / 2, and k's bits in the low mantissa bits of the
    shifted value (k below 2^20). */
inline double reducedByQuarterTurns (double x, double& shifted) noexcept
{
    constexpr double twoOverPi = 6.36619772367581382433e-01;
    constexpr double halfPiHigh = 1.57079632673412561417e+00;  // 33 bits: k times it is exact
    constexpr double halfPiLow = 6.07710050650619224932e-11;
    shifted = x * twoOverPi + roundingShifter;
    const double k = shifted - roundingShifter;
    return (x - k * halfPiHigh) - k * halfPiLow;
}

inline std::uint64_t quarterTurns (double shifted) noexcept
{
    return std::bit_cast<std::uint64_t> (shifted);
}

inline double negatedIf (bool condition, double x) noexcept
{
    return std::bit_cast<double> (std::bit_cast<std::uint64_t> (x) ^ (static_cast<std::uint64_t> (condition) << 63));
}
} // namespace detail

/** sin x and cos x for |x| up to a few thousand. */
inline void sinCos (double x, double& sine, double& cosine) noexcept
{
    double shifted, s, c;
    const double r = detail::reducedByQuarterTurns (x, shifted);
    detail::sinCosReduced (r, s, c);
    const std::uint64_t q = detail::quarterTurns (shifted);
    // Quarter turns 1 and 3 swap the two; 2 and 3 negate the sine, 1 and 2 the cosine.
    const bool swap = (q & 1u) != 0;
    sine = detail::negatedIf ((q & 2u) != 0, choose (swap, c, s));
    cosine = detail::negatedIf (((q + 1u) & 2u) != 0, choose (swap, s, c));
}

/** cos x for |x| up to a few thousand; exactly 1 at 0 and -1 at the double nearest pi. */
inline double cos (double x) noexcept
{
    double sine, cosine;
    sinCos (x, sine, cosine);
    return cosine;
}

/** tan x for |x| up to a few thousand, away from the poles. */
inline double tan (double x) noexcept
{
    double shifted, s, c;
    const double r = detail::reducedByQuarterTurns (x, shifted);
    detail::sinCosReduced (r, s, c);
    // An odd number of quarter turns: tan (r + pi / 2) = -cos r / sin r.
    const bool odd = (detail::quarterTurns (shifted) & 1u) != 0;
    return choose (odd, -c, s) / choose (odd, s, c);
}

/** 2^x for x in -1000..1000. */
inline double exp2 (double x) noexcept
{
    constexpr double ln2 = 6.93147180559945286227e-01;
    const double shifted = x + detail::roundingShifter;
    const double k = shifted - detail::roundingShifter;
    const double r = (x - k) * ln2;  // x - k is exact; |r| <= ln 2 / 2

    // e^r - 1 to r^13 (the next term is below 5e-18), then the 1, rounded once.
    const double r2 = r * r;
    const double r4 = r2 * r2;
    const double a = r + r2 * (1.0 / 2.0 + r * (1.0 / 6.0));
    const double b = (1.0 / 24.0 + r * (1.0 / 120.0)) + r2 * (1.0 / 720.0 + r * (1.0 / 5040.0));
    const double c = (1.0 / 40320.0 + r * (1.0 / 362880.0)) + r2 * (1.0 / 3628800.0 + r * (1.0 / 39916800.0));
    const double d = 1.0 / 479001600.0 + r * (1.0 / 6227020800.0);
    const double em1 = a + r4 * (b + r4 * (c + r4 * d));
    const std::uint64_t exponent = (std::bit_cast<std::uint64_t> (shifted) - std::bit_cast<std::uint64_t> (detail::roundingShifter) + 1023u) << 52;
    return (1.0 + em1) * std::bit_cast<double> (exponent);
}
} // namespace vyksuite::precisemath

#pragma once

// A logarithm and a power for gain computers that run every sample: in double, from the
// floating-point representation and short polynomials, within about 1e-9 of the library's
// log2 and exp2 and several times cheaper than log10f followed by powf.

#include <cmath>
#include <cstdint>
#include <cstring>

namespace vyksuite::fastmath
{
/** log2 (x) for a positive, finite, normal x. */
inline double log2Positive (double x) noexcept
{
    std::uint64_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    // x = m * 2^e with m in [sqrt(1/2), sqrt(2)), so that the series below converges fast.
    int exponent = static_cast<int> ((bits >> 52) & 0x7ff) - 1023;
    bits = (bits & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL;
    double m;
    std::memcpy (&m, &bits, sizeof m);
    if (m > 1.4142135623730951)
    {
        m *= 0.5;
        ++exponent;
    }
    // log2 (m) = 2 / ln 2 * atanh (t) with t = (m - 1) / (m + 1), |t| < 0.172.
    const double t = (m - 1.0) / (m + 1.0);
    const double t2 = t * t;
    const double series = t * (1.0 + t2 * (1.0 / 3.0 + t2 * (1.0 / 5.0 + t2 * (1.0 / 7.0 + t2 * (1.0 / 9.0 + t2 * (1.0 / 11.0))))));
    return static_cast<double> (exponent) + 2.8853900817779268 * series;  // 2 / ln 2
}

/** 2^y for y from -1022 to 1023. */
inline double exp2Of (double y) noexcept
{
    const double whole = std::nearbyint (y);
    const double f = (y - whole) * 0.6931471805599453;  // |f| <= ln 2 / 2
    // e^f by its Taylor series to f^9, within 2e-10 for |f| <= 0.347.
    const double p = 1.0 + f * (1.0 + f * (1.0 / 2.0 + f * (1.0 / 6.0 + f * (1.0 / 24.0 + f * (1.0 / 120.0 + f * (1.0 / 720.0 + f * (1.0 / 5040.0 + f * (1.0 / 40320.0 + f * (1.0 / 362880.0)))))))));
    const auto scale = static_cast<std::uint64_t> (static_cast<std::int64_t> (whole) + 1023) << 52;
    double power;
    std::memcpy (&power, &scale, sizeof power);
    return p * power;
}
} // namespace vyksuite::fastmath

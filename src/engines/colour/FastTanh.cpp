#include "FastTanh.h"

#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VYK_COLOUR_SSE2 1
#endif

namespace vyksuite::colour
{
namespace
{
// tanh|x| = −m/(2 + m) with m = e^u − 1, u = −2|x| in [−60, 0]. u = n·ln2 + r with |r| ≤ ln2/2,
// e^r − 1 = r + r²·q(r), and 2^n built in the exponent bits. q is the Taylor series of
// (e^r − 1 − r)/r² economised on Chebyshev polynomials to degree 7 over |r| ≤ 0.3472 (relative
// error of e^r − 1 below 2e-13), evaluated by Estrin's scheme. One double ln2 suffices: n is at
// most 87, so n·ln2 is off by less than 1e-14.
constexpr double shifter = 0x1.8p52;  // adding it rounds to an integer held in the low bits
constexpr double log2e = 1.4426950408889634;
constexpr double ln2 = 0.6931471805599453;
constexpr double lowestArgument = -60.0;  // e^−60 is far below a float ulp of 1
constexpr double q[8] = { 0.49999999999954736, 0.16666666666648153, 0.04166666678700098, 0.00833333335384168,
                          0.0013888838907577356, 0.00019841208509034422, 2.4868004871807466e-05, 2.7625239252263853e-06 };
constexpr std::uint64_t exponentBias = std::uint64_t { 1023 } << 52;
} // namespace

float tanhLane (float x) noexcept
{
    const auto a = static_cast<double> (x);
    double u = -2.0 * std::abs (a);
    u = u < lowestArgument ? lowestArgument : u;  // the comparison fails for NaN, which passes

    const double t = u * log2e + shifter;
    const double n = t - shifter;
    const double r = u - n * ln2;
    const double r2 = r * r, r4 = r2 * r2;
    const double p01 = q[0] + q[1] * r, p23 = q[2] + q[3] * r, p45 = q[4] + q[5] * r, p67 = q[6] + q[7] * r;
    const double poly = (p01 + p23 * r2) + (p45 + p67 * r2) * r4;
    const double reduced = r + r2 * poly;
    const double scale = std::bit_cast<double> ((std::bit_cast<std::uint64_t> (t) << 52) + exponentBias);
    const double m = scale * reduced + (scale - 1.0);
    return static_cast<float> (std::copysign (-m / (2.0 + m), a));
}

#if VYK_COLOUR_SSE2
namespace
{
inline __m128d broadcast (double v) noexcept
{
    return _mm_set1_pd (v);
}
} // namespace

void tanhLanes (const float* x, float* y) noexcept
{
    // The four pairs go through each step together, so the long dependency chains of one
    // pair overlap with the other three.
    constexpr int pairs = 4;
    const __m128d signBit = broadcast (-0.0);
    __m128d a[pairs], sign[pairs], t[pairs], r[pairs], result[pairs];

    for (int j = 0; j < 2; ++j)
    {
        const __m128 v = _mm_loadu_ps (x + 4 * j);
        a[2 * j] = _mm_cvtps_pd (v);
        a[2 * j + 1] = _mm_cvtps_pd (_mm_movehl_ps (v, v));
    }

    for (int j = 0; j < pairs; ++j)
    {
        sign[j] = _mm_and_pd (a[j], signBit);
        // maxpd returns its second operand when one is NaN: a NaN argument passes through.
        const __m128d u = _mm_max_pd (broadcast (lowestArgument), _mm_mul_pd (_mm_andnot_pd (signBit, a[j]), broadcast (-2.0)));
        t[j] = _mm_add_pd (_mm_mul_pd (u, broadcast (log2e)), broadcast (shifter));
        const __m128d n = _mm_sub_pd (t[j], broadcast (shifter));
        r[j] = _mm_sub_pd (u, _mm_mul_pd (n, broadcast (ln2)));
    }

    for (int j = 0; j < pairs; ++j)
    {
        const __m128d rj = r[j];
        const __m128d r2 = _mm_mul_pd (rj, rj);
        const __m128d r4 = _mm_mul_pd (r2, r2);
        const __m128d p01 = _mm_add_pd (broadcast (q[0]), _mm_mul_pd (broadcast (q[1]), rj));
        const __m128d p23 = _mm_add_pd (broadcast (q[2]), _mm_mul_pd (broadcast (q[3]), rj));
        const __m128d p45 = _mm_add_pd (broadcast (q[4]), _mm_mul_pd (broadcast (q[5]), rj));
        const __m128d p67 = _mm_add_pd (broadcast (q[6]), _mm_mul_pd (broadcast (q[7]), rj));
        const __m128d low = _mm_add_pd (p01, _mm_mul_pd (p23, r2));
        const __m128d high = _mm_add_pd (p45, _mm_mul_pd (p67, r2));
        const __m128d poly = _mm_add_pd (low, _mm_mul_pd (high, r4));
        const __m128d reduced = _mm_add_pd (rj, _mm_mul_pd (r2, poly));

        const __m128i bits = _mm_add_epi64 (_mm_slli_epi64 (_mm_castpd_si128 (t[j]), 52),
                                            _mm_set1_epi64x (static_cast<long long> (exponentBias)));
        const __m128d scale = _mm_castsi128_pd (bits);
        const __m128d m = _mm_add_pd (_mm_mul_pd (scale, reduced), _mm_sub_pd (scale, broadcast (1.0)));
        const __m128d magnitude = _mm_div_pd (_mm_sub_pd (_mm_setzero_pd(), m), _mm_add_pd (broadcast (2.0), m));
        result[j] = _mm_or_pd (_mm_andnot_pd (signBit, magnitude), sign[j]);
    }

    for (int j = 0; j < 2; ++j)
        _mm_storeu_ps (y + 4 * j, _mm_movelh_ps (_mm_cvtpd_ps (result[2 * j]), _mm_cvtpd_ps (result[2 * j + 1])));
}
#else
void tanhLanes (const float* x, float* y) noexcept
{
    for (int i = 0; i < 8; ++i)
        y[i] = tanhLane (x[i]);
}
#endif
} // namespace vyksuite::colour

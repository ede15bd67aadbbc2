#include "SegmentTanh.h"

#include <cmath>

namespace vyksuite::segmenttanh
{
Segments makeSegments (int which)
{
    constexpr int N = coefficientCount;
    const long double pi = 3.141592653589793238462643383279502884L;
    auto f = [which] (long double x) { return which == 0 ? std::tanh (x) : std::tanh (std::tanh (x)); };

    // T_k (s) as powers of s, for the change from the Chebyshev basis.
    long double chebyshev[N][N] = {};
    chebyshev[0][0] = 1.0L;
    chebyshev[1][1] = 1.0L;
    for (int k = 2; k < N; ++k)
        for (int j = 0; j < N; ++j)
            chebyshev[k][j] = (j > 0 ? 2.0L * chebyshev[k - 1][j - 1] : 0.0L) - chebyshev[k - 2][j];

    // The Chebyshev points and the cosines of the series, the same for every segment (made
    // once: the library computes these tables when it loads).
    long double points[N], cosines[N][N];
    for (int i = 0; i < N; ++i)
    {
        points[i] = std::cos (pi * (i + 0.5L) / N);
        for (int k = 0; k < N; ++k)
            cosines[k][i] = std::cos (pi * k * (i + 0.5L) / N);
    }

    Segments segments {};
    for (int n = 0; n <= lastSegment; ++n)
    {
        // Around segment n, x = (n + t) / 16 with t in -reach..reach, that is s = t / reach in
        // -1..1. The first segment's span is symmetric about 0: its interpolant of an odd
        // function is odd, and its even terms are set to exactly 0 so that 0 gives 0.
        long double values[N];
        for (int i = 0; i < N; ++i)
            values[i] = f ((n + static_cast<long double> (reach) * points[i]) / segmentsPerUnit);
        long double series[N];
        for (int k = 0; k < N; ++k)
        {
            long double sum = 0.0L;
            for (int i = 0; i < N; ++i)
                sum += values[i] * cosines[k][i];
            series[k] = sum * (k == 0 ? 1.0L : 2.0L) / N;
        }

        long double scale = 1.0L;  // reach^-j: s^j = reach^-j t^j
        for (int j = 0; j < N; ++j)
        {
            long double power = 0.0L;
            for (int k = 0; k < N; ++k)
                power += series[k] * chebyshev[k][j];
            const bool evenTermOfTheFirst = n == 0 && j % 2 == 0;
            segments.coefficients[n][j] = evenTermOfTheFirst ? 0.0 : static_cast<double> (power * scale);
            scale /= static_cast<long double> (reach);
        }
    }
    return segments;
}
} // namespace vyksuite::segmenttanh

// The paired tanh and its four-lane form: close to tanh over the whole line, NaN and the
// infinities handled, and the four lanes (wide and baseline) giving the two lanes' bits.
#include "engines/WideVectors.h"
#include "engines/dynamics/PairedTanh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#pragma GCC diagnostic ignored "-Wpsabi"

using vyksuite::Double2;
using vyksuite::Double4;

namespace
{
// Through memory: a four-double vector passed between code built for AVX2 and code built
// without it would not meet in the same registers.
VYK_ALWAYS_INLINE void quadTanhBody (const double* x, double* y)
{
    Double4 in;
    std::memcpy (&in, x, sizeof in);
    const Double4 out = vyksuite::quadTanh (in);
    std::memcpy (y, &out, sizeof out);
}
VYK_WIDE_VECTORS void wideQuadTanh (const double* x, double* y) { quadTanhBody (x, y); }
void baselineQuadTanh (const double* x, double* y) { quadTanhBody (x, y); }

std::vector<double> arguments()
{
    std::vector<double> x;
    for (int i = -25000; i <= 25000; ++i)
        x.push_back (i / 1000.0 + 1.0e-7 * (i % 7));
    const double inf = std::numeric_limits<double>::infinity();
    for (const double v : { 0.0, -0.0, 1.0e-300, -1.0e-300, 19.999, 20.0, 40.0, -40.0, 1.0e10, -1.0e300, inf, -inf })
        x.push_back (v);
    x.push_back (std::nan (""));
    while (x.size() % 4 != 0)
        x.push_back (0.5);
    return x;
}
} // namespace

TEST (PairedTanh, CloseToTanhWithNanAndInfinities)
{
    double worst = 0.0, worstAt = 0.0;
    for (const double x : arguments())
    {
        const double y = vyksuite::pairedTanh (Double2 { x, -x })[0];
        if (std::isnan (x))
        {
            EXPECT_TRUE (std::isnan (y));
            continue;
        }
        const double error = static_cast<double> (std::abs (static_cast<long double> (y) - std::tanh (static_cast<long double> (x))));
        if (! (error <= worst))
        {
            worst = error;
            worstAt = x;
        }
    }
    EXPECT_LE (worst, 1.0e-15) << "at " << worstAt;
}

TEST (PairedTanh, FourLanesGiveTheBitsOfTwo)
{
    // Each lane of the four-lane form, in the wide and in the baseline build, against the
    // two-lane form, bit for bit: the forms may not round differently anywhere.
    const auto x = arguments();
    for (std::size_t i = 0; i < x.size(); i += 4)
    {
        const Double2 low = vyksuite::pairedTanh (Double2 { x[i], x[i + 1] });
        const Double2 high = vyksuite::pairedTanh (Double2 { x[i + 2], x[i + 3] });
        const double expected[4] = { low[0], low[1], high[0], high[1] };
        std::vector<void (*) (const double*, double*)> forms { baselineQuadTanh };
        if (vyksuite::wideVectors())
            forms.push_back (wideQuadTanh);
        for (const auto form : forms)
            for (int k = 0; k < 4; ++k)
            {
                double y[4];
                form (&x[i], y);
                const double got = y[k];
                ASSERT_EQ (std::memcmp (&got, &expected[k], sizeof got), 0) << "tanh (" << x[i + static_cast<std::size_t> (k)] << ")";
            }
    }
}

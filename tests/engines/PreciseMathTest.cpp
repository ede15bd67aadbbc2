// The branch-free sine, cosine, tangent and 2^x against the standard library: within an ulp
// or so over the ranges the modulation effects use, and exact where a crossfade must reach
// its ends.
#include "engines/PreciseMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
namespace pm = vyksuite::precisemath;

/** |a - b| in units of the last place of b; near b's zeros an absolute 1e-20 counts as none. */
double ulpsApart (double a, double b)
{
    const double gap = std::abs (a - b);
    if (gap <= 1.0e-20)
        return 0.0;
    return gap / (std::nextafter (std::abs (b), std::numeric_limits<double>::infinity()) - std::abs (b));
}

struct Case
{
    const char* name;
    std::function<double (double)> ours, library;
    double from, to, mostUlps;
};
} // namespace

TEST (PreciseMath, WithinAnUlpOrSoOfTheLibrary)
{
    const Case cases[] = {
        { "sin", [] (double x) { double s, c; pm::sinCos (x, s, c); return s; }, [] (double x) { return std::sin (x); }, -7.0, 14.0, 1.0 },
        { "cos", [] (double x) { return pm::cos (x); }, [] (double x) { return std::cos (x); }, -7.0, 14.0, 1.0 },
        { "tan", [] (double x) { return pm::tan (x); }, [] (double x) { return std::tan (x); }, -1.35, 1.35, 3.0 },
        { "exp2", [] (double x) { return pm::exp2 (x); }, [] (double x) { return std::exp2 (x); }, -60.0, 60.0, 1.0 },
    };
    for (const auto& c : cases)
    {
        double most = 0.0, where = 0.0;
        for (int i = 0; i <= 3000000; ++i)
        {
            const double x = c.from + (c.to - c.from) * (i / 3000000.0) + 1.0e-9 * (i % 7);
            const double apart = ulpsApart (c.ours (x), c.library (x));
            if (apart > most)
            {
                most = apart;
                where = x;
            }
        }
        EXPECT_LE (most, c.mostUlps) << c.name << " at " << where;
    }
}

TEST (PreciseMath, ExactWhereTheEndsMustBeReached)
{
    constexpr double pi = 3.141592653589793;
    EXPECT_EQ (pm::cos (0.0), 1.0);
    EXPECT_EQ (pm::cos (pi), -1.0);
    EXPECT_EQ (pm::cos (2.0 * pi), 1.0);
    double s, c;
    pm::sinCos (0.0, s, c);
    EXPECT_EQ (s, 0.0);
    EXPECT_EQ (pm::tan (0.0), 0.0);
    for (int k = -40; k <= 40; ++k)
        EXPECT_EQ (pm::exp2 (k), std::ldexp (1.0, k)) << k;
}

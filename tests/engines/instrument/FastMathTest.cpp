// The inline sine, cosine, exponentials, tangent and tanh of the voices and the time
// family's modulation against the standard library.
#include "engines/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

using namespace vyksuite::fastmath;

TEST (FastMath, AgreesWithTheStandardLibrary)
{
    double sinError = 0.0, cosError = 0.0, expError = 0.0, exp2Error = 0.0, tanError = 0.0, tanhError = 0.0;
    for (int i = 0; i <= 2000000; ++i)
    {
        const double u = i / 2000000.0;  // 0..1
        const double x = -40.0 + 80.0 * u;
        sinError = std::max (sinError, std::abs (fastSin (x) - std::sin (x)));
        cosError = std::max (cosError, std::abs (fastCos (x) - std::cos (x)));

        const double e = -700.0 + 1400.0 * u;
        expError = std::max (expError, std::abs (fastExp (e) / std::exp (e) - 1.0));
        const double e2 = -1000.0 + 2000.0 * u;
        exp2Error = std::max (exp2Error, std::abs (fastExp2 (e2) / std::exp2 (e2) - 1.0));

        const double t = 1.35 * u;
        if (t > 0.0)
            tanError = std::max (tanError, std::abs (fastTan (t) / std::tan (t) - 1.0));
        const double h = -30.0 + 60.0 * u;
        tanhError = std::max (tanhError, std::abs (fastTanh (h) - std::tanh (h)));
    }
    EXPECT_LT (sinError, 2.0e-11);
    EXPECT_LT (cosError, 2.0e-11);
    EXPECT_LT (expError, 1.0e-14);
    EXPECT_LT (exp2Error, 1.0e-14);
    EXPECT_LT (tanError, 1.0e-14);
    EXPECT_LT (tanhError, 1.0e-14);
}

TEST (FastMath, EdgesOfTheRanges)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE (std::isnan (fastSin (nan)));
    EXPECT_TRUE (std::isnan (fastCos (nan)));
    EXPECT_TRUE (std::isnan (fastExp (nan)));
    EXPECT_TRUE (std::isnan (fastTanh (nan)));
    EXPECT_EQ (fastSin (0.0), 0.0);
    EXPECT_EQ (fastExp (0.0), 1.0);
    EXPECT_EQ (fastExp2 (3.0), 8.0);
    EXPECT_EQ (fastExp (-1.0e6), fastExp (-708.0));  // far below: the smallest value, not garbage
    EXPECT_LT (fastExp (-1.0e6), 1.0e-307);
    EXPECT_EQ (fastExp2 (-5000.0), fastExp2 (-1022.0));
    EXPECT_EQ (fastTanh (25.0), 1.0);
    EXPECT_EQ (fastTanh (-25.0), -1.0);
}

TEST (FastMath, TwoLanesGiveTheBitsOfTheScalarForms)
{
    // The vector forms must be the same arithmetic, lane by lane: callers mix them freely
    // with the scalar ones and the literal references check both within 1e-6.
    auto sameBits = [] (double a, double b) { return std::memcmp (&a, &b, sizeof a) == 0; };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i <= 200000; ++i)
    {
        const double u = i / 200000.0;
        const vyksuite::Double2 x { -40.0 + 80.0 * u, i == 0 ? nan : 40.0 - 80.0 * u };
        const vyksuite::Double2 e { -700.0 + 1400.0 * u, 700.0 - 1400.0 * u };
        for (int k = 0; k < 2; ++k)
        {
            ASSERT_TRUE (sameBits (fastSin (x)[k], fastSin (x[k]))) << x[k];
            ASSERT_TRUE (sameBits (fastTanh (x)[k], fastTanh (x[k]))) << x[k];
            ASSERT_TRUE (sameBits (fastExpInRange (e)[k], fastExpInRange (e[k]))) << e[k];
            ASSERT_TRUE (sameBits (fastExp2InRange (e)[k], fastExp2InRange (e[k]))) << e[k];
        }
    }
}

TEST (FastMath, TheSineForChainsGivesTheBitsOfTheSine)
{
    auto sameBits = [] (double a, double b) { return std::memcmp (&a, &b, sizeof a) == 0; };
    for (int i = 0; i <= 200000; ++i)
    {
        const double x = -40.0 + 80.0 * i / 200000.0;
        ASSERT_TRUE (sameBits (fastSinInChain (x), fastSin (x))) << x;
    }
    EXPECT_TRUE (std::isnan (fastSinInChain (std::numeric_limits<double>::quiet_NaN())));

    // The guessed form, for one place of a chain, whatever it guessed: small steps (the
    // guess holds), jumps across many multiples of pi, sign changes, and NaN and infinity
    // on the way.
    constexpr double inf = std::numeric_limits<double>::infinity();
    vyksuite::fastmath::SineGuess guess;
    double x = inf;
    std::uint32_t dice = 3u;
    for (int i = 0; i <= 200000; ++i)
    {
        dice = dice * 1664525u + 1013904223u;
        if (i % 97 == 0)
            x = ((dice >> 8) % 8000) / 100.0 - 40.0;
        else if (i % 1013 == 0)
            x = i % 2 == 0 ? std::numeric_limits<double>::quiet_NaN() : -inf;
        else
            x = (std::isfinite (x) ? x : 0.0) + ((dice >> 8) % 200 - 100) / 1000.0;
        const double y = fastSinInChain (x, guess);
        ASSERT_TRUE (sameBits (y, fastSinInChain (x)) || (std::isnan (y) && std::isnan (fastSinInChain (x)))) << x;
    }
}

// The eight-lane hyperbolic tangent of the shapers against the float nearest to tanh(x).
#include "engines/colour/FastTanh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

using vyksuite::colour::tanhLane;
using vyksuite::colour::tanhLanes;

TEST (FastTanh, IsTheNearestFloatToTanhAcrossItsRange)
{
    // Every 61st float from 0 up to 64 (where tanh has long been 1), both signs, eight
    // different values per call so that each lane is checked.
    long checked = 0, differing = 0;
    float x[8], y[8];
    int lane = 0;
    for (std::uint32_t bits = 0; bits < 0x42800000u; bits += 61)
    {
        for (const std::uint32_t sign : { 0u, 0x80000000u })
        {
            const std::uint32_t b = bits | sign;
            std::memcpy (&x[lane], &b, sizeof b);
            if (++lane < 8)
                continue;
            lane = 0;
            tanhLanes (x, y);
            for (int i = 0; i < 8; ++i)
            {
                const auto nearest = static_cast<float> (std::tanh (static_cast<double> (x[i])));
                differing += y[i] != nearest ? 1 : 0;
                ASSERT_EQ (y[i], tanhLane (x[i])) << x[i];  // the lanes are the scalar definition
                ++checked;
            }
        }
    }
    EXPECT_GT (checked, 30000000);
    EXPECT_EQ (differing, 0);
}

TEST (FastTanh, SpecialValues)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float x[8] = { 0.0f, -0.0f, inf, -inf, std::numeric_limits<float>::quiet_NaN(), 1e-30f, -3e38f, 9.5f };
    float y[8];
    tanhLanes (x, y);
    EXPECT_EQ (y[0], 0.0f);
    EXPECT_FALSE (std::signbit (y[0]));
    EXPECT_TRUE (std::signbit (y[1]));
    EXPECT_EQ (y[2], 1.0f);
    EXPECT_EQ (y[3], -1.0f);
    EXPECT_TRUE (std::isnan (y[4]));
    EXPECT_EQ (y[5], 1e-30f);
    EXPECT_EQ (y[6], -1.0f);
    EXPECT_EQ (y[7], 1.0f);
}

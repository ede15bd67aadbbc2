// Hostile input across the whole family (ids 0 to 20, and 21, which the family does not
// know): NaN and infinities, denormals, full-scale and overflowing bursts, with automation
// that strays outside the ranges and into NaN.
#include "DynamicsTestSupport.h"
#include "reference/DynamicsSignals.h"

#include <gtest/gtest.h>

#include <functional>

using namespace dynamicstest;
using vyksuite::DynamicsEngine;

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float biggest = std::numeric_limits<float>::max();

/** The limiter's ceiling for the values of a frame, as its intake reads them. */
float ceilingOf (const float* values)
{
    const float v = values[0];
    const float db = std::isfinite (v) ? std::clamp (v, -18.0f, 0.0f) : -1.0f;
    return std::pow (10.0f, 0.05f * db);
}

Values rangesOf (int id, bool maximum)
{
    const auto d = vyksuite::dynamicsCatalog (id);
    Values v {};
    for (int i = 0; i < d.parameterCount; ++i)
        v[static_cast<std::size_t> (i)] = maximum ? d.parameters[i].maximum : d.parameters[i].minimum;
    return v;
}
} // namespace

class FamilyRobustness : public testing::TestWithParam<int>
{
};

TEST_P (FamilyRobustness, NonFiniteSamplesActExactlyLikeSilence)
{
    // One engine hears NaN and infinities where its twin hears 0; both get the same
    // automation, NaN and out-of-range values included. Nothing may differ.
    const int id = GetParam();
    const double rate = 44100.0;
    std::vector<float> left, right;
    vykreference::makeVariedMaterial (rate, 3.0, left, right, 17u);
    const auto lo = rangesOf (id, false), hi = rangesOf (id, true);
    vykreference::Automation automation (lo.data(), hi.data(), vyksuite::dynamicsCatalog (id).parameterCount, rate, 5u);

    DynamicsEngine hostile (id), twin (id);
    hostile.prepare (rate);
    twin.prepare (rate);
    const float poison[] = { notANumber, inf, -inf, -notANumber };
    for (std::size_t n = 0; n < left.size(); ++n)
    {
        const float* values = automation.next();
        const bool hitLeft = n % 37 == 0 || (n / 4410) % 5 == 2;
        const bool hitRight = n % 53 == 0 || (n / 4410) % 7 == 3;
        float l = hitLeft ? poison[n % 4] : left[n], r = hitRight ? poison[(n + 1) % 4] : right[n];
        float tl = hitLeft ? 0.0f : left[n], tr = hitRight ? 0.0f : right[n];
        hostile.process (&l, &r, values);
        twin.process (&tl, &tr, values);
        ASSERT_EQ (l, tl) << "product " << id << " frame " << n;
        ASSERT_EQ (r, tr) << "product " << id << " frame " << n;
        ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << "product " << id << " frame " << n;
        if (id == 9)
        {
            ASSERT_LE (std::abs (l), ceilingOf (values)) << n;
            ASSERT_LE (std::abs (r), ceilingOf (values)) << n;
        }
    }
    EXPECT_EQ (hostile.gainReductionDb(), twin.gainReductionDb());
}

TEST_P (FamilyRobustness, DenormalsStayTinyAndFinite)
{
    const int id = GetParam();
    DynamicsEngine engine (id);
    engine.prepare (48000.0);
    const auto hi = rangesOf (id, true);  // every gain and drive at its largest
    for (int n = 0; n < 48000; ++n)
    {
        const float tiny = (n % 3 == 0 ? 1.0f : -1.0f) * std::numeric_limits<float>::denorm_min() * static_cast<float> (1 + n % 1000);
        float l = tiny, r = -tiny;
        engine.process (&l, &r, id <= 1 || id > 20 ? nullptr : hi.data());
        ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << "product " << id << " frame " << n;
        ASSERT_LT (std::abs (l), 1.0e-30f) << "product " << id << " frame " << n;
        ASSERT_LT (std::abs (r), 1.0e-30f) << "product " << id << " frame " << n;
        ASSERT_TRUE (std::isfinite (engine.gainReductionDb()));
    }
}

TEST_P (FamilyRobustness, OverflowingBurstsLeaveNoStateBehind)
{
    // Bursts of the largest floats and of 1e38, of one sign or alternating, on one channel
    // or both, while a twin hears silence; then clean material for both. A detector may hold the huge
    // level the burst gave it and release it with its own time constant (250 ms at most
    // among the defaults: some 24 s from 3e38 down to the material); at 8 kHz 30 seconds
    // of that cost little.
    const int id = GetParam();
    const double rate = 8000.0;
    const auto v = defaultsOf (id);
    const float c = id == 9 ? ceilingOf (v.data()) : inf;

    const std::function<float (int, int)> bursts[] = {
        [] (int, int) { return biggest; },
        [] (int n, int) { return n % 2 == 0 ? biggest : -biggest; },
        [] (int, int ch) { return ch == 0 ? -1.0e38f : 0.1f; },
        [] (int n, int) { return (n / 8) % 2 == 0 ? 1.0e38f : -1.0e38f; },
    };
    for (std::size_t kind = 0; kind < std::size (bursts); ++kind)
    {
        DynamicsEngine hit (id), fresh (id);
        hit.prepare (rate);
        fresh.prepare (rate);
        for (int n = 0; n < 400; ++n)
        {
            float l = bursts[kind] (n, 0), r = bursts[kind] (n, 1), zero = 0.0f, alsoZero = 0.0f;
            hit.process (&l, &r, v.data());
            fresh.process (&zero, &alsoZero, v.data());
            if (id == 9)
            {
                ASSERT_LE (std::abs (l), c) << "burst " << kind << " frame " << n;
            }
        }

        std::vector<float> left, right;
        vykreference::makeVariedMaterial (rate, 32.0, left, right, 9u);
        std::size_t lastDifferent = 0;
        for (std::size_t n = 0; n < left.size(); ++n)
        {
            float l = left[n], r = right[n], fl = left[n], fr = right[n];
            hit.process (&l, &r, v.data());
            fresh.process (&fl, &fr, v.data());
            if (id == 9)
            {
                ASSERT_LE (std::abs (l), c) << n;
            }

            // Until the burst has rung out of a filter the output may still overflow (the
            // processor turns that into 0); it must become the fresh engine's.
            if (! (std::abs (l - fl) <= 1.0e-6f && std::abs (r - fr) <= 1.0e-6f))
                lastDifferent = n;
        }
        EXPECT_LT (lastDifferent, static_cast<std::size_t> (30.0 * rate)) << "product " << id << " burst " << kind;
        EXPECT_TRUE (std::isfinite (hit.gainReductionDb()));
    }
}

INSTANTIATE_TEST_SUITE_P (Dynamics, FamilyRobustness, testing::Range (0, 22), testing::PrintToStringParamName());

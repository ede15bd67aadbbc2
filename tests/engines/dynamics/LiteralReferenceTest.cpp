// Every product of the family against the slow, literal reference of its arithmetic, frame by
// frame, over seconds of speech, drums, plucks, impulses, full-scale bursts, tones and
// silence, with automation that holds, steps, ramps and strays out of range: within 1e-6
// per sample, at 44.1 and 96 kHz. The engine's caches (coefficients, step coefficients,
// gains of settings, the limiter's kept window maxima) must not show in its output.
#include "DynamicsTestSupport.h"
#include "reference/DynamicsSignals.h"
#include "reference/LiteralDynamics.h"

#include <gtest/gtest.h>

using vyksuite::DynamicsEngine;
using vykreference::LiteralDynamicsEngine;

namespace
{
struct Difference
{
    float largest = 0.0f;  ///< of the output samples
    std::size_t frame = 0;
    float meters = 0.0f;   ///< of the reduction and band values, in dB
};

Difference compare (int id, double rate)
{
    std::vector<float> left, right;
    vykreference::makeVariedMaterial (rate, 7.0, left, right, static_cast<std::uint32_t> (id));

    const auto d = vyksuite::dynamicsCatalog (id);
    float lo[32] {}, hi[32] {};
    for (int i = 0; i < d.parameterCount; ++i)
    {
        lo[i] = d.parameters[i].minimum;
        hi[i] = d.parameters[i].maximum;
    }
    vykreference::Automation automation (lo, hi, d.parameterCount, rate, 40u + static_cast<std::uint32_t> (id));

    DynamicsEngine engine (id);
    LiteralDynamicsEngine literal (id);
    engine.prepare (rate);
    literal.prepare (rate);
    EXPECT_EQ (engine.latencySamples(), literal.latencySamples());

    Difference worst;
    for (std::size_t n = 0; n < left.size(); ++n)
    {
        const float* values = automation.next();
        float eL = left[n], eR = right[n], rL = left[n], rR = right[n];
        engine.process (&eL, &eR, values);
        literal.process (&rL, &rR, values);

        const float difference = std::max (std::abs (eL - rL), std::abs (eR - rR));
        if (! (difference <= worst.largest))  // NaN counts as the worst
        {
            worst.largest = difference;
            worst.frame = n;
        }

        float meters = std::abs (engine.gainReductionDb() - literal.gainReductionDb());
        for (int b = 0; b < 4; ++b)
            meters = std::max (meters, std::abs (engine.bandGainDb (b) - literal.bandGainDb (b)));
        if (! (meters <= worst.meters))
            worst.meters = meters;
    }
    return worst;
}
} // namespace

class EveryProduct : public testing::TestWithParam<int>
{
};

TEST_P (EveryProduct, AgreesWithTheLiteralArithmeticAt44100And96000)
{
    for (const double rate : { 44100.0, 96000.0 })
    {
        const auto worst = compare (GetParam(), rate);
        EXPECT_LE (worst.largest, 1.0e-6f) << "rate " << rate << ", first worst frame " << worst.frame;
        EXPECT_LE (worst.meters, 1.0e-5f) << "rate " << rate;
    }
}

INSTANTIATE_TEST_SUITE_P (Dynamics, EveryProduct, testing::Range (0, 21), testing::PrintToStringParamName());

TEST (LiteralReference, NullValuesMeanTheDefaultsForEveryProduct)
{
    for (int id = 0; id <= 20; ++id)
    {
        DynamicsEngine withNull (id), withDefaults (id);
        withNull.prepare (48000.0);
        withDefaults.prepare (48000.0);
        const auto defaults = dynamicstest::defaultsOf (id);
        std::vector<float> left, right;
        vykreference::makeVariedMaterial (48000.0, 2.0, left, right);
        for (std::size_t n = 0; n < left.size(); ++n)
        {
            float aL = left[n], aR = right[n], bL = left[n], bR = right[n];
            withNull.process (&aL, &aR, nullptr);
            withDefaults.process (&bL, &bR, defaults.data());
            ASSERT_EQ (aL, bL) << "id " << id << " frame " << n;
            ASSERT_EQ (aR, bR) << "id " << id << " frame " << n;
        }
    }
}

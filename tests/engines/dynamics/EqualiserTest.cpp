// The static equalisers (11 to 16, 18): flat settings are transparent, each curve lifts or
// cuts where its design says, designs are held within the sample rate, and mid and side
// take their own shelves.
#include "DynamicsTestSupport.h"
#include "reference/DynamicsSignals.h"

#include <gtest/gtest.h>

using namespace dynamicstest;
using vyksuite::DynamicsEngine;

namespace
{
/** Ratio in dB of the output's power to the input's over the second half (left channel):
    the steady-state gain of a sine, free of where the samples fall on its peaks. */
float steadyGainDb (const Stereo& in, const Stereo& out)
{
    double inPower = 0.0, outPower = 0.0;
    for (std::size_t n = in.size() / 2; n < in.size(); ++n)
    {
        inPower += static_cast<double> (in.left[n]) * in.left[n];
        outPower += static_cast<double> (out.left[n]) * out.left[n];
    }
    return static_cast<float> (10.0 * std::log10 (outPower / inPower));
}

float gainDbAt (int id, const Values& v, double frequency, double rate = 48000.0)
{
    DynamicsEngine engine (id);
    engine.prepare (rate);
    const auto in = sine (frequency, 0.1f, rate, 0.5);
    auto out = in;
    processAll (engine, out, v);
    return steadyGainDb (in, out);
}
} // namespace

TEST (Equalisers, FlatSettingsAreTransparent)
{
    std::vector<float> left, right;
    vykreference::makeVariedMaterial (44100.0, 3.0, left, right);
    for (int id : { 11, 13, 15, 16, 18 })
    {
        DynamicsEngine engine (id);
        engine.prepare (44100.0);
        const auto v = defaultsOf (id);
        for (std::size_t n = 0; n < left.size(); ++n)
        {
            float l = left[n], r = right[n];
            engine.process (&l, &r, v.data());
            ASSERT_NEAR (l, left[n], 1.0e-6f) << id << " frame " << n;
            ASSERT_NEAR (r, right[n], 1.0e-6f) << id << " frame " << n;
        }
        EXPECT_EQ (engine.gainReductionDb(), 0.0f);
        EXPECT_EQ (engine.latencySamples(), 0);
    }
}

TEST (Equalisers, CurvesLiftAndCutWhereTheyAreDesigned)
{
    const struct
    {
        int id;
        std::initializer_list<std::pair<int, float>> values;
        double frequency;
        float expectedDb, toleranceDb;
    } cases[] = {
        // Passive curves: boost and cut shelves together leave a dip just above the low
        // corner; the high bell boost with its cut shelf 1.3 times higher, a peak and a fall.
        { 11, { { 0, 10.0f }, { 1, 10.0f } }, 20.0, -0.16f, 0.2f },
        { 11, { { 0, 10.0f }, { 1, 10.0f } }, 120.0, -3.25f, 0.2f },
        { 11, { { 3, 10.0f }, { 4, 10.0f } }, 8000.0, 6.88f, 0.2f },
        { 11, { { 3, 10.0f }, { 4, 10.0f } }, 20000.0, -9.1f, 0.2f },
        { 11, { { 3, 12.0f } }, 8000.0, 12.0f, 0.1f },
        // Console: the high-pass, the sweepable bell, the fixed high shelf.
        { 12, { { 0, 200.0f } }, 50.0, -24.1f, 0.2f },
        { 12, { { 3, 12.0f }, { 2, 2500.0f } }, 2500.0, 12.0f, 0.1f },
        { 12, { { 5, -12.0f } }, 20000.0, -11.77f, 0.2f },
        // High shelf, and its output trim.
        { 13, { { 0, 4000.0f }, { 1, 12.0f } }, 18000.0, 11.91f, 0.2f },
        { 13, { { 0, 4000.0f }, { 1, 12.0f }, { 3, -6.0f } }, 100.0, -6.0f, 0.1f },
        // Resonant high-pass: q 3 peaks 9.54 dB at the cut-off; the low shelf below it.
        { 14, { { 0, 100.0f }, { 2, 0.0f }, { 3, 3.0f } }, 100.0, 9.54f, 0.1f },
        { 14, { { 1, 100.0f }, { 2, 12.0f } }, 40.0, 10.48f, 0.2f },
        // Six bands and twelve bands at their centres.
        { 15, { { 2, 9.0f } }, 540.0, 9.0f, 0.2f },
        { 16, { { 7, -15.0f } }, 3000.0, -15.0f, 0.5f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (gainDbAt (c.id, withValues (c.id, c.values), c.frequency), c.expectedDb, c.toleranceDb)
            << "product " << c.id << " at " << c.frequency << " Hz";
}

TEST (Equalisers, DesignsFollowScaleAndProportionalQWithinTheRate)
{
    // Six bands at frequency scale 0.5.
    DynamicsEngine six (15);
    six.prepare (48000.0);
    float l = 0.0f, r = 0.0f;
    six.process (&l, &r, withValues (15, { { 6, 0.5f } }).data());
    const double halved[6] = { 30.0, 90.0, 270.0, 800.0, 2400.0, 6000.0 };
    for (int b = 0; b < 6; ++b)
        EXPECT_EQ (six.filterSlot (b).left.frequency, halved[b]) << b;

    // Twelve bands: q 1.1 at 0 dB, 2.45 at 15 dB either way; 16 kHz held at 0.45 fs.
    DynamicsEngine twelve (16);
    twelve.prepare (32000.0);
    twelve.process (&l, &r, withValues (16, { { 0, 15.0f }, { 1, -15.0f } }).data());
    EXPECT_FLOAT_EQ (static_cast<float> (twelve.filterSlot (0).left.q), 2.45f);
    EXPECT_FLOAT_EQ (static_cast<float> (twelve.filterSlot (1).left.q), 2.45f);
    EXPECT_FLOAT_EQ (static_cast<float> (twelve.filterSlot (2).left.q), 1.1f);
    EXPECT_EQ (twelve.filterSlot (11).left.frequency, 14400.0);
}

TEST (MidSideShelves, SideShelvesLeaveMonoAloneAndNarrowTheLowEnd)
{
    const auto v = withValues (18, { { 2, -18.0f } });

    // A mono input has no side: only the (flat) mid shelves touch it.
    DynamicsEngine mono (18);
    mono.prepare (48000.0);
    const auto in = sine (60.0, 0.5f, 48000.0, 0.3);
    auto out = in;
    processAll (mono, out, v);
    for (std::size_t n = 0; n < in.size(); ++n)
        ASSERT_NEAR (out.left[n], in.left[n], 1.0e-6f) << n;

    // A side signal (left against right) loses 18 dB in the low end, nothing up high.
    auto sideGainDb = [&] (double frequency) {
        DynamicsEngine engine (18);
        engine.prepare (48000.0);
        auto side = sine (frequency, 0.1f, 48000.0, 0.5);
        for (auto& x : side.right)
            x = -x;
        auto processed = side;
        processAll (engine, processed, v);
        return steadyGainDb (side, processed);
    };
    EXPECT_NEAR (sideGainDb (30.0), -17.59f, 0.2f);
    EXPECT_NEAR (sideGainDb (8000.0), 0.0f, 0.1f);
}

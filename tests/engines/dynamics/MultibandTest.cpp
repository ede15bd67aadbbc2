// The three-band compressor (10) and the dynamic bells (17): bands that sum to the input,
// independent detectors, the meters, and where the bells sit.
#include "DynamicsTestSupport.h"

#include <gtest/gtest.h>

using namespace dynamicstest;
using vyksuite::DynamicsEngine;

namespace
{
/** A quiet broadband mix: a low, a mid and a high tone. */
Stereo threeTones (float amplitude, double rate, double seconds)
{
    Stereo s (static_cast<std::size_t> (rate * seconds));
    for (std::size_t n = 0; n < s.size(); ++n)
    {
        const double t = static_cast<double> (n) / rate;
        const auto x = static_cast<float> (std::sin (2.0 * M_PI * 70.0 * t) + std::sin (2.0 * M_PI * 900.0 * t) + std::sin (2.0 * M_PI * 9000.0 * t));
        s.left[n] = amplitude * x;
        s.right[n] = -0.5f * amplitude * x;
    }
    return s;
}
} // namespace

TEST (ThreeBandCompressor, BandsBelowTheKneeSumToTheInputTimesTheMakeup)
{
    DynamicsEngine engine (10);
    engine.prepare (44100.0);
    const auto in = threeTones (0.01f, 44100.0, 1.0);
    auto out = in;
    processAll (engine, out, withValues (10, { { 2, 0.0f }, { 3, 0.0f }, { 4, 0.0f }, { 6, 6.0f } }));
    const float makeup = std::pow (10.0f, 0.3f);
    for (std::size_t n = 0; n < in.size(); ++n)
    {
        ASSERT_NEAR (out.left[n], in.left[n] * makeup, 1.0e-7f) << n;
        ASSERT_NEAR (out.right[n], in.right[n] * makeup, 1.0e-7f) << n;
    }
    EXPECT_EQ (engine.gainReductionDb(), 0.0f);
}

TEST (ThreeBandCompressor, MeterShowsTheLargestBandReductionNotTheSum)
{
    // Each band's detector hears only its band, so its reduction does not depend on the
    // other thresholds: with all three low the meter is the largest of the three alone.
    const auto in = threeTones (0.3f, 48000.0, 0.5);
    auto reductionWith = [&] (float low, float mid, float high) {
        DynamicsEngine engine (10);
        engine.prepare (48000.0);
        auto out = in;
        processAll (engine, out, withValues (10, { { 2, low }, { 3, mid }, { 4, high } }));
        return engine.gainReductionDb();
    };
    const float lowOnly = reductionWith (-40.0f, 0.0f, 0.0f);
    const float midOnly = reductionWith (0.0f, -40.0f, 0.0f);
    const float highOnly = reductionWith (0.0f, 0.0f, -40.0f);
    ASSERT_GT (std::min ({ lowOnly, midOnly, highOnly }), 5.0f);
    EXPECT_EQ (reductionWith (-40.0f, -40.0f, -40.0f), std::max ({ lowOnly, midOnly, highOnly }));
}

TEST (ThreeBandCompressor, LowBandReactsMoreSlowly)
{
    // 5 ms into a loud burst the mid band (3 ms attack) is nearly at its final reduction,
    // the low band (20 ms) far from it. Only the band under test has a low threshold.
    auto fractionAfter5ms = [] (double frequency, int band) {
        auto reductionAfter = [&] (double seconds) {
            DynamicsEngine engine (10);
            engine.prepare (48000.0);
            auto s = sine (frequency, 0.8f, 48000.0, seconds);
            auto v = withValues (10, { { 2, 0.0f }, { 3, 0.0f }, { 4, 0.0f } });
            v[static_cast<std::size_t> (2 + band)] = -30.0f;
            processAll (engine, s, v);
            return engine.gainReductionDb();
        };
        return reductionAfter (0.005) / reductionAfter (0.5);
    };
    EXPECT_GT (fractionAfter5ms (1500.0, 1), 0.8f);
    EXPECT_LT (fractionAfter5ms (40.0, 0), 0.5f);
}

TEST (DynamicBells, BelowTheThresholdTheBellsAreFlatAndTransparent)
{
    DynamicsEngine engine (17);
    engine.prepare (48000.0);
    const auto in = threeTones (0.001f, 48000.0, 0.5);
    auto out = in;
    processAll (engine, out, defaultsOf (17));
    EXPECT_EQ (out.left, in.left);
    EXPECT_EQ (out.right, in.right);
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ (engine.bandGainDb (b), 0.0f) << b;
    EXPECT_EQ (engine.gainReductionDb(), 0.0f);
}

TEST (DynamicBells, ALoudBandMovesItsBellToTheFullRange)
{
    // A 600 Hz tone at -6 dB, 24 dB above the threshold: band 1 cuts by its full 6 dB.
    const auto in = sine (600.0, 0.5f, 48000.0, 0.5);
    DynamicsEngine cut (17);
    cut.prepare (48000.0);
    auto out = in;
    processAll (cut, out, withValues (17, { { 6, -30.0f } }));
    EXPECT_EQ (cut.bandGainDb (1), -6.0f);
    EXPECT_EQ (cut.gainReductionDb(), 6.0f);

    // A positive range boosts instead, and the meter shows no cut for it.
    DynamicsEngine boost (17);
    boost.prepare (48000.0);
    out = in;
    processAll (boost, out, withValues (17, { { 0, 0.0f }, { 1, 6.0f }, { 2, 0.0f }, { 3, 0.0f }, { 6, -30.0f } }));
    EXPECT_EQ (boost.bandGainDb (1), 6.0f);
    EXPECT_EQ (boost.gainReductionDb(), 0.0f);
}

TEST (DynamicBells, DetectorsHearTheUnprocessedInput)
{
    // However deep the low bell cuts, the bands above measure the same levels.
    const auto in = threeTones (0.3f, 48000.0, 0.3);
    float bands[2][4];
    const float lowRanges[2] = { 0.0f, -18.0f };
    for (int i = 0; i < 2; ++i)
    {
        DynamicsEngine engine (17);
        engine.prepare (48000.0);
        auto out = in;
        processAll (engine, out, withValues (17, { { 0, lowRanges[i] }, { 6, -40.0f } }));
        for (int b = 0; b < 4; ++b)
            bands[i][b] = engine.bandGainDb (b);
    }
    EXPECT_NE (bands[0][0], bands[1][0]);
    for (int b = 1; b < 4; ++b)
        EXPECT_EQ (bands[0][b], bands[1][b]) << b;
}

TEST (DynamicBells, FrequencyScaleMovesTheBellsWithinTheRate)
{
    DynamicsEngine engine (17);
    engine.prepare (32000.0);
    float l = 0.1f, r = 0.1f;
    engine.process (&l, &r, withValues (17, { { 4, 2.0f } }).data());
    const double expected[4] = { 240.0, 1200.0, 5600.0, 14400.0 };  // 18000 held at 0.45 fs
    for (int b = 0; b < 4; ++b)
    {
        EXPECT_EQ (engine.filterSlot (b).left.frequency, expected[b]) << b;
        EXPECT_EQ (engine.filterSlot (b).right.frequency, expected[b]) << b;
        EXPECT_EQ (engine.filterSlot (12 + b).left.frequency, expected[b]) << b;
    }
    EXPECT_EQ (engine.latencySamples(), 0);
}

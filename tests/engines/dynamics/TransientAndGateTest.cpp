// The transient shaper (6) and the gate (7): their envelopes and state machine at chosen
// instants, on DC steps whose detector levels are known exactly.
#include "DynamicsTestSupport.h"

#include <gtest/gtest.h>

using namespace dynamicstest;
using vyksuite::DynamicsEngine;

namespace
{
float levelOf (float db) { return std::pow (10.0f, db / 20.0f); }

/** Feeds a constant level for the given time; returns the largest reduction seen. */
float hold (DynamicsEngine& engine, float level, const Values& v, double seconds, float* lastOut = nullptr)
{
    float largest = 0.0f;
    const auto frames = static_cast<int> (seconds * engine.getSampleRate());
    for (int n = 0; n < frames; ++n)
    {
        float l = level, r = level;
        engine.process (&l, &r, v.data());
        largest = std::max (largest, engine.gainReductionDb());
        if (lastOut != nullptr)
            *lastOut = l;
    }
    return largest;
}

/** Frames from the step down to silence until the gate starts to close. */
int framesUntilClosing (float holdMs)
{
    DynamicsEngine engine (7);
    engine.prepare (48000.0);
    const auto v = withValues (7, { { 2, holdMs } });
    hold (engine, levelOf (-20.0f), v, 0.2);
    for (int n = 0; n < 96000; ++n)
    {
        float l = 0.0f, r = 0.0f;
        engine.process (&l, &r, v.data());
        if (engine.gainReductionDb() > 0.0f)
            return n;
    }
    return -1;
}
} // namespace

TEST (TransientShaper, NeutralGainsLeaveOnlyTheOutputTrim)
{
    DynamicsEngine engine (6);
    engine.prepare (48000.0);
    const auto in = sine (150.0, 0.8f, 48000.0, 0.5);
    auto out = in;
    processAll (engine, out, withValues (6, { { 0, 0.0f }, { 1, 0.0f }, { 4, -6.0f } }));
    const float trim = std::pow (10.0f, -0.3f);
    for (std::size_t n = 0; n < in.size(); ++n)
        ASSERT_NEAR (out.left[n], in.left[n] * trim, 1.0e-7f) << n;
    EXPECT_EQ (engine.gainReductionDb(), 0.0f);
}

TEST (TransientShaper, AttackGainOnOnsetsAndNoShapingOnASteadyLevel)
{
    // A step from silence: the fast envelope leads, the full attack gain applies, and the
    // meter shows only cuts.
    DynamicsEngine cut (6), boost (6);
    cut.prepare (48000.0);
    boost.prepare (48000.0);
    EXPECT_NEAR (hold (cut, 0.5f, withValues (6, { { 0, -6.0f } }), 0.005), 6.0f, 0.01f);
    EXPECT_EQ (hold (boost, 0.5f, withValues (6, { { 0, 6.0f } }), 0.005), 0.0f);

    // Held long enough, both envelopes sit on the level: no weight, no shaping.
    float out = 0.0f;
    hold (cut, 0.5f, withValues (6, { { 0, -6.0f } }), 1.0, &out);
    EXPECT_EQ (cut.gainReductionDb(), 0.0f);
    EXPECT_EQ (out, 0.5f);
}

TEST (TransientShaper, SustainGainActsInTheDecayAboveTheFloor)
{
    auto tailAfter = [] (float sustainDb) {
        DynamicsEngine engine (6);
        engine.prepare (48000.0);
        const auto v = withValues (6, { { 0, 0.0f }, { 1, sustainDb }, { 3, 300.0f } });
        hold (engine, 0.5f, v, 0.3);
        float out = 0.0f;
        hold (engine, 0.1f, v, 0.05, &out);  // the level falls: the slow envelope leads
        return out;
    };
    EXPECT_GT (tailAfter (12.0f), 1.5f * tailAfter (0.0f));
    EXPECT_LT (tailAfter (-12.0f), 0.5f * tailAfter (0.0f));
}

TEST (Gate, ClosedGainExpandsDownwardsWithinTheRange)
{
    struct Case
    {
        float levelDb, expansion, rangeDb, expectedDb;
    };
    const Case cases[] = {
        { -50.0f, 2.0f, 90.0f, 10.0f },   // 10 dB below the threshold at 2:1
        { -50.0f, 8.0f, 60.0f, 60.0f },   // 70 dB by the ratio, limited by the range
        { -50.0f, 1.0f, 60.0f, 0.0f },    // expansion 1 never attenuates
        { -70.0f, 8.0f, 0.0f, 0.0f },     // nor does range 0
    };
    for (const auto& c : cases)
    {
        DynamicsEngine engine (7);
        engine.prepare (48000.0);
        const auto v = withValues (7, { { 1, c.rangeDb }, { 6, c.expansion } });
        hold (engine, levelOf (c.levelDb), v, 3.0);
        EXPECT_NEAR (engine.gainReductionDb(), c.expectedDb, 0.01f) << c.levelDb << " " << c.expansion << " " << c.rangeDb;
    }
}

TEST (Gate, HysteresisKeepsItOpenAndHoldDelaysTheClose)
{
    // Between the threshold (-40 dB) and 6 dB below it the gate stays open for good.
    DynamicsEngine engine (7);
    engine.prepare (48000.0);
    const auto v = withValues (7, { { 2, 0.0f } });
    hold (engine, levelOf (-38.0f), v, 0.1);
    float largest = 0.0f;
    for (int swing = 0; swing < 20; ++swing)
        largest = std::max (largest, hold (engine, levelOf (swing % 2 == 0 ? -44.0f : -38.0f), v, 0.1));
    EXPECT_EQ (largest, 0.0f);

    // Without hold it closes on the first frame below the band; 50 ms of hold at 48 kHz
    // keep it open for 2400 frames more.
    const int immediate = framesUntilClosing (0.0f);
    ASSERT_GT (immediate, 0);
    EXPECT_EQ (framesUntilClosing (50.0f) - immediate, 2400);
}

TEST (Gate, MeterReadsZeroOpenAndTheRangeClosed)
{
    DynamicsEngine engine (7);
    engine.prepare (44100.0);
    const auto v = withValues (7, { { 1, 45.0f } });
    hold (engine, 0.5f, v, 0.5);
    EXPECT_EQ (engine.gainReductionDb(), 0.0f);
    hold (engine, 0.0f, v, 3.0);
    EXPECT_NEAR (engine.gainReductionDb(), 45.0f, 1.0e-3f);
    EXPECT_EQ (engine.latencySamples(), 0);
}

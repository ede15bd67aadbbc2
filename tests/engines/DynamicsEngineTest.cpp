/*
 * Tests the dynamics engine built with id 8, the de-esser, through its flat 32-float parameter
 * array. Parameter 0 is the band frequency, 2 the range, 3 listen, 5 release in ms and 6 mix in
 * percent. The helpers drive a fixed, deterministic stereo tone and return interleaved outputs, so
 * whole runs can be compared with ==. The checks cover null or non-finite parameters falling back
 * to defaults, clamping, non-finite input, invalid sample rates, unsupported ids, band queries and
 * mix at zero.
 */
#include "engines/dynamics/DynamicsEngine.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

using vyksuite::DynamicsEngine;

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

using Values = std::array<float, 32>;

Values deEsserDefaults()
{
    // Unset entries beyond index 6 are zero.
    return { 6500.0f, -24.0f, 9.0f, 0.0f, 1.0f, 70.0f, 100.0f };
}

/** Runs a few hundred frames of a loud sibilant tone and collects the outputs. */
std::vector<float> run (DynamicsEngine& engine, const float* values, int frames = 600)
{
    std::vector<float> out;
    for (int n = 0; n < frames; ++n)
    {
        // 0.93 rad per sample at 44.1 kHz is about 6.5 kHz, inside the default band, so the
        // detector reduces.
        float l = 0.8f * std::sin (0.93f * static_cast<float> (n));
        float r = 0.6f * std::cos (0.91f * static_cast<float> (n));
        engine.process (&l, &r, values);
        out.push_back (l);
        out.push_back (r);
    }
    return out;
}

std::vector<float> runWith (const Values& values)
{
    // A fresh engine per call, so the output depends only on the values passed.
    DynamicsEngine engine (8);
    engine.prepare (44100.0);
    return run (engine, values.data());
}
} // namespace

TEST (DynamicsEngine, NullValuesMeanDefaults)
{
    DynamicsEngine withNull (8), withDefaults (8);
    withNull.prepare (44100.0);
    withDefaults.prepare (44100.0);
    const auto defaults = deEsserDefaults();
    EXPECT_EQ (run (withNull, nullptr), run (withDefaults, defaults.data()));
}

TEST (DynamicsEngine, ParameterIntakeClampsAndDefaults)
{
    const auto reference = runWith (deEsserDefaults());
    const auto lowest = [] {
        Values v { 2000.0f, -60.0f, 0.0f, 0.0f, 0.4f, 10.0f, 0.0f };
        return runWith (v);
    }();
    const auto highest = [] {
        Values v { 12000.0f, 0.0f, 24.0f, 1.0f, 4.0f, 300.0f, 100.0f };
        return runWith (v);
    }();

    // Each of the seven parameters, set to NaN, +inf or −inf, must give output bit-identical to
    // the defaults, so a non-finite value falls back to that parameter's default.
    for (int i = 0; i < 7; ++i)
    {
        for (float bad : { notANumber, inf, -inf })
        {
            auto v = deEsserDefaults();
            v[static_cast<size_t> (i)] = bad;
            EXPECT_EQ (runWith (v), reference) << "parameter " << i << " value " << bad;
        }
    }

    // Every entry lies beyond its limit, so a run must match the run at the clamp limits:
    // 2000..12000, -60..0, 0..24, 0..1, 0.4..4, 10..300 and 0..100.
    Values below { 0.0f, -1000.0f, -5.0f, -1.0f, 0.0f, 0.0f, -50.0f };
    Values above { 1.0e6f, 50.0f, 100.0f, 7.0f, 40.0f, 1.0e5f, 500.0f };
    EXPECT_EQ (runWith (below), lowest);
    EXPECT_EQ (runWith (above), highest);
}

TEST (DynamicsEngine, NonFiniteInputBecomesSilenceOnItsChannelOnly)
{
    DynamicsEngine engine (8), clean (8);
    engine.prepare (48000.0);
    clean.prepare (48000.0);

    Values mixZero = deEsserDefaults();
    mixZero[6] = 0.0f;  // the output is the sanitised dry input
    float l = notANumber, r = 0.25f;
    engine.process (&l, &r, mixZero.data());
    EXPECT_EQ (l, 0.0f);
    EXPECT_EQ (r, 0.25f);

    // The filter state saw a 0, not the NaN: the engine goes on like one fed a 0.
    float cl = 0.0f, cr = 0.25f;
    // The clean engine gets a 0 where the other got NaN, so later identical frames reveal any
    // leftover trace of the NaN.
    clean.process (&cl, &cr, mixZero.data());
    for (int n = 0; n < 64; ++n)
    {
        float a = 0.3f, b = -0.3f, c = 0.3f, d = -0.3f;
        engine.process (&a, &b, nullptr);
        clean.process (&c, &d, nullptr);
        ASSERT_EQ (a, c);
        ASSERT_EQ (b, d);
    }
}

TEST (DynamicsEngine, InvalidSampleRatesRunAt44100)
{
    // Zero, 4000, negative, NaN and infinite rates fall back to 44100, while 8000 is accepted, so
    // the lowest accepted rate lies above 4000 and at most 8000.
    for (double rate : { 0.0, 4000.0, -48000.0, std::nan (""), std::numeric_limits<double>::infinity() })
    {
        DynamicsEngine engine (8);
        engine.prepare (rate);
        EXPECT_EQ (engine.getSampleRate(), 44100.0) << rate;
    }
    DynamicsEngine engine (8);
    engine.prepare (8000.0);
    EXPECT_EQ (engine.getSampleRate(), 8000.0);
}

TEST (DynamicsEngine, UnsupportedIdsPassAudioThrough)
{
    for (int id : { 0, 1, 21, -3 })
    {
        // Ids other than 8 give exact pass-through with no reduction and no latency.
        DynamicsEngine engine (id);
        engine.prepare (48000.0);
        for (int n = 0; n < 100; ++n)
        {
            const float inL = 0.9f * std::sin (0.7f * static_cast<float> (n)), inR = -0.5f;
            float l = inL, r = inR;
            engine.process (&l, &r, nullptr);
            ASSERT_EQ (l, inL) << id;
            ASSERT_EQ (r, inR) << id;
        }
        EXPECT_EQ (engine.gainReductionDb(), 0.0f);
        EXPECT_EQ (engine.latencySamples(), 0);
    }
}

TEST (DynamicsEngine, BandQueryClampsAndReadsZeroForTheDeEsser)
{
    DynamicsEngine engine (8);
    engine.prepare (48000.0);
    run (engine, nullptr);
    for (int band : { -1, 0, 1, 2, 3, 7 })
        EXPECT_EQ (engine.bandGainDb (band), 0.0f);
}

TEST (DynamicsEngine, MixZeroOutputsTheDryInputWhileTheDetectorRuns)
{
    DynamicsEngine engine (8);
    engine.prepare (44100.0);
    Values v = deEsserDefaults();
    // Mix is in percent: 0 gives the dry signal bit for bit, yet the reduction still reaches the
    // full 9 dB range.
    v[6] = 0.0f;
    for (int n = 0; n < 2000; ++n)
    {
        const float in = 0.7f * std::sin (2.0f * static_cast<float> (M_PI) * 6500.0f * static_cast<float> (n) / 44100.0f);
        float l = in, r = in;
        engine.process (&l, &r, v.data());
        ASSERT_EQ (l, in);
    }
    // The detector kept running: the band is loud, the reduction is at the range.
    EXPECT_FLOAT_EQ (engine.gainReductionDb(), 9.0f);
}

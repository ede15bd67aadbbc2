#include "engines/dynamics/DeEsser.h"
#include "engines/dynamics/DynamicsEngine.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

using vyksuite::DynamicsEngine;

namespace
{
using Values = std::array<float, 32>;

Values defaults()
{
    return { 6500.0f, -24.0f, 9.0f, 0.0f, 1.0f, 70.0f, 100.0f };
}

float sine (double frequency, double rate, int n, float amplitude)
{
    return amplitude * static_cast<float> (std::sin (2.0 * M_PI * frequency * n / rate));
}

/** Steady output amplitude (peak over the last 2000 frames) of a sine after settling. */
float settledPeak (double frequency, float amplitude, Values v = defaults(), double rate = 44100.0)
{
    DynamicsEngine engine (8);
    engine.prepare (rate);
    float peak = 0.0f;
    const int frames = static_cast<int> (rate);  // one second
    for (int n = 0; n < frames; ++n)
    {
        float l = sine (frequency, rate, n, amplitude), r = l;
        engine.process (&l, &r, v.data());
        if (n >= frames - 2000)
            peak = std::max (peak, std::abs (l));
    }
    return peak;
}
} // namespace

TEST (DeEsser, QuietBandPassesBitExactly)
{
    DynamicsEngine engine (8);
    engine.prepare (44100.0);
    // Loud but far below the band: the band level stays under threshold - 3 dB.
    for (int n = 0; n < 44100; ++n)
    {
        const float in = sine (150.0, 44100.0, n, 0.9f);
        float l = in, r = -in;
        engine.process (&l, &r, nullptr);
        ASSERT_EQ (l, in) << n;
        ASSERT_EQ (r, -in) << n;
    }
    EXPECT_EQ (engine.gainReductionDb(), 0.0f);
}

TEST (DeEsser, RangeZeroDisablesTheReduction)
{
    Values v = defaults();
    v[2] = 0.0f;
    DynamicsEngine engine (8);
    engine.prepare (44100.0);
    for (int n = 0; n < 20000; ++n)
    {
        const float in = sine (6500.0, 44100.0, n, 0.9f);
        float l = in, r = in;
        engine.process (&l, &r, v.data());
        ASSERT_EQ (l, in);
    }
    EXPECT_EQ (engine.gainReductionDb(), 0.0f);
}

TEST (DeEsser, CentredSineIsReducedByTheFullRange)
{
    // The overshoot stays above 10.3 dB, so the range limits the reduction to 9 dB.
    EXPECT_NEAR (settledPeak (6500.0, 0.5f), 0.5f * std::pow (10.0f, -9.0f / 20.0f), 0.002f);
}

TEST (DeEsser, OffCentreSineIsReducedLess)
{
    const float centred = settledPeak (6500.0, 0.5f) / 0.5f;
    const float above = settledPeak (11000.0, 0.5f) / 0.5f;
    const float below = settledPeak (3000.0, 0.5f) / 0.5f;
    EXPECT_GT (above, centred + 0.1f);
    EXPECT_GT (below, centred + 0.1f);
    EXPECT_LT (above, 1.0f);
}

TEST (DeEsser, GainComputerAtTheThresholdGivesTheKneeValue)
{
    // Envelope exactly at a threshold of -20 dB: o = 0.
    EXPECT_FLOAT_EQ (vyksuite::deEsserReduction (0.1f, -20.0f, 24.0f), 0.65625f);
    EXPECT_FLOAT_EQ (vyksuite::deEsserReduction (1.0f, -20.0f, 9.0f), 9.0f);
    EXPECT_EQ (vyksuite::deEsserReduction (0.01f, -20.0f, 24.0f), 0.0f);
}

TEST (DeEsser, ListenCrossFadesToTheBand)
{
    // Listen 1 at a frequency where the band has gain 1 and the input is loud: the output
    // is the band signal, unattenuated, whatever threshold and range say.
    Values v = defaults();
    v[3] = 1.0f;
    EXPECT_NEAR (settledPeak (6500.0, 0.5f, v), 0.5f, 0.002f);

    // Listen 0.5 is the average of the de-essed signal and the band.
    Values half = defaults();
    half[3] = 0.5f;
    const float deEssed = 0.5f * std::pow (10.0f, -9.0f / 20.0f);
    EXPECT_NEAR (settledPeak (6500.0, 0.5f, half), 0.5f * (deEssed + 0.5f), 0.003f);
}

TEST (DeEsser, BandCentreIsLimitedByTheSampleRate)
{
    // At 8 kHz a requested 6.5 kHz band is designed at 3.6 kHz: a 3.6 kHz tone passes the
    // band at full level with listen on.
    Values v = defaults();
    v[3] = 1.0f;
    EXPECT_NEAR (settledPeak (3600.0, 0.5f, v, 8000.0), 0.5f, 0.01f);
    v[0] = 12000.0f;
    EXPECT_NEAR (settledPeak (9922.5, 0.5f, v, 22050.0), 0.5f, 0.01f);
    EXPECT_LT (settledPeak (12000.0 * 22050.0 / 44100.0, 0.5f, v, 22050.0), 0.45f);
}

TEST (DeEsser, DetectorAttacksFastAndReleasesWithTheReleaseTime)
{
    DynamicsEngine engine (8);
    const double rate = 48000.0;
    engine.prepare (rate);
    Values v = defaults();
    v[5] = 100.0f;  // ms

    // A burst: within 2 ms of onset the reduction has reached the range.
    int n = 0;
    for (; n < static_cast<int> (0.002 * rate); ++n)
    {
        float l = sine (6500.0, rate, n, 0.5f), r = l;
        engine.process (&l, &r, v.data());
    }
    EXPECT_FLOAT_EQ (engine.gainReductionDb(), 9.0f);
    for (; n < static_cast<int> (0.1 * rate); ++n)
    {
        float l = sine (6500.0, rate, n, 0.5f), r = l;
        engine.process (&l, &r, v.data());
    }

    // After it ends the reduction decays over roughly the release time: still reducing
    // after 50 ms, gone after 400 ms.
    auto silence = [&] (double seconds) {
        for (int k = 0; k < static_cast<int> (seconds * rate); ++k)
        {
            float l = 0.0f, r = 0.0f;
            engine.process (&l, &r, v.data());
        }
    };
    silence (0.05);
    EXPECT_GT (engine.gainReductionDb(), 0.0f);
    silence (0.35);
    EXPECT_EQ (engine.gainReductionDb(), 0.0f);
}

TEST (DeEsser, OneDetectorDrivesBothChannels)
{
    DynamicsEngine engine (8);
    engine.prepare (44100.0);
    float peakRight = 0.0f;
    for (int n = 0; n < 44100; ++n)
    {
        float l = sine (6500.0, 44100.0, n, 0.5f);
        float r = sine (6500.0, 44100.0, n, 0.01f);  // quiet band on the right
        engine.process (&l, &r, nullptr);
        if (n > 40000)
            peakRight = std::max (peakRight, std::abs (r));
    }
    EXPECT_NEAR (peakRight, 0.01f * std::pow (10.0f, -9.0f / 20.0f), 0.0002f);
}

TEST (DeEsser, ReductionStaysWithinTheRangeAndLatencyIsZero)
{
    DynamicsEngine engine (8);
    engine.prepare (44100.0);
    Values v = defaults();
    v[2] = 5.0f;
    for (int n = 0; n < 44100; ++n)
    {
        float l = sine (5000.0 + 3000.0 * std::sin (n * 1.0e-4), 44100.0, n, 0.05f + 0.9f * static_cast<float> (n % 4410) / 4410.0f);
        float r = l;
        engine.process (&l, &r, v.data());
        ASSERT_GE (engine.gainReductionDb(), 0.0f);
        ASSERT_LE (engine.gainReductionDb(), 5.0f);
    }
    EXPECT_EQ (engine.latencySamples(), 0);
}

// Regression: an enormous but finite input overflowed the band signal, the detector went
// to infinity and then NaN, and the de-esser stayed silent until the next prepare.
TEST (DeEsser, RecoversAtOnceAfterAnOverflowingInput)
{
    DynamicsEngine engine (8);
    engine.prepare (44100.0);
    for (int n = 0; n < 64; ++n)
    {
        float l = n % 2 == 0 ? 3.0e38f : -3.0e38f, r = l;
        engine.process (&l, &r, nullptr);
    }

    float peak = 0.0f;
    for (int n = 0; n < 4410; ++n)
    {
        const float in = sine (200.0, 44100.0, n, 0.5f);
        float l = in, r = in;
        engine.process (&l, &r, nullptr);
        ASSERT_TRUE (std::isfinite (l)) << n;
        if (n > 400)
            peak = std::max (peak, std::abs (l));
    }
    EXPECT_NEAR (peak, 0.5f, 0.01f);
    EXPECT_TRUE (std::isfinite (engine.gainReductionDb()));
}

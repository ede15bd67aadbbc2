/*
 * Unit tests for the small DSP helpers the dynamics code builds on. They cover one-pole smoothing
 * with a time constant in milliseconds and its coefficient cache, flushing of tiny values, dB and
 * gain conversions, the soft-knee reduction curve, the one-pole crossover, and saturation with
 * twice-oversampled shaping.
 */
#include "engines/dynamics/Crossover.h"
#include "engines/dynamics/Envelope.h"
#include "engines/dynamics/GainComputer.h"
#include "engines/dynamics/Saturation.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vyksuite;

TEST (Envelope, TimeConstantReachesOneMinusOneOverE)
{
    float state = 0.0f;
    // 480 steps at 48 kHz is 10 ms, one time constant, so a step input reaches 1 − 1/e ≈ 0.632.
    for (int n = 0; n < 480; ++n)
        smoothingStep (state, 1.0f, 10.0f, 48000.0);
    EXPECT_NEAR (state, 1.0f - std::exp (-1.0f), 1.0e-4f);
}

TEST (Envelope, ZeroTimeIsTheFloor)
{
    // Zero, negative and 0.0005 ms all give the same result as 0.001 ms, so that value acts as the
    // floor.
    for (float t : { 0.0f, -5.0f, 0.0005f })
    {
        float a = 0.2f, b = 0.2f;
        smoothingStep (a, 0.9f, t, 44100.0);
        smoothingStep (b, 0.9f, 0.001f, 44100.0);
        EXPECT_EQ (a, b) << t;
        EXPECT_NEAR (a, 0.9f, 1.0e-6f);  // practically an immediate jump
    }
}

TEST (Envelope, CoefficientCacheGivesTheComputedValue)
{
    EnvelopeCoefficientCache cache;
    // 70 appears twice so that the second lookup is served from the cache. Exact equality is
    // required.
    for (float t : { 70.0f, 70.0f, 0.25f, 0.0f, 300.0f })
        for (double fs : { 44100.0, 96000.0 })
            EXPECT_EQ (cache.get (t, fs), envelopeCoefficient (t, fs)) << t << " " << fs;
}

TEST (Envelope, FlushesTinyStates)
{
    float state = 1.0e-24f;
    smoothingStep (state, 0.0f, 0.001f, 48000.0);
    // 1e-24 is flushed, -9e-26 is flushed and 2e-25 is kept, so the flush threshold magnitude lies
    // between 9e-26 and 2e-25.
    EXPECT_EQ (state, 0.0f);
    EXPECT_EQ (flushDenormal (-9.0e-26f), 0.0f);
    EXPECT_EQ (flushDenormal (2.0e-25f), 2.0e-25f);
}

TEST (GainComputer, LevelConversions)
{
    // Silence maps to a floor of -240 dB instead of minus infinity.
    EXPECT_EQ (levelDb (0.0f), -240.0f);
    EXPECT_EQ (levelDb (1.0f), 0.0f);
    EXPECT_NEAR (levelDb (0.5f), -6.0206f, 1.0e-4f);
    EXPECT_EQ (dbToGain (0.0f), 1.0f);
    EXPECT_NEAR (dbToGain (-20.0f), 0.1f, 1.0e-7f);
    EXPECT_EQ (reductionToGain (0.0f), 1.0f);
    // 9 dB of reduction is 10^(-9/20) ≈ 0.3548.
    EXPECT_NEAR (reductionToGain (9.0f), 0.354813f, 1.0e-6f);
}

TEST (GainComputer, SoftKneeExamples)
{
    const struct
    {
        float overshoot, slope, knee, expected;
    } cases[] = {
        { -3.0f, 0.875f, 6.0f, 0.0f },
        { -10.0f, 0.875f, 6.0f, 0.0f },
        { 0.0f, 0.875f, 6.0f, 0.65625f },
        { 3.0f, 0.875f, 6.0f, 2.625f },
        { 10.0f, 0.875f, 6.0f, 8.75f },
        { 0.0f, 0.5f, 3.0f, 0.1875f },
        { 0.0f, 0.5f, 12.0f, 0.75f },
        { -1.0f, 0.75f, 0.0f, 0.0f },  // hard knee
        { 4.0f, 0.75f, 0.0f, 3.0f },
        { 4.0f, 0.75f, -2.0f, 3.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (softKneeReduction (c.overshoot, c.slope, c.knee), c.expected)
            << c.overshoot << " " << c.slope << " " << c.knee;
}

TEST (Crossover, LowBandAndComplementSumToTheInput)
{
    // For 200 Hz at 48 kHz this is 1 − e^(-0.02618) ≈ 0.0258.
    const float c = onePoleCoefficient (200.0, 48000.0);
    EXPECT_FLOAT_EQ (c, static_cast<float> (1.0 - std::exp (-2.0 * M_PI * 200.0 / 48000.0)));

    float state = 0.0f;
    for (int n = 0; n < 48000; ++n)
        onePoleLowStep (state, 1.0f, c);
    EXPECT_NEAR (state, 1.0f, 1.0e-5f);  // DC ends up in the low band
}

TEST (Saturation, UnitySlopeAndLimit)
{
    // Near zero the slope is 1, and large inputs approach ±1/drive (0.5 for drive 2, 0.25 for 4).
    EXPECT_NEAR (saturate (1.0e-4f, 2.0f), 1.0e-4f, 1.0e-9f);
    EXPECT_NEAR (saturate (100.0f, 2.0f), 0.5f, 1.0e-6f);
    EXPECT_NEAR (saturate (-100.0, 4.0), -0.25, 1.0e-12);
}

TEST (Saturation, TwiceOversampledShaping)
{
    float previous = 0.0f;
    double decimator = 0.0;
    auto identity = [] (double v) { return v; };

    // First sub-step on the midpoint 0.5, second on 1.0, each through d += 0.65 (y - d).
    const double out = oversampleTwice (1.0f, previous, decimator, identity);
    // Midpoint (0 + 1)/2 = 0.5 gives d = 0.325. Then d = 0.325 + 0.65·0.675 = 0.76375. previous
    // takes the input, and the decimator state equals the output.
    const double afterMid = 0.65 * 0.5;
    EXPECT_DOUBLE_EQ (out, afterMid + 0.65 * (1.0 - afterMid));
    EXPECT_EQ (previous, 1.0f);
    EXPECT_EQ (decimator, out);
}

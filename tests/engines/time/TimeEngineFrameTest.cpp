// The time engine's frame: the rate rule and line sizing of prepare, the latencies, the
// Hilbert coefficients, parameter intake, input cleaning, the dry/wet mix, and the delay
// line's read and write rules.
#include "engines/time/DelayLine.h"
#include "engines/time/TimeEngine.h"
#include "reference/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using vyksuite::DelayLine;
using vyksuite::TimeEngine;

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; }

std::vector<float> defaultsOf (int id)
{
    std::vector<float> values (32, 0.0f);
    const auto d = vyksuite::timeCatalog (id);
    for (int i = 0; i < d.parameterCount; ++i)
        values[static_cast<std::size_t> (i)] = d.parameters[i].defaultValue;
    return values;
}

/** Runs two engines of one product side by side over noise and says whether every output
    frame is bit for bit the same. */
bool sameOutput (int id, const float* valuesA, const float* valuesB, int frames = 3000)
{
    TimeEngine a (id), b (id);
    a.prepare (48000.0);
    b.prepare (48000.0);
    vykreference::Noise noise (5u);
    for (int n = 0; n < frames; ++n)
    {
        const float x = 0.5f * noise.next(), y = 0.5f * noise.next();
        float aL = x, aR = y, bL = x, bR = y;
        a.process (&aL, &aR, valuesA);
        b.process (&bL, &bR, valuesB);
        if (! sameBits (aL, bL) || ! sameBits (aR, bR))
            return false;
    }
    return true;
}
} // namespace

TEST (TimeEngineFrame, PrepareLimitsTheRate)
{
    const struct
    {
        double asked, adopted;
    } cases[] = {
        { std::numeric_limits<double>::quiet_NaN(), 48000.0 }, { std::numeric_limits<double>::infinity(), 48000.0 },
        { 4000.0, 8000.0 }, { -1.0, 8000.0 }, { 44100.0, 44100.0 }, { 1000000.0, 384000.0 },
    };
    for (const auto& c : cases)
    {
        TimeEngine engine (31);
        EXPECT_EQ (engine.getSampleRate(), 48000.0);
        engine.prepare (c.asked);
        EXPECT_EQ (engine.getSampleRate(), c.adopted) << c.asked;
    }
}

TEST (TimeEngineFrame, LinesAreSizedByTheRateAndKeepTheirStorage)
{
    TimeEngine engine (35);
    engine.prepare (48000.0);
    EXPECT_EQ (engine.mainLineLength(), 105856);
    EXPECT_EQ (engine.bankLineLength(), 19456);
    EXPECT_EQ (engine.auxLineLength(), 14416);
    EXPECT_EQ (engine.shortLineLength(), 2896);
    const std::size_t at48k = 4u * (2u * 105856u + 8u * 19456u + 2u * 14416u + 12u * 2896u);
    EXPECT_EQ (engine.memoryBytes(), at48k);

    engine.prepare (384000.0);
    EXPECT_EQ (engine.mainLineLength(), 845056);
    EXPECT_EQ (engine.bankLineLength(), 153856);
    EXPECT_EQ (engine.auxLineLength(), 115216);
    EXPECT_EQ (engine.shortLineLength(), 23056);
    const std::size_t at384k = 4u * (2u * 845056u + 8u * 153856u + 2u * 115216u + 12u * 23056u);
    EXPECT_EQ (engine.memoryBytes(), at384k);

    // Back at 48 kHz the lines are shorter, but the larger storage is kept, not reallocated.
    engine.prepare (48000.0);
    EXPECT_EQ (engine.mainLineLength(), 105856);
    EXPECT_EQ (engine.memoryBytes(), at384k);
}

TEST (TimeEngineFrame, LatencyOfTheFlangerAndTheShifterOnly)
{
    const struct
    {
        int id;
        double rate;
        int latency;
    } cases[] = {
        { 42, 48000.0, 576 }, { 42, 44100.0, 530 }, { 42, 96000.0, 1152 }, { 42, 8000.0, 96 }, { 42, 384000.0, 4608 },
        { 48, 48000.0, 64 }, { 48, 8000.0, 64 }, { 48, 384000.0, 64 }, { 31, 48000.0, 0 }, { 41, 96000.0, 0 }, { 47, 44100.0, 0 },
    };
    for (const auto& c : cases)
    {
        TimeEngine engine (c.id);
        engine.prepare (c.rate);
        EXPECT_EQ (engine.latencySamples(), c.latency) << c.id << " at " << c.rate;
    }
}

TEST (TimeEngineFrame, HilbertCoefficientsAreTheWindowedTransformer)
{
    TimeEngine engine (48);
    engine.prepare (48000.0);
    EXPECT_EQ (engine.hilbertCoefficient (64), 0.0f);
    for (int k = 1; k <= 64; ++k)
    {
        if (k % 2 == 0)
        {
            EXPECT_EQ (engine.hilbertCoefficient (64 + k), 0.0f) << k;
            EXPECT_EQ (engine.hilbertCoefficient (64 - k), 0.0f) << k;
        }
        else
        {
            EXPECT_EQ (engine.hilbertCoefficient (64 + k), -engine.hilbertCoefficient (64 - k)) << k;
            EXPECT_GT (engine.hilbertCoefficient (64 + k), 0.0f) << k;
        }
    }
    // Next to the centre the Blackman window is almost 1: 2 / pi; at the edge it is near 0.
    EXPECT_NEAR (engine.hilbertCoefficient (65), 2.0 / M_PI * 0.9990125, 1.0e-6);
    EXPECT_NEAR (engine.hilbertCoefficient (127), 2.0 / (M_PI * 63.0) * 0.00021705, 1.0e-10);
}

TEST (TimeEngineFrame, NonFiniteValuesTakeTheDefaultAndOthersAreClamped)
{
    for (int id = 31; id <= 48; ++id)
    {
        const auto d = vyksuite::timeCatalog (id);
        const auto defaults = defaultsOf (id);
        for (int i = 0; i < d.parameterCount; ++i)
        {
            auto given = defaults, expected = defaults;
            const auto k = static_cast<std::size_t> (i);
            given[k] = notANumber;
            EXPECT_TRUE (sameOutput (id, given.data(), expected.data(), 600)) << id << " NaN " << d.parameters[i].id;
            given[k] = 1.0e9f;
            expected[k] = d.parameters[i].maximum;
            EXPECT_TRUE (sameOutput (id, given.data(), expected.data(), 600)) << id << " 1e9 " << d.parameters[i].id;
            given[k] = -infinity;
            expected[k] = d.parameters[i].defaultValue;
            EXPECT_TRUE (sameOutput (id, given.data(), expected.data(), 600)) << id << " -infinity " << d.parameters[i].id;
            given[k] = -1.0e9f;
            expected[k] = d.parameters[i].minimum;
            EXPECT_TRUE (sameOutput (id, given.data(), expected.data(), 600)) << id << " -1e9 " << d.parameters[i].id;
        }
        // No values at all: every parameter at its default.
        EXPECT_TRUE (sameOutput (id, nullptr, defaults.data())) << id;
    }
}

TEST (TimeEngineFrame, PassesAudioUntouchedBeforePrepareAndOutsideTheFamily)
{
    TimeEngine unprepared (31);
    TimeEngine foreign (49);
    foreign.prepare (48000.0);
    const auto values = defaultsOf (31);
    for (const float x : { 0.5f, notANumber, infinity, -3.0e38f })
    {
        for (auto* engine : { &unprepared, &foreign })
        {
            float l = x, r = -x;
            engine->process (&l, &r, values.data());
            EXPECT_TRUE (sameBits (l, x));
            EXPECT_TRUE (sameBits (r, -x));
        }
    }
}

TEST (TimeEngineFrame, MixZeroGivesTheCleanedInputDelayedByTheLatency)
{
    for (int id = 31; id <= 48; ++id)
    {
        TimeEngine engine (id);
        engine.prepare (44100.0);
        auto values = defaultsOf (id);
        values[static_cast<std::size_t> (vyksuite::timeCatalog (id).parameterCount - 1)] = 0.0f;
        const auto delay = static_cast<std::size_t> (engine.latencySamples());

        vykreference::Noise noise (9u);
        std::vector<float> inL, inR;
        for (int n = 0; n < 4000; ++n)
        {
            // Every 100th input is not finite: the dry signal is the cleaned input.
            inL.push_back (n % 100 == 50 ? notANumber : noise.next());
            inR.push_back (n % 100 == 70 ? -infinity : noise.next());
            float l = inL.back(), r = inR.back();
            engine.process (&l, &r, values.data());
            const auto k = static_cast<std::size_t> (n);
            const float expectedL = k >= delay && std::isfinite (inL[k - delay]) ? inL[k - delay] : 0.0f;
            const float expectedR = k >= delay && std::isfinite (inR[k - delay]) ? inR[k - delay] : 0.0f;
            ASSERT_TRUE (sameBits (l, expectedL)) << id << " frame " << n << ": " << l << " against " << expectedL;
            ASSERT_TRUE (sameBits (r, expectedR)) << id << " frame " << n << ": " << r << " against " << expectedR;
        }
    }
}

TEST (TimeEngineFrame, MixOneGivesTheWetSignalAlone)
{
    // Four taps at gain 0: the wet signal is silence, so nothing of the input may remain.
    TimeEngine engine (39);
    engine.prepare (48000.0);
    auto values = defaultsOf (39);
    for (const int gain : { 1, 4, 7, 10 })
        values[static_cast<std::size_t> (gain)] = 0.0f;
    values[14] = 1.0f;
    for (int n = 0; n < 2000; ++n)
    {
        float l = 0.7f, r = -0.4f;
        engine.process (&l, &r, values.data());
        ASSERT_EQ (l, 0.0f);
        ASSERT_EQ (r, 0.0f);
    }
}

TEST (TimeDelayLine, ReadsAreClampedAndInterpolated)
{
    DelayLine line;
    line.resize (10);
    for (int n = 1; n <= 6; ++n)
        line.write (static_cast<float> (n));  // the line holds 1..6, the next write goes to index 6

    EXPECT_EQ (line.read (1.0), 6.0f);   // read before the next write: the previous input
    EXPECT_EQ (line.read (0.0), 6.0f);   // 0 or less reads 1 sample
    EXPECT_EQ (line.read (-3.0), 6.0f);
    EXPECT_EQ (line.read (std::numeric_limits<double>::quiet_NaN()), 6.0f);
    EXPECT_EQ (line.read (2.5), 4.5f);   // between 5 and 4
    EXPECT_EQ (line.read (8.0), 0.0f);   // longest read: N - 2 = 8 samples, index 8, still empty
    EXPECT_EQ (line.read (100.0), line.read (8.0));

    line.write (7.0f);
    EXPECT_EQ (line.read (1.0), 7.0f);   // after the write: the current input

    // Interpolation across the end of the buffer: index 9 and the wrap to index 0.
    DelayLine ring;
    ring.resize (8);
    for (int n = 0; n < 8; ++n)
        ring.write (static_cast<float> (n));  // write position back at 0
    ring.write (10.0f);                        // index 0 now 10, write position 1
    EXPECT_EQ (ring.read (1.5), 8.5f);         // r = 7.5: between index 7 (7) and index 0 (10)
}

// Regression: an infinity stored in a line made every interpolated read across it NaN.
TEST (TimeDelayLine, StoresZeroInPlaceOfANonFiniteSample)
{
    DelayLine line;
    line.resize (16);
    line.write (1.0f);
    line.write (infinity);
    line.write (notANumber);
    line.write (-infinity);
    line.write (2.0f);
    EXPECT_EQ (line.read (4.0), 0.0f);
    EXPECT_EQ (line.read (3.0), 0.0f);
    EXPECT_EQ (line.read (2.5), 0.0f);
    EXPECT_EQ (line.read (1.5), 1.0f);  // halfway between 0 and 2
    EXPECT_EQ (line.read (4.5), 0.5f);  // halfway between 1 and 0
}

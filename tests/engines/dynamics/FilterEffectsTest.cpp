// The ladder (19) and the vowel filter (20): how the cut-off follows the envelope, the
// ladder's response with and without resonance, its runs and wide form against its frames,
// and where the formants sit.
#include "DynamicsTestSupport.h"
#include "engines/WideVectors.h"
#include "reference/DynamicsSignals.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace dynamicstest;
using vyksuite::DynamicsEngine;

namespace
{
Stereo runWith (int id, const Values& v, const Stereo& in, double rate)
{
    DynamicsEngine engine (id);
    engine.prepare (rate);
    auto out = in;
    processAll (engine, out, v);
    return out;
}

/** Power ratio in dB of out to in over the second half, left channel. */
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

/** The three resonators' design frequencies after one frame. */
std::array<double, 3> formantsFor (const Values& v, double rate = 48000.0)
{
    DynamicsEngine engine (20);
    engine.prepare (rate);
    float l = 0.0f, r = 0.0f;
    engine.process (&l, &r, v.data());
    return { engine.filterSlot (0).left.frequency, engine.filterSlot (1).left.frequency, engine.filterSlot (2).left.frequency };
}
} // namespace

TEST (Ladder, WithoutTrackingTheEnvelopeHasNoSay)
{
    // The envelope only moves the cut-off: with tracking 0 a fast and a slow response give
    // the same output bit for bit, and so does tracking -4 at the 20 Hz floor.
    const auto in = sine (220.0, 0.9f, 44100.0, 0.5);
    EXPECT_EQ (runWith (19, withValues (19, { { 4, 1.0f } }), in, 44100.0).left,
               runWith (19, withValues (19, { { 4, 500.0f } }), in, 44100.0).left);
    EXPECT_EQ (runWith (19, withValues (19, { { 0, 20.0f }, { 3, -4.0f } }), in, 44100.0).left,
               runWith (19, withValues (19, { { 0, 20.0f }, { 3, 0.0f } }), in, 44100.0).left);
}

TEST (Ladder, FullScaleTrackingIsHeldAtFourTenthsOfTheRate)
{
    // Tracking +4 on a full-scale square asks for 16 x 5 kHz; the cut-off is held at
    // 0.4 x 44100 = 17640 Hz, the same ladder as one set there without tracking.
    Stereo square (44100);
    for (std::size_t n = 0; n < square.size(); ++n)
        square.left[n] = square.right[n] = (n / 50) % 2 == 0 ? 1.0f : -1.0f;
    const auto tracked = runWith (19, withValues (19, { { 0, 5000.0f }, { 3, 4.0f } }), square, 44100.0);
    const auto fixed = runWith (19, withValues (19, { { 0, 17640.0f }, { 3, 0.0f } }), square, 44100.0);
    for (std::size_t n = 22050; n < square.size(); ++n)
        ASSERT_NEAR (tracked.left[n], fixed.left[n], 1.0e-6f) << n;
}

TEST (Ladder, RunsAndTheWideFormGiveTheBitsOfTheFrameEntry)
{
    // Varied material with the settings moving across their whole ranges, held over runs of
    // 1 to 300 frames, once as they come and once with the tracking at 0 (a cut-off that
    // holds still, which runs take another way); rendered frame by frame and in those runs,
    // with and without the wide form: all four alike, bit for bit.
    const double rate = 48000.0;
    std::vector<float> left, right;
    vykreference::makeVariedMaterial (rate, 3.0, left, right, 19u);
    const auto d = vyksuite::dynamicsCatalog (19);
    float lo[32] {}, hi[32] {};
    for (int i = 0; i < d.parameterCount; ++i)
    {
        lo[i] = d.parameters[i].minimum;
        hi[i] = d.parameters[i].maximum;
    }

    auto render = [&] (bool inRuns, bool tracking) {
        vykreference::Automation automation (lo, hi, d.parameterCount, rate, 5u);
        DynamicsEngine engine (19);
        engine.prepare (rate);
        Stereo out (left.size());
        out.left = left;
        out.right = right;
        std::uint32_t dice = 7u;
        for (std::size_t start = 0; start < left.size();)
        {
            dice = dice * 1664525u + 1013904223u;
            const auto length = std::min<std::size_t> (1 + (dice >> 8) % 300, left.size() - start);
            Values values {};
            std::copy_n (automation.next(), values.size(), values.begin());
            if (! tracking)
                values[3] = 0.0f;
            if (inRuns)
                engine.processBlock (&out.left[start], &out.right[start], static_cast<int> (length), values.data());
            else
                for (std::size_t n = start; n < start + length; ++n)
                    engine.process (&out.left[n], &out.right[n], values.data());
            start += length;
        }
        return out;
    };

    for (const bool tracking : { true, false })
    {
        const auto frames = render (false, tracking);
        float loudest = 0.0f;
        for (const float x : frames.left)
            loudest = std::max (loudest, std::abs (x));
        EXPECT_GT (loudest, 0.1f);

        for (const bool wide : { true, false })
        {
            vyksuite::allowWideVectors (wide);
            for (const bool inRuns : { false, true })
            {
                SCOPED_TRACE (testing::Message() << "tracking " << tracking << ", wide " << wide << ", in runs " << inRuns);
                const auto out = render (inRuns, tracking);
                EXPECT_EQ (std::memcmp (out.left.data(), frames.left.data(), 4 * left.size()), 0);
                EXPECT_EQ (std::memcmp (out.right.data(), frames.right.data(), 4 * left.size()), 0);
            }
        }
        vyksuite::allowWideVectors (true);
    }
}

TEST (Ladder, FourPolesWithoutResonanceAndAPeakWithIt)
{
    const double rate = 44100.0;
    const auto v0 = withValues (19, { { 0, 3000.0f }, { 1, 0.0f }, { 2, 0.0f } });
    auto gainAt = [&] (const Values& v, double frequency) {
        const auto in = sine (frequency, 0.001f, rate, 0.3);
        return steadyGainDb (in, runWith (19, v, in, rate));
    };
    // Quiet and undriven it is close to a linear four-pole low-pass.
    EXPECT_NEAR (gainAt (v0, 100.0), 0.0f, 0.1f);
    EXPECT_NEAR (gainAt (v0, 3000.0), -12.0f, 0.5f);
    EXPECT_LT (gainAt (v0, 12000.0), -40.0f);

    // Resonance 1 (feedback 3.95, output x 1.5) rings at the cut-off.
    const auto v1 = withValues (19, { { 0, 3000.0f }, { 1, 1.0f }, { 2, 0.0f } });
    EXPECT_GT (gainAt (v1, 3000.0), gainAt (v0, 3000.0) + 20.0f);
    EXPECT_LT (gainAt (v1, 100.0), -9.0f);  // the feedback lowers the pass band
}

TEST (VowelFilter, FormantsInterpolateGeometricallyBetweenRows)
{
    const auto between = formantsFor (withValues (20, { { 0, 2.5f }, { 3, 0.0f } }));
    EXPECT_NEAR (between[0], std::sqrt (300.0 * 500.0), 0.05);
    EXPECT_NEAR (between[1], std::sqrt (2200.0 * 800.0), 0.2);
    EXPECT_NEAR (between[2], std::sqrt (3000.0 * 2600.0), 0.3);

    // Beyond either end the position holds the end row.
    const auto last = formantsFor (withValues (20, { { 0, 4.0f }, { 1, 1.0f }, { 3, 0.0f } }));
    const auto first = formantsFor (withValues (20, { { 0, 0.0f }, { 1, -1.0f }, { 3, 0.0f } }));
    const double rowFour[3] = { 350.0, 650.0, 2400.0 }, rowZero[3] = { 800.0, 1150.0, 2900.0 };
    for (std::size_t n = 0; n < 3; ++n)
    {
        EXPECT_NEAR (last[n], rowFour[n], 1.0e-3 * rowFour[n]);
        EXPECT_NEAR (first[n], rowZero[n], 1.0e-3 * rowZero[n]);
    }
}

TEST (VowelFilter, ShiftTransposesWithinTheRate)
{
    const auto up = formantsFor (withValues (20, { { 3, 0.0f }, { 5, 12.0f } }));
    const auto plain = formantsFor (withValues (20, { { 3, 0.0f } }));
    for (std::size_t n = 0; n < 3; ++n)
        EXPECT_NEAR (up[n], 2.0 * plain[n], 1.0e-6 * plain[n]);

    // At 8 kHz the third formant an octave up (5800 Hz) is held at 3600 Hz.
    EXPECT_EQ (formantsFor (withValues (20, { { 3, 0.0f }, { 5, 12.0f } }), 8000.0)[2], 3600.0);
}

TEST (VowelFilter, RateZeroNeverMovesThePosition)
{
    DynamicsEngine engine (20);
    engine.prepare (48000.0);
    const auto still = formantsFor (withValues (20, { { 3, 0.0f } }));
    const auto v = withValues (20, { { 2, 0.0f }, { 3, 2.0f } });
    for (int n = 0; n < 48000; ++n)
    {
        float l = 0.1f, r = 0.1f;
        engine.process (&l, &r, v.data());
        ASSERT_EQ (engine.filterSlot (0).left.frequency, still[0]) << n;
    }
}

TEST (VowelFilter, OutputHoldsOnlyTheResonatorsAtFullMix)
{
    // The resonators are band-passes: a DC input dies away at mix 100, half of it stays at
    // mix 50.
    Stereo dc (48000);
    std::fill (dc.left.begin(), dc.left.end(), 0.5f);
    std::fill (dc.right.begin(), dc.right.end(), 0.5f);
    EXPECT_LT (std::abs (runWith (20, defaultsOf (20), dc, 48000.0).left.back()), 1.0e-4f);
    EXPECT_NEAR (runWith (20, withValues (20, { { 7, 50.0f } }), dc, 48000.0).left.back(), 0.25f, 1.0e-4f);
}

TEST (FilterEffects, ReportNeitherLatencyNorReduction)
{
    for (int id : { 19, 20 })
    {
        DynamicsEngine engine (id);
        engine.prepare (44100.0);
        auto s = sine (440.0, 1.0f, 44100.0, 0.2);
        processAll (engine, s, defaultsOf (id));
        EXPECT_EQ (engine.latencySamples(), 0);
        EXPECT_EQ (engine.gainReductionDb(), 0.0f);
    }
}

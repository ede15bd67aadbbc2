// The look-ahead limiter (9): its fixed 10 ms delay and reported latency, the gain that is
// already down when a peak reaches the output, the window length and the ceiling for every
// mix. (Its window search meets a plain scan of the window in LiteralReferenceTest.cpp and
// WindowPeaksTest.cpp.)
#include "DynamicsTestSupport.h"
#include "engines/WideVectors.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace dynamicstest;
using vyksuite::DynamicsEngine;

namespace
{
const float ceilingMinus1 = std::pow (10.0f, -1.0f / 20.0f);

/** Processes a signal and returns the outputs; records the reduction per frame. */
Stereo run (DynamicsEngine& engine, const Stereo& in, const Values& v, std::vector<float>* reductions = nullptr)
{
    Stereo out = in;
    for (std::size_t n = 0; n < in.size(); ++n)
    {
        engine.process (&out.left[n], &out.right[n], v.data());
        if (reductions != nullptr)
            reductions->push_back (engine.gainReductionDb());
    }
    return out;
}
} // namespace

TEST (Limiter, ReportsItsFixedDelayAndDelaysExactlyByIt)
{
    const struct
    {
        double rate;
        int latency;
    } cases[] = { { 44100.0, 441 }, { 48000.0, 480 }, { 96000.0, 960 }, { 8000.0, 80 } };
    for (const auto& c : cases)
    {
        DynamicsEngine engine (9);
        EXPECT_EQ (engine.latencySamples(), 0);
        engine.prepare (c.rate);
        EXPECT_EQ (engine.latencySamples(), c.latency) << c.rate;

        // Below the ceiling at mix 100: the input, delayed by the latency, bit for bit.
        const auto in = sine (997.0, 0.5f, c.rate, 0.1);
        const auto out = run (engine, in, defaultsOf (9));
        for (std::size_t n = 0; n < in.size(); ++n)
        {
            const float expected = n < static_cast<std::size_t> (c.latency) ? 0.0f : in.left[n - static_cast<std::size_t> (c.latency)];
            ASSERT_EQ (out.left[n], expected) << c.rate << " frame " << n;
        }
        EXPECT_EQ (engine.gainReductionDb(), 0.0f);
    }
}

TEST (Limiter, SingleFullScaleSampleMeetsAGainAlreadyDown)
{
    // Ceiling -1 dB, input 0 dB, look-ahead 5 ms (k = 221 at 44.1 kHz): the gain falls to
    // 10^(-1/20) the frame the sample enters the window, k frames before it leaves, and
    // the sample leaves at exactly that gain; then the gain recovers.
    DynamicsEngine engine (9);
    engine.prepare (44100.0);
    const auto v = defaultsOf (9);
    Stereo in (8000);
    const std::size_t at = 1000;
    in.left[at] = 1.0f;
    in.right[at] = -1.0f;
    std::vector<float> reductions;
    const auto out = run (engine, in, v, &reductions);

    const std::size_t leaves = at + 441, k = 221;
    EXPECT_EQ (reductions[leaves - k - 1], 0.0f);
    EXPECT_NEAR (reductions[leaves - k], 1.0f, 1.0e-5f);
    EXPECT_NEAR (reductions[leaves], 1.0f, 1.0e-5f);
    EXPECT_FLOAT_EQ (out.left[leaves], ceilingMinus1);
    EXPECT_FLOAT_EQ (out.right[leaves], -ceilingMinus1);
    EXPECT_LT (reductions[leaves + 4410], 0.5f);
    EXPECT_GT (reductions[leaves + 4410], 0.0f);
}

TEST (Limiter, WindowLengthRoundsTheLookAheadWithinOneToTheDelay)
{
    // The gain goes down exactly k frames before the peak leaves the ring.
    const struct
    {
        float lookaheadMs;
        std::size_t k;
    } cases[] = { { 0.1f, 4 }, { 1.0f, 44 }, { 5.0f, 221 }, { 10.0f, 441 } };
    for (const auto& c : cases)
    {
        DynamicsEngine engine (9);
        engine.prepare (44100.0);
        Stereo in (3000);
        in.left[1500] = 1.0f;
        std::vector<float> reductions;
        run (engine, in, withValues (9, { { 1, c.lookaheadMs } }), &reductions);
        const std::size_t leaves = 1500 + 441;
        EXPECT_EQ (reductions[leaves - c.k - 1], 0.0f) << c.lookaheadMs;
        EXPECT_GT (reductions[leaves - c.k], 0.9f) << c.lookaheadMs;
    }
}

TEST (Limiter, HoldsTheCeilingForEveryMixAndInputGain)
{
    // A full-scale sine with isolated full-scale spikes of either sign.
    auto s = sine (60.0, 1.0f, 48000.0, 1.0);
    const auto& left = s.left;
    const auto& right = s.right;
    for (std::size_t n = 0; n < s.size(); n += 97)
        s.left[n] = n % 2 == 0 ? 1.0f : -1.0f;
    for (float mix : { 0.0f, 37.0f, 100.0f })
    {
        for (float input : { 0.0f, 12.0f, 36.0f })
        {
            DynamicsEngine engine (9);
            engine.prepare (48000.0);
            const auto v = withValues (9, { { 0, -6.0f }, { 3, input }, { 4, mix } });
            const float c = std::pow (10.0f, -6.0f / 20.0f);
            for (std::size_t n = 0; n < left.size(); ++n)
            {
                float l = left[n], r = right[n];
                engine.process (&l, &r, v.data());
                ASSERT_LE (std::abs (l), c) << mix << " " << input << " frame " << n;
                ASSERT_LE (std::abs (r), c);
            }
        }
    }
}

TEST (Limiter, MixZeroIsTheDelayedDryClampedAndFullDriveReads37Db)
{
    DynamicsEngine engine (9);
    engine.prepare (48000.0);
    const auto in = sine (100.0, 1.0f, 48000.0, 0.5);
    const auto out = run (engine, in, withValues (9, { { 4, 0.0f } }));
    for (std::size_t n = 480; n < in.size(); ++n)
        ASSERT_EQ (out.left[n], std::clamp (in.left[n - 480], -ceilingMinus1, ceilingMinus1)) << n;

    // A full-scale square driven by 36 dB: input gain plus the distance to the ceiling.
    DynamicsEngine driven (9);
    driven.prepare (48000.0);
    Stereo square (48000);
    for (std::size_t n = 0; n < square.size(); ++n)
        square.left[n] = square.right[n] = (n / 24) % 2 == 0 ? 1.0f : -1.0f;
    const auto limited = run (driven, square, withValues (9, { { 3, 36.0f } }));
    EXPECT_NEAR (driven.gainReductionDb(), 37.0f, 1.0e-4f);
    EXPECT_LE (peakOf (limited.left, 0, limited.size()), ceilingMinus1);
}

TEST (Limiter, MeterReads240OnlyBelowAGainOf1e12)
{
    // Ceiling -18 dB, input +36 dB: the smallest target is 10^(-2.7) for a full-scale peak,
    // far above 1e-12; the meter never saturates.
    DynamicsEngine engine (9);
    engine.prepare (48000.0);
    Stereo loud (9600);
    for (std::size_t n = 0; n < loud.size(); ++n)
        loud.left[n] = 1.0f;
    std::vector<float> reductions;
    run (engine, loud, withValues (9, { { 0, -18.0f }, { 3, 36.0f } }), &reductions);
    EXPECT_NEAR (*std::max_element (reductions.begin(), reductions.end()), 54.0f, 1.0e-3f);

    // A peak of FLT_MAX driven by 36 dB overflows: the gain drops to 0 and the meter
    // reads its 240 dB bound, while the output keeps the ceiling.
    DynamicsEngine overflow (9);
    overflow.prepare (48000.0);
    Stereo huge (2000);
    huge.left[100] = std::numeric_limits<float>::max();
    reductions.clear();
    const auto out = run (overflow, huge, withValues (9, { { 3, 36.0f } }), &reductions);
    EXPECT_EQ (*std::max_element (reductions.begin(), reductions.end()), 240.0f);
    EXPECT_LE (peakOf (out.left, 0, out.size()), ceilingMinus1);
}

TEST (Limiter, SilenceKeepsUnityGain)
{
    DynamicsEngine engine (9);
    engine.prepare (44100.0);
    Stereo silence (44100);
    const auto out = run (engine, silence, defaultsOf (9));
    EXPECT_EQ (peakOf (out.left, 0, out.size()), 0.0f);
    EXPECT_EQ (engine.gainReductionDb(), 0.0f);
}

TEST (Limiter, UnpreparedEngineOnlyClampsWithoutDelay)
{
    DynamicsEngine engine (9);
    const auto v = withValues (9, { { 0, -6.0f } });
    const float c = std::pow (10.0f, -6.0f / 20.0f);
    for (float x : { 0.1f, 0.9f, -3.0f, 0.0f })
    {
        float l = x, r = -x;
        engine.process (&l, &r, v.data());
        EXPECT_EQ (l, std::clamp (x, -c, c));
        EXPECT_EQ (r, std::clamp (-x, -c, c));
    }
    EXPECT_EQ (engine.gainReductionDb(), 0.0f);
}

TEST (Limiter, RunsInBothFormsGiveTheBitsOfTheFrameEntry)
{
    // The block entry works in stretches and eight frames at a time, in a wide form where the
    // processor has one: against the frame entry, bit for bit, with samples that overflow
    // when driven (the clamped sample's branch), samples that are not finite, short and long
    // windows, partial mixes, at the lowest rate (a ring shorter than a stretch) and at 48 kHz.
    const float specials[] = { 1.0e37f, -3.0e38f, std::numeric_limits<float>::infinity(), std::nanf (""), 1.0e-41f, -0.9f };
    for (const double rate : { 8000.0, 48000.0 })
    {
        auto in = sine (997.0, 0.9f, rate, 0.6);
        for (std::size_t n = 0; n < in.size(); n += 53)
            (n % 2 == 0 ? in.left : in.right)[n] = specials[(n / 53) % 6];

        for (const bool wide : { true, false })
        {
            vyksuite::allowWideVectors (wide);
            DynamicsEngine byRuns (9), byFrames (9);
            byRuns.prepare (rate);
            byFrames.prepare (rate);
            Stereo runs = in, frames = in;
            const Values settings[] = { { -1.0f, 5.0f, 100.0f, 36.0f, 100.0f }, { -6.0f, 0.1f, 5.0f, 12.0f, 40.0f }, { 0.0f, 10.0f, 1000.0f, -12.0f, 0.0f } };
            const int lengths[] = { 1, 7, 8, 64, 129, 512, 333, 3 };
            std::size_t start = 0;
            for (int r = 0; start < in.size(); ++r)
            {
                const auto& v = settings[(r / 4) % 3];
                const auto length = std::min (static_cast<std::size_t> (lengths[r % 8]), in.size() - start);
                byRuns.processBlock (&runs.left[start], &runs.right[start], static_cast<int> (length), v.data());
                for (std::size_t n = start; n < start + length; ++n)
                    byFrames.process (&frames.left[n], &frames.right[n], v.data());
                ASSERT_EQ (byRuns.gainReductionDb(), byFrames.gainReductionDb()) << "rate " << rate << ", wide " << wide << ", run " << r;
                start += length;
            }
            EXPECT_EQ (std::memcmp (runs.left.data(), frames.left.data(), 4 * in.size()), 0) << "rate " << rate << ", wide " << wide;
            EXPECT_EQ (std::memcmp (runs.right.data(), frames.right.data(), 4 * in.size()), 0) << "rate " << rate << ", wide " << wide;
        }
        vyksuite::allowWideVectors (true);
    }
}

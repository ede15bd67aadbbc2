// The four compressors (products 2 to 5): their topologies at chosen instants. Steady DC or
// square inputs let the detectors settle exactly on known levels.
#include "DynamicsTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace dynamicstest;
using vyksuite::DynamicsEngine;

namespace
{
/** Runs a constant stereo input for the given time and returns the last output. */
std::pair<float, float> settle (DynamicsEngine& engine, float left, float right, const Values& v, double seconds)
{
    float l = 0.0f, r = 0.0f;
    const auto frames = static_cast<int> (seconds * engine.getSampleRate());
    for (int n = 0; n < frames; ++n)
    {
        l = left;
        r = right;
        engine.process (&l, &r, v.data());
    }
    return { l, r };
}

float dbOf (float gain) { return 20.0f * std::log10 (gain); }
} // namespace

TEST (FeedbackCompressor, SettlesAtTheStaticRatioAboveMinus18Db)
{
    // The detector hears the compressed signal: at ratio 2 a driven level 12 dB above -18 dB
    // settles 6 dB above it, a reduction of 6 dB.
    DynamicsEngine engine (2);
    engine.prepare (48000.0);
    const auto v = withValues (2, { { 0, 0.0f }, { 3, 2.0f }, { 4, 0.0f }, { 5, 0.0f } });
    const float in = std::pow (10.0f, -6.0f / 20.0f);
    const auto [l, r] = settle (engine, in, -in, v, 2.0);
    EXPECT_NEAR (engine.gainReductionDb(), 6.0f, 0.01f);
    EXPECT_NEAR (dbOf (l), -12.0f, 0.01f);
    EXPECT_EQ (r, -l);

    // Below -18 dB nothing is reduced: with colour 0 and no trim the input passes exactly.
    DynamicsEngine quiet (2);
    quiet.prepare (48000.0);
    const float low = std::pow (10.0f, -20.0f / 20.0f);
    EXPECT_EQ (settle (quiet, low, low, v, 0.5).first, low);
    EXPECT_EQ (quiet.gainReductionDb(), 0.0f);
}

TEST (FeedbackCompressor, NeverReducesByMoreThan72Db)
{
    DynamicsEngine engine (2);
    engine.prepare (44100.0);
    const auto v = withValues (2, { { 0, 36.0f }, { 3, 20.0f } });
    float largest = 0.0f;
    for (int n = 0; n < 4410; ++n)
    {
        float l = 1.0f, r = 1.0f;
        engine.process (&l, &r, v.data());
        largest = std::max (largest, engine.gainReductionDb());
    }
    EXPECT_EQ (largest, 72.0f);
}

TEST (FeedbackCompressor, FullIronLimitsTheCompressedSignal)
{
    DynamicsEngine engine (2);
    engine.prepare (44100.0);
    const auto v = withValues (2, { { 0, 36.0f }, { 3, 2.0f }, { 4, 0.0f }, { 5, 1.0f } });
    const auto signal = sine (100.0, 1.0f, 44100.0, 1.0);
    auto out = signal;
    processAll (engine, out, v);
    EXPECT_LE (peakOf (out.left, 0, out.size()), 1.0f / 1.8f + 1.0e-6f);
    EXPECT_GT (peakOf (out.left, 0, out.size()), 0.5f);
}

TEST (BusCompressor, HardKneeAtTheThresholdAndTheSoftKneeValue)
{
    // A 6 kHz square wave of constant magnitude far above the side chain's corner settles
    // the detector on its level (up to the high-pass's small droop).
    struct Case
    {
        float levelDb, kneeDb, expectedDb;
    };
    const float slope = 1.0f - 1.0f / 4.0f;
    const Case cases[] = {
        { -21.0f, 0.0f, 0.0f },                    // hard knee: below the threshold
        { -12.0f, 0.0f, slope * 6.0f },            // 6 dB above it
        { -18.0f, 6.0f, slope * 9.0f / 12.0f },    // at the threshold inside a 6 dB knee
        { -22.0f, 6.0f, 0.0f },                    // below the knee
    };
    for (const auto& c : cases)
    {
        DynamicsEngine engine (3);
        engine.prepare (48000.0);
        const auto v = withValues (3, { { 5, c.kneeDb }, { 4, 20.0f } });
        const float a = std::pow (10.0f, c.levelDb / 20.0f);
        for (int n = 0; n < 48000; ++n)
        {
            float l = (n / 4) % 2 == 0 ? a : -a, r = l;
            engine.process (&l, &r, v.data());
        }
        EXPECT_NEAR (engine.gainReductionDb(), c.expectedDb, 0.1f) << c.levelDb << " dB, knee " << c.kneeDb;
    }
}

TEST (BusCompressor, SideChainHighPassSparesTheBassButNotTheAudio)
{
    auto reductionFor = [] (double frequency) {
        DynamicsEngine engine (3);
        engine.prepare (48000.0);
        auto s = sine (frequency, 0.5f, 48000.0, 1.0);
        processAll (engine, s, withValues (3, { { 4, 500.0f } }));
        return engine.gainReductionDb();
    };
    EXPECT_LT (reductionFor (50.0) + 6.0f, reductionFor (3000.0));

    // At ratio 1 the gain is 1 whatever the detector says: the audio passes unfiltered.
    DynamicsEngine engine (3);
    engine.prepare (48000.0);
    const auto in = sine (30.0, 0.9f, 48000.0, 0.2);
    auto out = in;
    processAll (engine, out, withValues (3, { { 1, 1.0f }, { 4, 500.0f } }));
    EXPECT_EQ (out.left, in.left);
}

TEST (VariableMu, GentleKneeBelowTheThresholdAndBalancePerChannel)
{
    // DC settles the mean square and the smoothed reduction exactly: 3 dB below the
    // threshold the 12 dB knee at 1.25:1 gives 0.2 * 3^2 / 24 dB.
    DynamicsEngine engine (4);
    engine.prepare (48000.0);
    const auto v = withValues (4, { { 0, 0.0f }, { 1, -20.0f }, { 5, 0.0f }, { 6, 0.0f } });
    const float in = std::pow (10.0f, -23.0f / 20.0f);
    settle (engine, in, in, v, 3.0);
    EXPECT_NEAR (engine.gainReductionDb(), 0.2f * 9.0f / 24.0f, 1.0e-4f);

    // Balance +6 dB drives the left channel 3 dB harder and the right 3 dB softer.
    DynamicsEngine balanced (4);
    balanced.prepare (48000.0);
    const auto quiet = withValues (4, { { 0, 0.0f }, { 1, 0.0f }, { 3, 6.0f }, { 5, 0.0f }, { 6, 0.0f } });
    const auto [l, r] = settle (balanced, 0.001f, 0.001f, quiet, 2.0);
    EXPECT_NEAR (dbOf (l / r), 6.0f, 0.001f);
    EXPECT_NEAR (dbOf (l / 0.001f), 3.0f, 0.001f);
}

TEST (VariableMu, RatioGrowsWithTheOvershoot)
{
    // The static slope far above the threshold tends to 1 - 1/5; just above it, 1 - 1/1.25.
    auto reductionAt = [] (float levelDb) {
        DynamicsEngine engine (4);
        engine.prepare (48000.0);
        const float in = std::pow (10.0f, levelDb / 20.0f);
        settle (engine, in, in, withValues (4, { { 0, 0.0f }, { 1, -36.0f }, { 2, 60.0f } }), 3.0);
        return engine.gainReductionDb();
    };
    const float near = reductionAt (-35.0f) - reductionAt (-36.0f);
    const float far = reductionAt (-1.0f) - reductionAt (-2.0f);
    EXPECT_LT (near, 0.6f);
    EXPECT_GT (far, 0.75f);
}

TEST (ParallelCrusher, CrushSetsThresholdRatioAndMakeup)
{
    // Crush 0: threshold -12 dB, ratio 4, no makeup; a level 12 dB above the threshold is
    // reduced by 9 dB.
    DynamicsEngine soft (5);
    soft.prepare (48000.0);
    const auto v0 = withValues (5, { { 0, 0.0f }, { 3, 100.0f } });
    settle (soft, 1.0f, 1.0f, v0, 0.5);
    EXPECT_NEAR (soft.gainReductionDb(), 9.0f, 1.0e-4f);

    // Crush 100: threshold -48 dB, 24 dB of makeup on a quiet input below the knee; the
    // saturator is linear there and the tone low-pass passes DC.
    DynamicsEngine hard (5);
    hard.prepare (48000.0);
    const auto v100 = withValues (5, { { 0, 100.0f }, { 3, 100.0f } });
    const float in = std::pow (10.0f, -60.0f / 20.0f);
    const auto [l, r] = settle (hard, in, in, v100, 0.5);
    EXPECT_EQ (hard.gainReductionDb(), 0.0f);
    EXPECT_NEAR (dbOf (l / in), 24.0f, 0.01f);
}

TEST (ParallelCrusher, BlendIsTheParallelMix)
{
    const auto in = sine (220.0, 0.5f, 48000.0, 0.3);
    Stereo out[3];
    const float blends[3] = { 0.0f, 50.0f, 100.0f };
    for (int i = 0; i < 3; ++i)
    {
        DynamicsEngine engine (5);
        engine.prepare (48000.0);
        out[i] = in;
        processAll (engine, out[i], withValues (5, { { 3, blends[i] } }));
    }
    EXPECT_EQ (out[0].left, in.left);
    EXPECT_GT (peakOf (out[2].left, 4800, in.size()), 0.05f);
    for (std::size_t n = 0; n < in.size(); ++n)
        ASSERT_NEAR (out[1].left[n], 0.5f * (out[0].left[n] + out[2].left[n]), 1.0e-6f) << n;
}

TEST (Compressors, ReportNoLatency)
{
    for (int id : { 2, 3, 4, 5 })
    {
        DynamicsEngine engine (id);
        engine.prepare (96000.0);
        EXPECT_EQ (engine.latencySamples(), 0) << id;
    }
}

namespace
{
/** Samples whose bits differ; any two NaN count as the same (which of two NaN operands an
    operation passes on, and so the sign of the NaN, is the compiler's choice of operand order). */
std::size_t samplesDiffering (const std::vector<float>& a, const std::vector<float>& b)
{
    std::size_t differing = 0;
    for (std::size_t n = 0; n < a.size(); ++n)
        if (std::memcmp (&a[n], &b[n], sizeof (float)) != 0 && ! (std::isnan (a[n]) && std::isnan (b[n])))
            ++differing;
    return differing;
}
} // namespace

TEST (Compressors, RunsGiveTheBitsOfTheFrameEntryThroughOverflowAndBack)
{
    // The block entries run their frames as passes over stretches: the bus compressor (3) its
    // side chain and detector (the filter states held in registers), then the gains, then the
    // output; the feedback compressor (2) its loop, then the iron and the output; the
    // variable-mu stage (4) its levels, targets, gain chain, gains, warmth and smoother; the
    // crusher (5) its detector, gains, tanh, and low-pass with the output; the three-band
    // compressor (10) its crossovers and detectors, then its gains and sums; the dynamic
    // bells (17) their detectors and designs, then the bells, a stretch with an overflow
    // again frame by frame from its start; the vowel filter (20) its LFO and designs, then
    // its resonators. Against the
    // frame entry, bit for bit (a NaN as any other NaN), through a square of 3.4e38 that overflows the filter and the
    // drive (their states then clear), samples that are not finite, and normal signal with
    // the settings changing between runs.
    const double rate = 44100.0;
    auto in = sine (440.0, 0.8f, rate, 1.0);
    for (std::size_t n = 4410; n < 8820; ++n)
        in.left[n] = in.right[n] = ((n / 22) % 2 == 0 ? 3.4e38f : -3.4e38f);
    for (std::size_t n = 20000; n < in.size(); n += 101)
        in.right[n] = n % 2 == 0 ? std::nanf ("") : -std::numeric_limits<float>::infinity();

    struct Case
    {
        int id;
        std::vector<std::pair<int, float>> moves;
    };
    const Case cases[] = {
        { 3, { { 4, 250.0f }, { 0, -40.0f } } },                         // side-chain high-pass; deep into the knee and above
        { 2, { { 0, 36.0f }, { 3, 20.0f }, { 5, 1.0f }, { 6, 40.0f } } },  // driven hard at the largest ratio, all iron, part mix
        { 4, { { 0, 18.0f }, { 1, -30.0f }, { 3, 6.0f }, { 5, 1.0f }, { 7, 60.0f } } },  // driven, low threshold, balance, warmth, mix
        { 5, { { 0, 100.0f }, { 4, 2000.0f }, { 5, 12.0f }, { 3, 70.0f } } },  // full crush, dark low-pass, output up, part blend
        { 10, { { 0, 300.0f }, { 2, -40.0f }, { 3, -40.0f }, { 4, -40.0f }, { 5, 8.0f }, { 6, 12.0f }, { 7, 70.0f } } },  // every band deep in
        { 17, { { 0, 18.0f }, { 1, -18.0f }, { 3, 12.0f }, { 4, 0.5f }, { 5, 5.0f }, { 6, -60.0f }, { 7, 60.0f } } },  // boosts and cuts, low and narrow, part mix
        { 20, { { 0, 3.5f }, { 2, 8.0f }, { 3, 1.0f }, { 4, 15.0f }, { 5, 12.0f }, { 7, 50.0f } } },  // fast deep LFO, sharp resonators, transposed, part mix
    };
    for (const auto& c : cases)
    {
        auto moved = defaultsOf (c.id);
        for (const auto& [index, value] : c.moves)
            moved[static_cast<std::size_t> (index)] = value;
        DynamicsEngine byRuns (c.id), byFrames (c.id);
        byRuns.prepare (rate);
        byFrames.prepare (rate);
        Stereo runs = in, frames = in;
        const int lengths[] = { 1, 127, 128, 129, 512, 333, 7 };
        std::size_t start = 0;
        for (int r = 0; start < in.size(); ++r)
        {
            const auto& v = r % 5 == 4 ? moved : defaultsOf (c.id);
            const auto length = std::min (static_cast<std::size_t> (lengths[r % 7]), in.size() - start);
            byRuns.processBlock (&runs.left[start], &runs.right[start], static_cast<int> (length), v.data());
            for (std::size_t n = start; n < start + length; ++n)
                byFrames.process (&frames.left[n], &frames.right[n], v.data());
            ASSERT_EQ (byRuns.gainReductionDb(), byFrames.gainReductionDb()) << "product " << c.id << " run " << r;
            start += length;
        }
        EXPECT_EQ (samplesDiffering (runs.left, frames.left), 0u) << "product " << c.id;
        EXPECT_EQ (samplesDiffering (runs.right, frames.right), 0u) << "product " << c.id;
        EXPECT_TRUE (std::isfinite (runs.left.back()) && std::abs (runs.left.back()) < 2.0f) << "product " << c.id;
    }
}

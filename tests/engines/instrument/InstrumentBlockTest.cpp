// The block entry must give the per-frame entry's samples bit for bit, whatever the run
// lengths (runs end at note events and parameter changes, as the processing cycle cuts
// them), and the wide vector forms those of the baseline.
#include "InstrumentScores.h"
#include "engines/WideVectors.h"
#include "engines/instrument/InstrumentEngine.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

using vyksuite::InstrumentEngine;

namespace
{
/** The product's score and automation as left samples then right samples: frame by frame
    through process, or in runs of 1 to 100 frames through processBlock. */
std::vector<float> renderScore (int id, double rate, double seconds, bool inRuns)
{
    InstrumentEngine engine (id);
    engine.prepare (rate);
    const int frames = static_cast<int> (seconds * rate);
    const auto score = vyktest::makeScore (id, rate, seconds, 7u + static_cast<std::uint32_t> (id));
    vyktest::Automation automation (id, rate, 11u);
    vyktest::Dice runLengths (3u);

    std::vector<float> out (2 * static_cast<std::size_t> (frames));
    std::array<float, 32> runValues {};
    int runStart = 0, runEnd = 0;  // the run being gathered: [runStart, runEnd)
    auto flush = [&] {
        if (runEnd > runStart)
            engine.processBlock (out.data() + runStart, out.data() + frames + runStart, runEnd - runStart, runValues.data());
        runStart = runEnd;
    };

    std::size_t event = 0;
    int wanted = 1;
    for (int n = 0; n < frames; ++n)
    {
        const float* values = automation.at (n);
        if (inRuns)
        {
            const bool eventHere = event < score.size() && score[event].frame <= n;
            if (eventHere || std::memcmp (values, runValues.data(), sizeof runValues) != 0 || runEnd - runStart >= wanted)
            {
                flush();
                wanted = 1 + runLengths.below (100);
            }
        }
        for (; event < score.size() && score[event].frame <= n; ++event)
            vyktest::play (engine, score[event]);
        if (inRuns)
        {
            std::memcpy (runValues.data(), values, sizeof runValues);
            ++runEnd;
        }
        else
        {
            engine.process (&out[static_cast<std::size_t> (n)], &out[static_cast<std::size_t> (frames + n)], values);
        }
    }
    flush();
    return out;
}

/** The first sample at which two renders differ in any bit, or -1. */
long firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    for (std::size_t n = 0; n < a.size(); ++n)
        if (std::memcmp (&a[n], &b[n], sizeof (float)) != 0)
            return static_cast<long> (n);
    return -1;
}
} // namespace

TEST (InstrumentBlock, RunsOfFramesGiveTheBitsOfOneFrameAtATime)
{
    for (const double rate : { 48000.0, 96000.0 })
    {
        for (int id = 55; id <= 63; ++id)
        {
            SCOPED_TRACE (testing::Message() << "product " << id << " at " << rate);
            const auto expected = renderScore (id, rate, 4.0, false);
            const auto actual = renderScore (id, rate, 4.0, true);
            const long at = firstDifference (expected, actual);
            ASSERT_EQ (at, -1) << expected[static_cast<std::size_t> (at)] << " against " << actual[static_cast<std::size_t> (at)];

            float loudest = 0.0f;
            for (const float x : expected)
                loudest = std::max (loudest, std::abs (x));
            if (id != 63)
            {
                EXPECT_GT (loudest, 0.01f);  // the score sounds
            }
        }
    }
}

TEST (InstrumentBlock, WideVectorsGiveTheBitsOfTheBaseline)
{
    if (! vyksuite::wideVectors())
        GTEST_SKIP() << "this processor has no AVX2: only the baseline runs";

    for (int id = 55; id <= 62; ++id)
    {
        for (const bool inRuns : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "product " << id << (inRuns ? " in runs" : " frame by frame"));
            const auto wide = renderScore (id, 48000.0, 3.0, inRuns);
            vyksuite::allowWideVectors (false);
            const auto baseline = renderScore (id, 48000.0, 3.0, inRuns);
            vyksuite::allowWideVectors (true);
            EXPECT_EQ (firstDifference (wide, baseline), -1);
        }
    }
}

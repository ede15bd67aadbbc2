// The block entry must give the per-frame entry's samples bit for bit, whatever the run
// lengths: runs end at note events and parameter changes, as the processing cycle cuts them.
#include "InstrumentScores.h"
#include "engines/WideVectors.h"
#include "engines/instrument/InstrumentEngine.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

using vyksuite::InstrumentEngine;

TEST (InstrumentBlock, RunsOfFramesGiveTheBitsOfOneFrameAtATime)
{
    for (const double rate : { 48000.0, 96000.0 })
    {
        for (int id = 55; id <= 63; ++id)
        {
            SCOPED_TRACE (testing::Message() << "product " << id << " at " << rate);
            InstrumentEngine frameByFrame (id), inRuns (id);
            frameByFrame.prepare (rate);
            inRuns.prepare (rate);

            const int frames = static_cast<int> (4.0 * rate);
            const auto score = vyktest::makeScore (id, rate, 4.0, 7u + static_cast<std::uint32_t> (id));
            vyktest::Automation automation (id, rate, 11u);
            vyktest::Dice runLengths (3u);

            std::vector<float> expected (2 * static_cast<std::size_t> (frames)), actual (expected.size());
            std::array<float, 32> runValues {};
            int runStart = 0, runEnd = 0;  // the run being gathered: [runStart, runEnd)
            std::size_t event = 0;
            auto flush = [&] {
                const int n = runEnd - runStart;
                if (n == 0)
                    return;
                float* l = actual.data() + runStart;
                float* r = actual.data() + frames + runStart;
                inRuns.processBlock (l, r, n, runValues.data());
                runStart = runEnd;
            };

            int wanted = 1;
            for (int n = 0; n < frames; ++n)
            {
                const float* values = automation.at (n);
                const bool eventHere = event < score.size() && score[event].frame <= n;
                if (eventHere || std::memcmp (values, runValues.data(), sizeof runValues) != 0 || runEnd - runStart >= wanted)
                {
                    flush();
                    wanted = 1 + runLengths.below (100);
                }
                for (; event < score.size() && score[event].frame <= n; ++event)
                {
                    vyktest::play (frameByFrame, score[event]);
                    vyktest::play (inRuns, score[event]);
                }
                std::memcpy (runValues.data(), values, sizeof runValues);
                frameByFrame.process (&expected[static_cast<std::size_t> (n)], &expected[static_cast<std::size_t> (frames + n)], values);
                ++runEnd;
            }
            flush();

            float loudest = 0.0f;
            for (int n = 0; n < 2 * frames; ++n)
            {
                loudest = std::max (loudest, std::abs (expected[static_cast<std::size_t> (n)]));
                ASSERT_EQ (std::memcmp (&expected[static_cast<std::size_t> (n)], &actual[static_cast<std::size_t> (n)], sizeof (float)), 0)
                    << "sample " << n % frames << (n < frames ? " left: " : " right: ") << expected[static_cast<std::size_t> (n)]
                    << " against " << actual[static_cast<std::size_t> (n)];
            }
            if (id != 63)
            {
                EXPECT_GT (loudest, 0.01f);  // the score sounds
            }
        }
    }
}

namespace
{
/** The product's score and automation, frame by frame, as interleaved stereo samples. */
std::vector<float> renderScore (int id, double rate, double seconds)
{
    InstrumentEngine engine (id);
    engine.prepare (rate);
    const int frames = static_cast<int> (seconds * rate);
    const auto score = vyktest::makeScore (id, rate, seconds, 5u);
    vyktest::Automation automation (id, rate, 13u);
    std::vector<float> out (2 * static_cast<std::size_t> (frames));
    std::size_t event = 0;
    for (int n = 0; n < frames; ++n)
    {
        for (; event < score.size() && score[event].frame <= n; ++event)
            vyktest::play (engine, score[event]);
        engine.process (&out[2 * static_cast<std::size_t> (n)], &out[2 * static_cast<std::size_t> (n) + 1], automation.at (n));
    }
    return out;
}
} // namespace

TEST (InstrumentBlock, WideVectorsGiveTheBitsOfTheBaseline)
{
    if (! vyksuite::wideVectors())
        GTEST_SKIP() << "this processor has no AVX2: only the baseline runs";

    for (int id = 55; id <= 62; ++id)
    {
        SCOPED_TRACE (id);
        const auto wide = renderScore (id, 48000.0, 3.0);
        vyksuite::allowWideVectors (false);
        const auto baseline = renderScore (id, 48000.0, 3.0);
        vyksuite::allowWideVectors (true);
        ASSERT_EQ (std::memcmp (wide.data(), baseline.data(), wide.size() * sizeof (float)), 0);
    }
}

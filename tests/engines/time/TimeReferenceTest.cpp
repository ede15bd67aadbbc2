// Every time product against the slow literal engine: seconds of speech, drums, plucks,
// impulses, silence and full-scale bursts with its parameters automated (hostile values
// included), at 44.1 and 96 kHz; and the block entry against frame-by-frame processing.
#include "TimeAutomation.h"
#include "engines/WideVectors.h"
#include "engines/time/TimeEngine.h"
#include "reference/LiteralTimeEngine.h"
#include "reference/TimeTestSignals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <vector>

namespace
{
struct Run
{
    float largestError = 0.0f;
    float largestOutput = 0.0f;
};

Run compareWithLiteral (int id, double rate, double seconds, std::uint32_t seed)
{
    std::vector<float> left, right;
    vykreference::makeTimeMaterial (left, right, rate, seconds, seed, id % vykreference::timeMaterialKinds);

    vyksuite::TimeEngine engine (id);
    vykreference::LiteralTimeEngine literal (id);
    engine.prepare (rate);
    literal.prepare (rate);
    vyktimetest::Automation automation (vyksuite::timeCatalog (id), rate, seed + static_cast<std::uint32_t> (id));

    Run run;
    for (std::size_t n = 0; n < left.size(); ++n)
    {
        const float* values = automation.next();
        float aL = left[n], aR = right[n], bL = left[n], bR = right[n];
        engine.process (&aL, &aR, values);
        literal.process (&bL, &bR, values);

        const bool close = vyktimetest::closeEnough (aL, bL) && vyktimetest::closeEnough (aR, bR);
        if (! close)
        {
            ADD_FAILURE() << "product " << id << " at " << rate << " Hz, frame " << n << ": engine (" << aL << ", " << aR
                          << "), literal (" << bL << ", " << bR << ")";
            return run;
        }
        run.largestError = std::max ({ run.largestError, std::abs (aL - bL), std::abs (aR - bR) });
        run.largestOutput = std::max ({ run.largestOutput, std::abs (bL), std::abs (bR) });
    }
    return run;
}
} // namespace

class TimeProductAgainstLiteral : public testing::TestWithParam<int>
{
};

TEST_P (TimeProductAgainstLiteral, AgreesWithin1e6OverVariedMaterialAndAutomation)
{
    const int id = GetParam();
    for (const double rate : { 44100.0, 96000.0 })
    {
        const auto run = compareWithLiteral (id, rate, 4.0, 11u);
        // Material that leaves the product silent would prove nothing.
        EXPECT_GT (run.largestOutput, 0.1f) << "product " << id << " at " << rate;
        std::ostringstream error;
        error << std::scientific << run.largestError;
        RecordProperty ("largest_error_" + std::to_string (static_cast<int> (rate)), error.str());
    }
}

TEST_P (TimeProductAgainstLiteral, BlockEntryMatchesFrameByFrameBitForBit)
{
    // The block entry's kernels read a run of frames before they write it, in vector code
    // that may run four lanes wide: at a low rate the runs are short, and both forms of the
    // vector code must give the very bits of one frame at a time.
    const int id = GetParam();
    for (const double rate : { 48000.0, 8000.0 })
        for (const bool wide : { true, false })
        {
            vyksuite::allowWideVectors (wide);
            std::vector<float> left, right;
            vykreference::makeTimeMaterial (left, right, rate, 1.5, 5u, id % vykreference::timeMaterialKinds);

            vyksuite::TimeEngine byBlock (id), byFrame (id);
            byBlock.prepare (rate);
            byFrame.prepare (rate);
            vyktimetest::Automation automation (vyksuite::timeCatalog (id), rate, 17u);

            std::vector<float> blockL = left, blockR = right, frameL = left, frameR = right;
            const int sizes[] = { 1, 512, 37, 4096, 64, 333 };
            std::size_t position = 0;
            for (int block = 0; position < left.size(); ++block)
            {
                const auto frames = std::min<std::size_t> (static_cast<std::size_t> (sizes[block % 6]), left.size() - position);
                float values[32];
                std::memcpy (values, automation.next(), sizeof values);
                byBlock.processBlock (blockL.data() + position, blockR.data() + position, static_cast<int> (frames), values);
                for (std::size_t n = position; n < position + frames; ++n)
                    byFrame.process (&frameL[n], &frameR[n], values);
                position += frames;
            }
            vyksuite::allowWideVectors (true);
            for (std::size_t n = 0; n < left.size(); ++n)
            {
                ASSERT_EQ (std::memcmp (&blockL[n], &frameL[n], sizeof (float)), 0) << "product " << id << " at " << rate << " Hz, wide " << wide << ", frame " << n;
                ASSERT_EQ (std::memcmp (&blockR[n], &frameR[n], sizeof (float)), 0) << "product " << id << " at " << rate << " Hz, wide " << wide << ", frame " << n;
            }
        }
}

INSTANTIATE_TEST_SUITE_P (EveryProduct, TimeProductAgainstLiteral, testing::Range (31, 49));

TEST (TimeBlockEntry, KernelsGiveTheBitsOfOneFrameAtATimeWhereTheirReadsComeNearest)
{
    // A kernel reads a run of frames before it writes it, so its runs must stay shorter than
    // its nearest read: the chorus at 12 ms less 10 ms of depth at its fastest sweep, the
    // flanger's tap 2 ms behind its input with and without through-zero, the rotating
    // speaker's horn 1.8 ms behind at full mic distance, the stereo and four-tap echoes at
    // 1 ms, the tape echo's heads 8 ms behind with full wow, the bucket brigade's 10 ms, the
    // doubler's grains 1 ms behind, the hall's
    // shortest comb with its widest sweep and a predelay shorter than a run, the smallest
    // chamber, room (early taps read after the run's writes) and shimmer, the tightest
    // spring (all-passes shorter than a run, taken frame by frame); the plate with predelays shorter than a run (read one frame at a time), near it and longer,
    // and its shortest all-pass (4.7 ms, 37 samples at 8 kHz).
    struct Case
    {
        int id;
        std::vector<float> values;
    };
    const Case cases[] = {
        { 41, { 10.0f, 10.0f, 6.0f, 2.0f, 12.0f, 1.0f } },
        { 42, { -5.0f, 5.0f, 0.9f, 1.0f, 10.0f, -1.0f, 1.0f } },
        { 42, { -5.0f, 5.0f, -0.9f, 0.0f, 10.0f, 1.0f, 0.5f } },
        { 44, { 1.0f, 0.1f, 0.5f, 1.0f, 1800.0f, 4.0f, 1.0f } },
        { 38, { 1.0f, 2000.0f, 0.95f, 0.5f, 18000.0f, 2.0f, 1.0f } },
        { 36, { 10.0f, 0.95f, 1.0f, 16000.0f, 1.0f, 2.0f, 1.0f } },
        { 47, { 30.0f, 1.0f, 1.0f, 10.0f, 0.5f, 1.0f } },
        { 47, { 0.0f, 2.5f, 0.3f, 80.0f, -0.5f, 0.7f } },
        { 36, { 10.0f, 0.95f, 0.0f, 500.0f, 1.0f, 0.0f, 0.5f } },
        { 37, { 10.0f, 0.95f, 1.0f, 12000.0f, 0.01f, 2.0f, 1.0f } },
        { 39, { 1.0f, 1.0f, -1.0f, 1.3f, -1.0f, 1.0f, 2000.0f, 0.5f, 0.0f, 1.0f, 1.0f, 0.3f, 0.95f, 18000.0f, 1.0f } },
        { 35, { 0.5f, 12.0f, 1.0f, 2.0f, 18000.0f, 0.0f, 1.0f } },
        { 31, { 0.4f, 12.0f, 0.0f, 18000.0f, 0.8f, 2.0f, 1.0f } },
        { 34, { 0.3f, 0.5f, 18000.0f, 12.0f, 0.0f, 1.0f, 1.0f } },
        { 34, { 0.3f, 0.2f, 500.0f, 0.15f, 0.7f, 0.0f, 0.8f } },
        { 40, { -12.0f, 12.0f, 0.8f, 18000.0f, 0.5f, 2.0f, 1.0f } },
        { 33, { 1.0f, 12.0f, 12000.0f, 0.85f, 5.0f, 2.0f, 1.0f } },
        { 35, { 0.5f, 0.15f, 1.0f, 1.0f, 500.0f, 1.5f, 0.6f } },
        { 38, { 1.3f, 1.0f, 0.95f, 1.0f, 500.0f, 0.0f, 0.7f } },
        { 32, { 2.5f, 0.8f, 0.0f, 18000.0f, 1.0f, 1.0f, 1.0f } },
        { 32, { 2.5f, 0.8f, 0.5f, 18000.0f, 1.0f, 1.0f, 1.0f } },
        { 32, { 2.5f, 0.8f, 1.4f, 18000.0f, 1.0f, 1.0f, 1.0f } },
        { 32, { 12.0f, 0.8f, 9.0f, 18000.0f, 1.0f, 2.0f, 1.0f } },
    };
    for (const auto& test : cases)
        for (const double rate : { 8000.0, 44100.0 })
        {
            std::vector<float> left, right;
            vykreference::makeTimeMaterial (left, right, rate, 1.0, 3u, 0);
            vyksuite::TimeEngine byBlock (test.id), byFrame (test.id);
            byBlock.prepare (rate);
            byFrame.prepare (rate);
            std::vector<float> blockL = left, blockR = right;
            for (std::size_t position = 0; position < left.size(); position += 512)
            {
                const auto frames = std::min<std::size_t> (512, left.size() - position);
                byBlock.processBlock (blockL.data() + position, blockR.data() + position, static_cast<int> (frames), test.values.data());
            }
            for (std::size_t n = 0; n < left.size(); ++n)
            {
                byFrame.process (&left[n], &right[n], test.values.data());
                ASSERT_EQ (std::memcmp (&blockL[n], &left[n], sizeof (float)), 0) << "product " << test.id << " at " << rate << " Hz, third value " << test.values[2] << ", frame " << n;
                ASSERT_EQ (std::memcmp (&blockR[n], &right[n], sizeof (float)), 0) << "product " << test.id << " at " << rate << " Hz, frame " << n;
            }
        }
}

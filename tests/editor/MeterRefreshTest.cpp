// What the meters show: the reduction smoothed tick by tick, levels in dBFS, the scope's
// points oldest first.
#include "EditorTestSupport.h"

#include "editor/MeterRefresh.h"

#include <cmath>
#include <limits>

using namespace vykeditortest;

// Each tick closes a fifth of the gap to the published value, so from 0 towards 10 the display
// reads 10 (1 - 0.8^n): 2 after one tick, 6.7232 after five and 9.5602 after fourteen.
TEST (MeterRefresh, ReductionGlidesTowardsAPublishedStep)
{
    OpenWindow open (8);
    auto& editor = open.editor();
    EXPECT_EQ (editor.getDisplayedReduction(), 0.0f);

    open.processor.gainReduction = 10.0f;
    const struct
    {
        int ticks;
        float expected;
    } after[] = { { 1, 2.0f }, { 5, 6.7232f }, { 10, 8.9263f }, { 13, 9.4502f }, { 14, 9.5602f } };

    // Counts ticks across rows, so each row adds only the ticks since the previous row.
    int ticked = 0;
    for (const auto& a : after)
    {
        for (; ticked < a.ticks; ++ticked)
            editor.timerCallback();
        EXPECT_NEAR (editor.getDisplayedReduction(), a.expected, 1e-3f) << a.ticks << " ticks";
    }
    EXPECT_EQ (vykplugin::smoothedReduction (0.0f, 10.0f), 2.0f);
    EXPECT_GT (editor.getDisplayedReduction(), 9.5f);

    // When the audio stops, the display keeps gliding to the last published value.
    open.processor.gainReduction = 0.0f;
    editor.timerCallback();
    // One tick from 9.5602 towards 0 keeps 0.8 of it.
    EXPECT_NEAR (editor.getDisplayedReduction(), 0.8f * 9.5602f, 1e-3f);
}

// NaN or infinity leaves the display where it was, and the next finite value resumes from there: 2
// + 0.2 x 8 = 3.6.
TEST (MeterRefresh, APublishedValueThatIsNoNumberIsSkipped)
{
    OpenWindow open (8);
    auto& editor = open.editor();
    open.processor.gainReduction = 10.0f;
    editor.timerCallback();

    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        open.processor.gainReduction = bad;
        editor.timerCallback();
        EXPECT_EQ (editor.getDisplayedReduction(), 2.0f);
    }

    open.processor.gainReduction = 10.0f;
    editor.timerCallback();
    EXPECT_NEAR (editor.getDisplayedReduction(), 3.6f, 1e-5f);
}

// A peak maps to 20 log10 of its amplitude, clamped below at -90; zero, negative, NaN and tiny
// inputs all land on the floor.
TEST (MeterRefresh, PeaksInDbfsWithAFloorAtMinus90)
{
    const struct
    {
        float peak, dbfs;
    } table[] = {
        { 1.0f, 0.0f },
        { 0.5f, -6.0206f },
        { 2.0f, 6.0206f },
        { 0.001f, -60.0f },
        { 0.00003f, -90.0f },  // -90.46 is below the floor
        { 0.0f, -90.0f },
        { -0.5f, -90.0f },
        { std::numeric_limits<float>::quiet_NaN(), -90.0f },
        { std::numeric_limits<float>::denorm_min(), -90.0f },
    };
    for (const auto& row : table)
        EXPECT_NEAR (vykplugin::peakToDbfs (row.peak), row.dbfs, 1e-3f) << row.peak;
    EXPECT_EQ (vykplugin::peakToDbfs (1.0f), 0.0f);
}

// readMeters converts the processor's peaks, but reports the reduction passed to it rather than
// the published one, and gives the scope's 256 points oldest first.
TEST (MeterRefresh, ReadingsTakeTheProcessorsPublishedValues)
{
    Processor processor (8);
    processor.inputPeak = 0.5f;
    processor.outputPeak = 0.0f;
    processor.gainReduction = 20.0f;
    for (std::uint32_t i = 0; i < Processor::waveformSize; ++i)
        processor.waveform[i] = static_cast<float> (i);

    // The counter sits just before its wrap: only its position in the ring counts.
    for (const std::uint32_t written : { 0u, 5u + 3u * 256u, 0xffffffffu, 0xfffffffeu })
    {
        // Only written % 256 matters: 5 + 3 x 256 gives slot 5, 0xffffffff gives 255 and
        // 0xfffffffe gives 254.
        processor.waveformWrite = written;
        const auto readings = vykplugin::readMeters (processor, 7.5f);
        EXPECT_NEAR (readings.inputDb, -6.0206f, 1e-3f);
        EXPECT_EQ (readings.outputDb, -90.0f);
        EXPECT_EQ (readings.reductionDb, 7.5f) << "the smoothed value, not the published one";

        // The slot the counter points at holds the oldest point, and the values wrap around the
        // ring from there.
        const auto oldest = written % 256u;
        for (std::uint32_t k = 0; k < 256; ++k)
            ASSERT_EQ (readings.waveform[k], static_cast<float> ((oldest + k) % 256u)) << written << " " << k;
    }
}

// vyk-snapshot as a user runs it: the real executable, its images, exit codes and messages.
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#ifndef VYK_SNAPSHOT_EXECUTABLE
 #error "VYK_SNAPSHOT_EXECUTABLE must name the built vyk-snapshot"
#endif

namespace
{
struct Run
{
    int exitCode = -1;
    juce::String output;
};

Run runSnapshot (const juce::StringArray& arguments)
{
    juce::StringArray command { VYK_SNAPSHOT_EXECUTABLE };
    command.addArray (arguments);
    juce::ChildProcess process;
    Run run;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    run.exitCode = static_cast<int> (process.getExitCode());
    return run;
}

class SnapshotTool : public ::testing::Test
{
protected:
    juce::TemporaryFile folderHolder;
    juce::File folder;

    void SetUp() override
    {
        folder = folderHolder.getFile();
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::Image snapshot (const juce::String& name, juce::StringArray options)
    {
        const auto file = folder.getChildFile (name);
        options.add (file.getFullPathName());
        const auto run = runSnapshot (options);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return juce::ImageFileFormat::loadFrom (file);
    }
};

int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int differing = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y);
    return differing;
}
} // namespace

TEST_F (SnapshotTool, WindowAtItsOpeningSizeOrTheGivenOne)
{
    EXPECT_EQ (snapshot ("default.png", {}).getBounds(), juce::Rectangle<int> (0, 0, 1100, 649));
    EXPECT_EQ (snapshot ("small.png", { "--size", "990x584" }).getBounds(), juce::Rectangle<int> (0, 0, 990, 584));
    EXPECT_EQ (snapshot ("cabinet.png", { "--product", "53" }).getBounds(), juce::Rectangle<int> (0, 0, 1100, 591));
}

TEST_F (SnapshotTool, MetersShowTheGivenValues)
{
    const auto silent = snapshot ("silent.png", {});
    const auto levels = snapshot ("levels.png", { "--input-db", "-12", "--output-db", "-3.5" });
    const auto reduced = snapshot ("reduced.png", { "--reduction-db", "7.5" });
    ASSERT_TRUE (silent.isValid() && levels.isValid() && reduced.isValid());

    // The level meters sit at the right of the rack strip, the reduction meter in its middle;
    // each option changes its own meter and nothing else.
    const juce::Rectangle<int> levelMeters { 810, 130, 230, 110 };
    const juce::Rectangle<int> reductionMeter { 535, 132, 260, 106 };
    EXPECT_GT (differingPixels (silent, levels, levelMeters), 500);
    EXPECT_EQ (differingPixels (silent, levels, reductionMeter), 0);
    EXPECT_GT (differingPixels (silent, reduced, reductionMeter), 500);
    EXPECT_EQ (differingPixels (silent, reduced, levelMeters), 0);
    EXPECT_EQ (differingPixels (silent, reduced, { 0, 260, 1100, 389 }), 0);
}

TEST_F (SnapshotTool, UsageErrorsSayWhatIsWrong)
{
    const struct
    {
        juce::StringArray arguments;
        const char* message;
    } table[] = {
        { {}, "no output file given" },
        { { "--size", "990" , "a.png" }, "invalid value for --size" },
        { { "--size", "0x100", "a.png" }, "invalid value for --size" },
        { { "--product", "eight", "a.png" }, "--product needs a catalog id from 0 to 62, not 'eight'" },
        { { "--product", "63", "a.png" }, "--product needs a catalog id from 0 to 62, not '63'" },
        { { "--input-db", "loud", "a.png" }, "invalid value for --input-db" },
        { { "--reduction-db" }, "--reduction-db needs a value" },
        { { "--colour", "red", "a.png" }, "unknown option --colour" },
        { { "a.png", "b.png" }, "only one output file may be given" },
    };
    for (const auto& row : table)
    {
        const auto run = runSnapshot (row.arguments);
        EXPECT_EQ (run.exitCode, 2) << row.arguments.joinIntoString (" ");
        EXPECT_TRUE (run.output.contains (row.message)) << run.output;
    }

    const auto help = runSnapshot ({ "--help" });
    EXPECT_EQ (help.exitCode, 0);
    EXPECT_TRUE (help.output.startsWith ("Usage: vyk-snapshot")) << help.output;

    const auto unwritable = runSnapshot ({ folder.getChildFile ("missing/folder/out.png").getFullPathName() });
    EXPECT_EQ (unwritable.exitCode, 1);
    EXPECT_TRUE (unwritable.output.contains ("cannot write")) << unwritable.output;
}

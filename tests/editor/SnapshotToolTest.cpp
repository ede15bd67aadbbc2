// vyk-snapshot as a user runs it: the real executable, its images, exit codes and messages.
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#ifndef VYK_SNAPSHOT_EXECUTABLE
 #error "VYK_SNAPSHOT_EXECUTABLE must name the built vyk-snapshot"
#endif

namespace
{
// The result of one run; exitCode stays -1 when the process could not start.
struct Run
{
    int exitCode = -1;
    // Standard output and standard error together.
    juce::String output;
};

// Starts the built tool with the arguments after its path, reads all its output, then waits up to
// a minute for it to end.
Run runSnapshot (const juce::StringArray& arguments)
{
    juce::StringArray command { VYK_SNAPSHOT_EXECUTABLE };
    command.addArray (arguments);
    juce::ChildProcess process;
    Run run;
    // Both streams are captured, so messages written to standard error can be checked.
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    // The output is drained before waiting, so a child that writes a lot is not held up by a full
    // pipe.
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    run.exitCode = static_cast<int> (process.getExitCode());
    return run;
}

// Each test gets its own empty folder, created in SetUp and removed with its contents in TearDown.
class SnapshotTool : public ::testing::Test
{
protected:
    // Used only for a unique path, which SetUp turns into a directory.
    juce::TemporaryFile folderHolder;
    juce::File folder;

    void SetUp() override
    {
        folder = folderHolder.getFile();
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    // The output path is appended last, so the tool takes it as its output file. After a failed
    // run, loading gives an invalid image, which callers check.
    juce::Image snapshot (const juce::String& name, juce::StringArray options)
    {
        const auto file = folder.getChildFile (name);
        options.add (file.getFullPathName());
        const auto run = runSnapshot (options);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return juce::ImageFileFormat::loadFrom (file);
    }
};

/** Runs a shell command line, here to make test audio with sox. */
int shell (const juce::String& commandLine)
{
    juce::ChildProcess process;
    // Runs through bash, so the single quotes around paths in the command line keep a path with
    // spaces as one argument.
    if (! process.start (juce::StringArray { "/bin/bash", "-c", commandLine }))
        return -1;
    process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    return static_cast<int> (process.getExitCode());
}

// Counts the pixels inside area that differ between the two images; area must lie inside both.
int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int differing = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y);
    return differing;
}
} // namespace

// The default product opens at 1100 x 649, --size sets the width and height, and product 53's
// window is 591 tall.
TEST_F (SnapshotTool, WindowAtItsOpeningSizeOrTheGivenOne)
{
    EXPECT_EQ (snapshot ("default.png", {}).getBounds(), juce::Rectangle<int> (0, 0, 1100, 649));
    EXPECT_EQ (snapshot ("small.png", { "--size", "990x584" }).getBounds(), juce::Rectangle<int> (0, 0, 990, 584));
    EXPECT_EQ (snapshot ("cabinet.png", { "--product", "53" }).getBounds(), juce::Rectangle<int> (0, 0, 1100, 591));
}

// Each meter option must change its own meter's pixels and no one else's.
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
    // Everything from y 260 to the bottom of the 649-high picture is untouched by the reduction
    // value.
    EXPECT_EQ (differingPixels (silent, reduced, { 0, 260, 1100, 389 }), 0);
}

// Bad arguments exit with 2 and a message naming the problem; --help exits with 0, and a failed
// write exits with 1.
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
        // Only containment is checked, so a message may carry more text around the expected part.
        EXPECT_TRUE (run.output.contains (row.message)) << run.output;
    }

    const auto help = runSnapshot ({ "--help" });
    EXPECT_EQ (help.exitCode, 0);
    EXPECT_TRUE (help.output.startsWith ("Usage: vyk-snapshot")) << help.output;

    // The parent folders do not exist, so writing the picture fails.
    const auto unwritable = runSnapshot ({ folder.getChildFile ("missing/folder/out.png").getFullPathName() });
    EXPECT_EQ (unwritable.exitCode, 1);
    EXPECT_TRUE (unwritable.output.contains ("cannot write")) << unwritable.output;
}

TEST_F (SnapshotTool, InputFilePlaysThroughTheProductBeforeThePicture)
{
    // One second of a 1 kHz tone at -6 dBFS, stereo, 48 kHz.
    const auto tone = folder.getChildFile ("tone.wav");
    // A 48 kHz stereo 16-bit sine at half amplitude, about -6 dBFS.
    ASSERT_EQ (shell ("sox -n -r 48000 -c 2 -b 16 '" + tone.getFullPathName() + "' synth 1 sine 1000 vol 0.5"), 0);

    const auto quiet = snapshot ("quiet.png", { "--product", "15" });
    const auto played = snapshot ("played.png", { "--product", "15", "--input", tone.getFullPathName() });
    ASSERT_TRUE (quiet.isValid() && played.isValid());

    // The spectrum view, at (55, 120, 990, 240) of the window, shows the tone's peak where
    // 1 kHz lies on its axis: 42 + 906 ln (50) / ln (1000) pixels into the view.
    const juce::Rectangle<int> plot { 55 + 42, 120 + 28, 906, 180 };
    EXPECT_GT (differingPixels (quiet, played, plot), 2000);
    // peakTop starts below every row, so the first hit replaces it.
    int peakX = -1, peakTop = 1 << 20;
    // In each column, scans down to the first pixel that both changed and is clearly bluer than
    // red, the top of the trace there, and keeps the highest such top and its x.
    for (int x = plot.getX(); x < plot.getRight(); ++x)
        for (int y = plot.getY(); y < plot.getBottom(); ++y)
            if (played.getPixelAt (x, y) != quiet.getPixelAt (x, y) && played.getPixelAt (x, y).getBlue() > played.getPixelAt (x, y).getRed() + 16)
            {
                if (y < peakTop)
                {
                    peakTop = y;
                    peakX = x;
                }
                break;
            }
    // ln 50 / ln 1000 is about 0.566, so 1 kHz lies near x 97 + 513 = 610; the test allows 4
    // pixels either way.
    EXPECT_NEAR (peakX, 55 + 42 + 906.0 * std::log (50.0) / std::log (1000.0), 4.0);
    EXPECT_LT (peakTop, 120 + 28 + 30);  // about -6 dBFS: within 16 dB of the top

    // The levels under the view show the file's last block; given values still take their place.
    const juce::Rectangle<int> levelMeters { 200, 366, 400, 28 };
    // Explicit -90 values replace the levels taken from the file, so the level meters match the
    // quiet picture.
    const auto given = snapshot ("given.png", { "--product", "15", "--input", tone.getFullPathName(), "--input-db", "-90", "--output-db", "-90" });
    EXPECT_GT (differingPixels (quiet, played, levelMeters), 100);
    EXPECT_EQ (differingPixels (quiet, given, levelMeters), 0);
}

// Input failures exit with 1, or with 2 for a missing value, print one line with the tool's error
// prefix, and write no picture.
TEST_F (SnapshotTool, InputFileErrorsAreOneLine)
{
    const auto text = folder.getChildFile ("notes.wav");
    // Plain text under a .wav name.
    ASSERT_TRUE (text.replaceWithText ("these are not audio samples"));
    const auto surround = folder.getChildFile ("surround.wav");
    // A three-channel file, which the tool rejects.
    ASSERT_EQ (shell ("sox -n -r 48000 -c 3 -b 16 '" + surround.getFullPathName() + "' synth 0.1 sine 440"), 0);
    const auto out = folder.getChildFile ("out.png").getFullPathName();

    const struct
    {
        juce::StringArray arguments;
        int exitCode;
        juce::String message;
    } table[] = {
        { { "--input", folder.getChildFile ("missing.wav").getFullPathName(), out }, 1, "cannot read '" + folder.getChildFile ("missing.wav").getFullPathName() + "': " },
        { { "--input", text.getFullPathName(), out }, 1, "cannot read '" + text.getFullPathName() + "': " },
        { { "--input", folder.getFullPathName(), out }, 1, "cannot read '" + folder.getFullPathName() + "': " },
        { { "--input", surround.getFullPathName(), out }, 1, "has 3 channels; only mono and stereo files are supported" },
        { { "--product", "55", "--input", surround.getFullPathName(), out }, 1, "product 55 is an instrument and has no audio input" },
        { { out, "--input" }, 2, "--input needs a value" },
    };
    for (const auto& row : table)
    {
        const auto run = runSnapshot (row.arguments);
        EXPECT_EQ (run.exitCode, row.exitCode) << row.arguments.joinIntoString (" ");
        EXPECT_TRUE (run.output.startsWith ("vyk-snapshot: error: ")) << run.output;
        EXPECT_TRUE (run.output.contains (row.message)) << run.output;
        // After trailing whitespace is trimmed, no newline may remain.
        EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << run.output;  // one line
        EXPECT_FALSE (juce::File (out).exists()) << row.arguments.joinIntoString (" ");
    }
}

// With a loaded impulse response, product 53's picture differs only in the strip that names the
// cabinet. A bad file, a product without a cabinet, or a missing value for --ir are errors.
TEST_F (SnapshotTool, ImpulseResponseLoadsIntoTheCabinetAndItsNameShows)
{
    // The space in the file name checks that a path with spaces reaches the tool as one argument.
    const auto impulse = folder.getChildFile ("cab 1x12.wav");
    // 20 ms of mono noise at 44.1 kHz, faded out.
    ASSERT_EQ (shell ("sox -n -r 44100 -c 1 -b 24 '" + impulse.getFullPathName() + "' synth 0.02 noise fade 0 0.02 0.019"), 0);

    const auto procedural = snapshot ("procedural.png", { "--product", "53" });
    const auto loaded = snapshot ("loaded.png", { "--product", "53", "--ir", impulse.getFullPathName() });
    ASSERT_TRUE (procedural.isValid() && loaded.isValid());
    // The cabinet's name is written above the footer, and nothing else changes.
    const juce::Rectangle<int> nameStrip { 55, procedural.getHeight() - 47, 990, 18 };
    EXPECT_GT (differingPixels (procedural, loaded, nameStrip), 50);
    // Equal counts for the whole image and for the strip mean no pixel outside the strip changed.
    EXPECT_EQ (differingPixels (procedural, loaded, procedural.getBounds()), differingPixels (procedural, loaded, nameStrip));

    const auto text = folder.getChildFile ("notes.wav");
    ASSERT_TRUE (text.replaceWithText ("these are not audio samples"));
    const auto out = folder.getChildFile ("out.png");
    const struct
    {
        juce::StringArray arguments;
        int exitCode;
        juce::String message;
    } table[] = {
        { { "--product", "53", "--ir", text.getFullPathName(), out.getFullPathName() }, 1, "cannot load the impulse response '" + text.getFullPathName() + "': " },
        { { "--ir", impulse.getFullPathName(), out.getFullPathName() }, 2, "product 8 takes none" },
        { { "--product", "53", out.getFullPathName(), "--ir" }, 2, "--ir needs a value" },
    };
    for (const auto& row : table)
    {
        const auto run = runSnapshot (row.arguments);
        EXPECT_EQ (run.exitCode, row.exitCode) << row.arguments.joinIntoString (" ");
        EXPECT_TRUE (run.output.startsWith ("vyk-snapshot: error: ") && run.output.contains (row.message)) << run.output;
        EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << run.output;
        EXPECT_FALSE (out.exists());
    }
}

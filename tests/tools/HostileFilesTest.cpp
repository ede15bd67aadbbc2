// The tools against hostile and careless use: files whose headers lie, files cut short,
// outputs that name the user's other files, special files, a full disk, signals mid-render.
// Each case is one that went wrong before: a crash, a false success, or a user's file lost.
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#ifndef VYK_RENDER_EXECUTABLE
 #error "VYK_RENDER_EXECUTABLE must name the built vyk-render"
#endif

namespace
{
struct Run
{
    int exitCode = -1;
    juce::String output;
};

/** Runs a shell command line (for limits and signals), waiting at most 60 s. */
Run runShell (const juce::String& commandLine)
{
    juce::ChildProcess process;
    Run run;
    if (! process.start (juce::StringArray { "/bin/bash", "-c", commandLine }, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    run.output = process.readAllProcessOutput();
    if (process.waitForProcessToFinish (60000))
        run.exitCode = static_cast<int> (process.getExitCode());
    return run;
}

juce::String quoted (const juce::File& f) { return f.getFullPathName().quoted ('\''); }

const juce::String render = juce::String (VYK_RENDER_EXECUTABLE).quoted ('\'');

class HostileFiles : public ::testing::Test
{
protected:
    juce::TemporaryFile folderHolder;
    juce::File folder;

    void SetUp() override
    {
        folder = folderHolder.getFile();
        folder.createDirectory();
    }
    void TearDown() override { folder.deleteRecursively(); }

    /** A sound file made by sox (48 kHz stereo tone, half a second unless told). */
    juce::File make (const juce::String& name, const juce::String& soxOptions = "", double seconds = 0.5)
    {
        const auto file = folder.getChildFile (name);
        const auto run = runShell ("sox -n -r 48000 -c 2 " + soxOptions + " " + quoted (file) + " synth " + juce::String (seconds)
                                   + " sine 440 vol 0.5");
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return file;
    }

    juce::File withBytes (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        const auto file = folder.getChildFile (name);
        file.create();  // replaceWithData deletes the file when given no bytes
        if (! bytes.isEmpty())
            file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }

    /** The files in the folder that a render may have left behind. */
    int leftovers() const { return folder.findChildFiles (juce::File::findFiles, false, "*vyk-*").size(); }
};

juce::MemoryBlock bytesOf (const juce::File& f)
{
    juce::MemoryBlock m;
    f.loadFileAsData (m);
    return m;
}

/** Offset of a chunk's 4-byte id in a RIFF file. */
size_t chunkOffset (const juce::MemoryBlock& m, const char* id)
{
    const auto* b = static_cast<const char*> (m.getData());
    for (size_t i = 12; i + 8 <= m.getSize(); ++i)
        if (std::memcmp (b + i, id, 4) == 0)
            return i;
    return 0;
}
} // namespace

// Regression: the framework's readers took a header's length on trust: a 96 KB WAV whose data
// chunk claimed 4 GB rendered 8.6 GB, a FLAC claiming 2^36 samples wrote without end, and cut
// files were padded with silence and reported as rendered.
TEST_F (HostileFiles, HeadersThatPromiseMoreThanTheFileHoldsAreErrors)
{
    const auto wav = make ("tone.wav", "-b 16");
    const auto flac = make ("tone.flac", "-b 16");
    auto lying = bytesOf (wav);
    const auto data = chunkOffset (lying, "data");
    ASSERT_GT (data, 0u);
    static_cast<unsigned char*> (lying.getData())[data + 7] = 0xf0;  // the length's high byte: about 4 GB

    auto endless = bytesOf (flac);
    // STREAMINFO's total samples: the low 36 bits of the 8 bytes at offset 18.
    for (int i = 22; i < 26; ++i)
        static_cast<unsigned char*> (endless.getData())[i] = 0xff;
    static_cast<unsigned char*> (endless.getData())[21] |= 0x0f;

    const auto cutWav = bytesOf (wav), cutFlac = bytesOf (flac);
    const struct
    {
        juce::File file;
        const char* message;
    } cases[] = {
        { withBytes ("lying.wav", lying), "the file is truncated or damaged: its header promises 4026627840 bytes of audio, it holds 96000" },
        { withBytes ("endless.flac", endless), "frames its header promises (truncated or damaged)" },
        { withBytes ("cut.wav", juce::MemoryBlock (cutWav.getData(), cutWav.getSize() / 2)), "the file is truncated or damaged" },
        { withBytes ("cut.flac", juce::MemoryBlock (cutFlac.getData(), 100)), "cannot read" },
        { withBytes ("empty.wav", {}), "the file is empty" },
    };
    const auto out = folder.getChildFile ("out.wav");
    for (const auto& c : cases)
    {
        const auto run = runShell (render + " " + quoted (c.file) + " " + quoted (out));
        EXPECT_EQ (run.exitCode, 1) << c.file.getFileName() << ": " << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        EXPECT_FALSE (out.exists()) << c.file.getFileName();
        EXPECT_EQ (leftovers(), 0);
    }

    // A header without a length (a recorder still writing) is read to the end, with a note.
    auto streamed = bytesOf (wav);
    for (int i = 0; i < 4; ++i)
        static_cast<unsigned char*> (streamed.getData())[data + 4 + static_cast<size_t> (i)] = 0xff;
    const auto run = runShell (render + " " + quoted (withBytes ("streamed.wav", streamed)) + " " + quoted (out));
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("its header gives no length")) << run.output;
    EXPECT_TRUE (run.output.contains ("duration     0.50 s")) << run.output;
}

// Regression: valid files were "not a WAV, AIFF or FLAC audio file" when their encoding was
// 64-bit float, mu-law, A-law or ADPCM, or their name ended in ".wave" or nothing at all.
TEST_F (HostileFiles, EveryCommonFileIsReadByItsContent)
{
    const juce::File inputs[] = {
        make ("double.wav", "-e floating-point -b 64"), make ("ulaw.wav", "-e u-law"), make ("alaw.wav", "-e a-law"),
        make ("ima.wav", "-e ima-adpcm"), make ("ms.wav", "-e ms-adpcm"), make ("tone.wave", "-t wav -b 16"),
        make ("no-extension", "-t wav -b 24"), make ("tone.aiff", "-b 16"), make ("tone.flac", "-b 24"),
        make ("tone.ogg", ""), make ("flac-named.wav", "-t flac"),
    };
    for (const auto& input : inputs)
    {
        const auto run = runShell (render + " --quiet " + quoted (input) + " " + quoted (folder.getChildFile ("out.wav")));
        EXPECT_EQ (run.exitCode, 0) << input.getFileName() << ": " << run.output;
    }
}

// Regression: side outputs replaced the user's files and reported success: the meter log over
// the input, the output over the preset being read, the log over the output, and the output
// over the preset being saved. Files are compared by what they are, not how they are named.
TEST_F (HostileFiles, NoOutputReplacesAnotherFileOfTheRun)
{
    const auto input = make ("in.wav");
    const auto preset = folder.getChildFile ("p.vykpreset");
    ASSERT_EQ (runShell (render + " --set range=12 --save-preset " + quoted (preset)).exitCode, 0);
    const auto link = folder.getChildFile ("link.wav");
    ASSERT_TRUE (input.createSymbolicLink (link, true));
    const auto out = folder.getChildFile ("out.wav");

    const struct
    {
        juce::String options;
        const char* message;
    } cases[] = {
        { "--meter-log " + quoted (input) + " " + quoted (input) + " " + quoted (out), "refusing to write the meter log over the input" },
        { "--preset " + quoted (preset) + " " + quoted (input) + " " + quoted (preset), "refusing to write the output over the preset being read" },
        { "--meter-log " + quoted (out) + " " + quoted (input) + " " + quoted (out), "the output and the meter log are the same file" },
        { "--save-preset " + quoted (folder.getChildFile ("x.vykpreset")) + " " + quoted (input) + " " + quoted (folder.getChildFile ("x.vykpreset")),
          "the output and the preset to save are the same file" },
        { quoted (input) + " " + quoted (link), "refusing to write the output over the input" },
        { quoted (input) + " " + folder.getChildFile (".").getChildFile ("in.wav").getFullPathName().quoted ('\''), "refusing to write the output over the input" },
    };
    const auto inputBytes = bytesOf (input), presetBytes = bytesOf (preset);
    for (const auto& c : cases)
    {
        const auto run = runShell (render + " " + c.options);
        EXPECT_EQ (run.exitCode, 1) << c.options;
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        EXPECT_EQ (bytesOf (input), inputBytes);
        EXPECT_EQ (bytesOf (preset), presetBytes);
        EXPECT_FALSE (out.exists());
    }

    // Saving the preset over the one it was loaded from is a preset replacing a preset: allowed.
    const auto run = runShell (render + " --preset " + quoted (preset) + " --set mix=80 --save-preset " + quoted (preset));
    EXPECT_EQ (run.exitCode, 0) << run.output;
}

// Regression: an output that was a FIFO, a device or an empty folder was deleted and replaced
// by a regular file; replacing an existing output dropped its mode (0600 became 0644).
TEST_F (HostileFiles, SpecialFilesAreRefusedAndAReplacedFileKeepsItsMode)
{
    const auto input = make ("in.wav");
    const auto fifo = folder.getChildFile ("fifo.wav");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0644), 0);
    const auto emptyFolder = folder.getChildFile ("folder.wav");
    ASSERT_TRUE (emptyFolder.createDirectory());

    const struct
    {
        juce::File target;
        const char* message;
    } cases[] = {
        { fifo, "it is a FIFO (named pipe), not a regular file" },
        { juce::File ("/dev/null"), "it is a device or socket, not a regular file" },
        { emptyFolder, "it is a folder" },
    };
    for (const auto& c : cases)
    {
        const auto run = runShell (render + " " + quoted (input) + " " + quoted (c.target));
        EXPECT_EQ (run.exitCode, 1) << c.target.getFullPathName();
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
    }
    struct stat status {};
    EXPECT_EQ (::stat (fifo.getFullPathName().toRawUTF8(), &status), 0);
    EXPECT_TRUE (S_ISFIFO (status.st_mode));
    EXPECT_TRUE (emptyFolder.isDirectory());

    const auto kept = folder.getChildFile ("private.wav");
    kept.replaceWithText ("old");
    ASSERT_EQ (::chmod (kept.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (runShell (render + " --quiet " + quoted (input) + " " + quoted (kept)).exitCode, 0);
    ASSERT_EQ (::stat (kept.getFullPathName().toRawUTF8(), &status), 0);
    EXPECT_EQ (status.st_mode & 0777, 0600u);
    EXPECT_GT (kept.getSize(), 1000);
}

// Regression: a FIFO given as the input or the preset made the tool wait for ever.
TEST_F (HostileFiles, AFifoAsInputOrPresetIsRefusedAtOnce)
{
    const auto input = make ("in.wav");
    const auto fifo = folder.getChildFile ("fifo");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0644), 0);
    const auto out = quoted (folder.getChildFile ("out.wav"));
    for (const auto& command : { render + " " + quoted (fifo) + " " + out, render + " --preset " + quoted (fifo) + " " + quoted (input) + " " + out })
    {
        const auto run = runShell ("timeout 20 " + command);
        EXPECT_EQ (run.exitCode, 1) << command;
        EXPECT_TRUE (run.output.contains ("it is a FIFO (named pipe), not a regular file")) << run.output;
    }
}

// Regression: on a full disk short renders were cut off and reported as done, and saving a
// preset said "Saved the preset", replacing a good preset with an empty file. A file size
// limit stands in for the full disk: writes past it fail as they would on a full disk.
TEST_F (HostileFiles, AFullDiskFailsAndKeepsWhatWasThere)
{
    const auto input = make ("in.wav", "", 2.0);
    const auto out = folder.getChildFile ("out.wav");
    out.replaceWithText ("the user's earlier render");
    const auto preset = folder.getChildFile ("p.vykpreset");
    ASSERT_EQ (runShell (render + " --set range=12 --save-preset " + quoted (preset)).exitCode, 0);
    const auto presetBytes = bytesOf (preset);

    // A render gets 64 KiB, less than its output; a preset gets nothing.
    const auto limited = [] (int kib, const juce::String& command) { return "trap '' XFSZ; ulimit -f " + juce::String (kib) + "; exec " + command; };

    auto run = runShell (limited (64, render + " " + quoted (input) + " " + quoted (out)));
    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_TRUE (run.output.contains ("cannot write")) << run.output;
    EXPECT_EQ (out.loadFileAsString(), "the user's earlier render");

    run = runShell (limited (0, render + " --set range=3 --save-preset " + quoted (preset)));
    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_FALSE (run.output.contains ("Saved the preset")) << run.output;
    EXPECT_EQ (bytesOf (preset), presetBytes);
    EXPECT_EQ (leftovers(), 0);
}

// Regression: SIGINT, SIGTERM or SIGHUP mid-render left temporary files of hundreds of MB.
TEST_F (HostileFiles, SignalsLeaveNoTemporaryFiles)
{
    const auto input = make ("long.wav", "", 60.0);
    const auto out = folder.getChildFile ("out.wav");
    out.replaceWithText ("earlier");
    const struct
    {
        const char* signal;
        const char* status;
    } signals[] = { { "INT", "status 130" }, { "TERM", "status 143" }, { "HUP", "status 129" } };
    for (const auto& [signal, status] : signals)
    {
        // One-frame blocks make the render slow enough to be caught in the middle.
        const auto run = runShell (render + " --quiet --block-size 1 --meter-log " + quoted (folder.getChildFile ("m.csv")) + " "
                                   + quoted (input) + " " + quoted (out) + " & pid=$!; sleep 1; kill -" + signal
                                   + " $pid; wait $pid; echo status $?");
        EXPECT_TRUE (run.output.contains (status)) << signal << ": " << run.output;  // ended by the signal
        EXPECT_EQ (leftovers(), 0) << signal;
        EXPECT_EQ (out.loadFileAsString(), "earlier") << signal;
        EXPECT_FALSE (folder.getChildFile ("m.csv").exists()) << signal;
    }
}

// Regression: vyk-gallery took an unknown option for a folder name, and said "wrote 64
// images" on a full disk while most of them were empty; vyk-snapshot replaced device nodes.
TEST_F (HostileFiles, GalleryAndSnapshotFailLoudlyAndKeepWhatWasThere)
{
    const juce::String gallery = juce::String (VYK_GALLERY_EXECUTABLE).quoted ('\'');
    auto run = runShell ("cd " + quoted (folder) + " && " + gallery + " --bogus");
    EXPECT_EQ (run.exitCode, 2);
    EXPECT_TRUE (run.output.contains ("unknown option --bogus")) << run.output;
    EXPECT_FALSE (folder.getChildFile ("--bogus").exists());

    const auto images = folder.getChildFile ("images");
    images.createDirectory();
    images.getChildFile ("meters-08.png").replaceWithText ("an earlier image");
    run = runShell ("trap '' XFSZ; ulimit -f 16; exec " + gallery + " " + quoted (images));
    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_TRUE (run.output.contains ("cannot write")) << run.output;
    EXPECT_FALSE (run.output.contains ("wrote")) << run.output;
    EXPECT_EQ (images.getChildFile ("meters-08.png").loadFileAsString(), "an earlier image");
    EXPECT_EQ (images.findChildFiles (juce::File::findFiles, false, "*").size(), 1);

    run = runShell ("xvfb-run -a " + juce::String (VYK_SNAPSHOT_EXECUTABLE).quoted ('\'') + " /dev/null");
    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_TRUE (run.output.contains ("cannot write '/dev/null': it is a device")) << run.output;
}

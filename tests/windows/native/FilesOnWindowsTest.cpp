// The plug-in library's file code on Windows: names beyond the ANSI code page, bytes that a
// text-mode C runtime would change (CR LF, Ctrl-Z), replacing an existing file, and the
// refusals users see. Runs under Wine; the same behaviour is tested on Linux in tests/state
// and tests/tools.
#include "StateTestSupport.h"
#include "plugin/AudioFileReader.h"
#include "plugin/FileChecks.h"
#include "plugin/FileReplacement.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

using namespace vykstatetest;

namespace
{
class WindowsFiles : public testing::Test
{
protected:
    juce::TemporaryFile folderName;
    // The member is set from the temporary file's unique path when the fixture is built. SetUp
    // then creates it as a folder and fails the test at once if it cannot.
    juce::File folder = folderName.getFile();

    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    /** Every file in the folder, to see that nothing temporary stays behind. */
    juce::StringArray namesInFolder() const
    {
        juce::StringArray names;
        // The search is not recursive and finds files and folders alike, so any leftover beside
        // the target shows up. The sort makes the comparison independent of directory order.
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }
};

/** Bytes a text-mode runtime would alter or stop at: CR LF, a lone LF, Ctrl-Z, NUL. */
juce::MemoryBlock trickyBytes (std::size_t size)
{
    // The pattern is 7 bytes long, so 4096 bytes are 585 full repeats (4095 bytes) plus one more,
    // and the last byte is 0x0d.
    const unsigned char pattern[] = { 0x0d, 0x0a, 0x1a, 0x00, 0x0a, 0xff, 0x0d };
    juce::MemoryBlock bytes (size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char> (pattern[i % sizeof (pattern)]);
    return bytes;
}
} // namespace

TEST_F (WindowsFiles, PresetUnderAUnicodeNameIsSavedReplacedAndLoadedExactly)
{
    // The name is given as UTF-8 bytes and holds characters outside any single ANSI code page.
    const auto file = folder.getChildFile (juce::CharPointer_UTF8 ("S\xc3\xa4nger \xe6\xad\x8c \xce\xb2.vykpreset"));
    Processor saver (8);
    ShownMessages saverMessages (saver);
    // The first save creates the file at default values. The second save, after changing the
    // values, must replace it. whyNot receives the reason if it cannot.
    ASSERT_TRUE (saver.savePresetFile (file));
    setAwayFromDefaults (saver);
    juce::String whyNot;
    ASSERT_TRUE (saver.savePresetFile (file, &whyNot)) << whyNot;  // over the first one

    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    // The bytes on disk must equal the processor's state exactly, with no line-ending or
    // end-of-file translation.
    EXPECT_EQ (written, stateOf (saver));
    // After the replacement only the preset itself may remain in the folder, with no temporary
    // file left beside it.
    EXPECT_EQ (namesInFolder(), juce::StringArray (file.getFileName()));

    Processor loader (8);
    ShownMessages loaderMessages (loader);
    EXPECT_EQ (loader.loadPresetFile (file, &whyNot), Processor::PresetLoad::loaded) << whyNot;
    EXPECT_EQ (valuesOf (loader), valuesOf (saver));
    // Neither processor may have shown a message to the user during a save or load that succeeded.
    EXPECT_TRUE (saverMessages.shown.empty());
    EXPECT_TRUE (loaderMessages.shown.empty());
}

TEST_F (WindowsFiles, SmallFilesAreReadByteForByteUpToTheirLimit)
{
    const auto bytes = trickyBytes (4096);
    const auto file = folder.getChildFile ("bytes.bin");
    juce::String reason;
    ASSERT_TRUE (vykplugin::replaceFileWith (file, bytes.getData(), bytes.getSize(), reason)) << reason;
    EXPECT_EQ (file.getSize(), 4096);

    juce::MemoryBlock read;
    // The limit is inclusive: a 4096-byte file reads with a limit of 4096, and the same file is
    // refused with 4095.
    EXPECT_EQ (vykplugin::readSmallFile (file, 4096, read, reason), vykplugin::SmallFileRead::read) << reason;
    EXPECT_EQ (read, bytes);
    EXPECT_EQ (vykplugin::readSmallFile (file, 4095, read, reason), vykplugin::SmallFileRead::tooLarge);
    EXPECT_EQ (reason, "it is larger than 4095 bytes");
}

TEST_F (WindowsFiles, FoldersAndMissingFilesAreRefusedWithTheirReasons)
{
    juce::MemoryBlock read;
    juce::String reason;
    EXPECT_EQ (vykplugin::readSmallFile (folder, 1024, read, reason), vykplugin::SmallFileRead::unreadable);
    EXPECT_EQ (reason, "it is a folder, not a file");
    EXPECT_EQ (vykplugin::readSmallFile (folder.getChildFile ("absent.vykpreset"), 1024, read, reason),
               vykplugin::SmallFileRead::unreadable);
    EXPECT_EQ (reason, "no such file");

    const auto sub = folder.getChildFile ("sub.vykpreset");
    ASSERT_TRUE (sub.createDirectory());
    // The replacement refuses a folder at the target path, and a target whose parent folder is
    // missing, before anything is written.
    EXPECT_EQ (vykplugin::FileReplacement::create (sub, reason), nullptr);
    EXPECT_EQ (reason, "it is a folder");
    EXPECT_EQ (vykplugin::FileReplacement::create (folder.getChildFile ("absent").getChildFile ("x"), reason), nullptr);
    EXPECT_EQ (reason, "its folder does not exist");
}

TEST_F (WindowsFiles, ReplacementLeftUnfinishedKeepsTheOldFileAndLeavesNothing)
{
    const auto file = folder.getChildFile ("keep.txt");
    ASSERT_TRUE (file.replaceWithText ("old"));
    {
        juce::String error;
        auto replacement = vykplugin::FileReplacement::create (file, error);
        ASSERT_NE (replacement, nullptr) << error;
        replacement->stream().writeText ("new, never put in place", false, false, nullptr);
        EXPECT_TRUE (replacement->finish (error)) << error;
    }
    EXPECT_EQ (file.loadFileAsString(), "old");
    EXPECT_EQ (namesInFolder(), juce::StringArray ("keep.txt"));
}

TEST_F (WindowsFiles, AudioFilesDecodeAsTheFrameworkDecodesThem)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    // The example recording (FLAC), and a 16-bit WAV whose samples are full of the bytes a
    // text-mode read would alter.
    const auto wavFile = folder.getChildFile (juce::CharPointer_UTF8 ("t\xc3\xb6ne.wav"));
    {
        juce::AudioBuffer<float> tone (2, 3000);
        for (int i = 0; i < tone.getNumSamples(); ++i)
        {
            // Channel 0 steps through 50 values from 0x0d0a/32768 in steps of 37/32768; for
            // example, frame 51 gives (0x0d0a + 37)/32768. Channel 1 steps through 7 negative
            // values from -0x1a0a/32768 in steps of 0x100/32768.
            tone.setSample (0, i, static_cast<float> (0x0d0a + 37 * (i % 50)) / 32768.0f);
            tone.setSample (1, i, static_cast<float> (0x1a0a - 0x100 * (i % 7)) / -32768.0f);
        }
        juce::WavAudioFormat wav;
        // The writer takes over the released stream. Destroying it at the end of this block
        // completes the file before it is read.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (wavFile.createOutputStream().release(), 44100.0, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples()));
    }

    for (const auto& file : { juce::File (VYK_EXAMPLE_SPEECH), wavFile })
    {
        SCOPED_TRACE (file.getFullPathName());
        // The framework's own reader provides the reference samples, which the project's reader
        // must match exactly.
        std::unique_ptr<juce::AudioFormatReader> expected (formats.createReaderFor (file));
        ASSERT_NE (expected, nullptr);
        const auto length = static_cast<int> (expected->lengthInSamples);
        const auto channels = static_cast<int> (expected->numChannels);
        juce::AudioBuffer<float> want (channels, length), got (channels, length);
        expected->read (&want, 0, length, 0, true, true);

        juce::String error;
        auto reader = vykplugin::AudioFileReader::open (file, error);
        ASSERT_NE (reader, nullptr) << error;
        EXPECT_EQ (reader->channels(), channels);
        EXPECT_EQ (reader->sampleRate(), expected->sampleRate);
        EXPECT_EQ (reader->promisedFrames(), length);
        int done = 0;
        while (done < length)
        {
            // For a mono file channels - 1 is 0, so both pointers name channel 0. For stereo they
            // name channels 0 and 1.
            float* destination[2] = { got.getWritePointer (0, done), got.getWritePointer (channels - 1, done) };
            // The file is read in chunks of at most 4096 frames. Each read must make progress, so
            // a read that returns 0 before the promised length fails the test and does not loop
            // forever.
            const int n = reader->read (destination, juce::jmin (4096, length - done), error);
            ASSERT_GT (n, 0) << error;
            done += n;
        }
        float* rest[2] = { got.getWritePointer (0), got.getWritePointer (channels - 1) };
        // Once all promised frames are read, another read must return 0, showing the reader
        // reports the end and does not invent extra frames.
        EXPECT_EQ (reader->read (rest, 16, error), 0) << error;
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (got.getSample (c, i), want.getSample (c, i)) << "channel " << c << ", frame " << i;
    }
}

TEST_F (WindowsFiles, OggVorbisIsDecoded)
{
    const auto file = folder.getChildFile ("tone.ogg");
    {
        juce::AudioBuffer<float> tone (2, 48000);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            for (int c = 0; c < 2; ++c)
                tone.setSample (c, i, 0.5f * std::sin (0.05f * static_cast<float> (i * (c + 1))));
        juce::OggVorbisAudioFormat ogg;
        // The last argument is the encoder's quality index. 48000 frames at 48000 Hz make one
        // second of audio.
        std::unique_ptr<juce::AudioFormatWriter> writer (ogg.createWriterFor (file.createOutputStream().release(), 48000.0, 2, 16, {}, 5));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples()));
    }
    juce::String error;
    auto reader = vykplugin::AudioFileReader::open (file, error);
    ASSERT_NE (reader, nullptr) << error;
    EXPECT_TRUE (reader->formatName().containsIgnoreCase ("vorbis")) << reader->formatName();
    std::vector<float> left (1024), right (1024);
    float* destination[2] = { left.data(), right.data() };
    std::int64_t frames = 0;
    float peak = 0.0f;
    // Reads until read returns no frames, adding each chunk to the total. The right channel, 0.5 ×
    // sin(0.1 i), gives the peak.
    for (int n; (n = reader->read (destination, 1024, error)) > 0; frames += n)
        for (int i = 0; i < n; ++i)
            peak = std::max (peak, std::abs (right[static_cast<size_t> (i)]));
    EXPECT_TRUE (error.isEmpty()) << error;
    // The frame count must be exact despite lossy coding. The peak only needs to be near 0.5,
    // since the codec changes sample values.
    EXPECT_EQ (frames, 48000);
    EXPECT_NEAR (peak, 0.5f, 0.05f);
}

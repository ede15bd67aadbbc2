// Where vyk-render's output starts and ends: latency removed (or kept on request), the tail
// of reverbs and instruments rendered until it has died away, and instruments played from a
// standard MIDI file.
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <cmath>

#ifndef VYK_RENDER_EXECUTABLE
 #error "VYK_RENDER_EXECUTABLE must name the built vyk-render"
#endif

namespace
{
using vyktoolstest::readAudio;
using vyktoolstest::Run;

// Runs the built vyk-render with the given arguments and collects its exit code and output.
Run render (const juce::StringArray& arguments) { return vyktoolstest::runTool (VYK_RENDER_EXECUTABLE, arguments); }

/** The frame of the largest magnitude in channel 0. */
int loudestFrame (const juce::AudioBuffer<float>& audio)
{
    // The comparison is strict, so ties keep the earliest frame. An all-silent channel therefore
    // gives frame 0.
    int best = 0;
    for (int n = 0; n < audio.getNumSamples(); ++n)
        if (std::abs (audio.getSample (0, n)) > std::abs (audio.getSample (0, best)))
            best = n;
    return best;
}

/** The number in the summary line that starts with label, or -1. */
double summaryNumber (const juce::String& output, const juce::String& label)
{
    juce::StringArray lines;
    lines.addLines (output);
    // Takes the first line whose trimmed text starts with label and parses the number after it.
    // For example, "latency   64 samples compensated" gives 64. If the label is found but no
    // number follows, the result is 0, not −1.
    for (const auto& line : lines)
        if (line.trim().startsWith (label))
            return line.fromFirstOccurrenceOf (label, false, false).trim().getDoubleValue();
    return -1.0;
}

class RenderLength : public ::testing::Test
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

    juce::File writeWav (const juce::String& name, const juce::AudioBuffer<float>& audio, double rate = 48000.0)
    {
        const auto file = folder.getChildFile (name);
        // createWriterFor takes ownership of the raw stream. release() stops the unique_ptr from
        // deleting it a second time. The writer finishes and closes the file when it goes out of
        // scope.
        auto stream = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            stream.get(), rate, static_cast<unsigned int> (audio.getNumChannels()), 32, {}, 0));
        EXPECT_NE (writer, nullptr);
        stream.release();
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        return file;
    }

    juce::File writeMidi (const juce::String& name, const juce::MidiMessageSequence& track)
    {
        juce::MidiFile midi;
        // At 480 ticks per quarter note and the default 120 bpm, 480 ticks are 0.5 s; the
        // held-note case relies on this.
        midi.setTicksPerQuarterNote (480);
        midi.addTrack (track);
        const auto file = folder.getChildFile (name);
        juce::FileOutputStream stream (file);
        EXPECT_TRUE (midi.writeTo (stream, 1));
        return file;
    }

    /** Every frame of the last half second is below -100 dBFS. */
    static bool endsQuiet (const juce::AudioBuffer<float>& audio, double rate)
    {
        // At 48 kHz, half is 24000 frames. The threshold of 1e-5 in amplitude is −100 dBFS. A
        // buffer shorter than half a second counts as not quiet.
        const int half = static_cast<int> (0.5 * rate);
        for (int c = 0; c < audio.getNumChannels(); ++c)
            if (audio.getNumSamples() < half || audio.getMagnitude (c, audio.getNumSamples() - half, half) >= 1.0e-5f)
                return false;
        return true;
    }
};
} // namespace

TEST_F (RenderLength, LatencyIsRemovedUnlessKept)
{
    // A click well below the limiter's ceiling comes through unchanged, only delayed.
    juce::AudioBuffer<float> click (1, 9600);
    click.clear();
    click.setSample (0, 2000, 0.1f);
    const auto input = writeWav ("click.wav", click);

    const auto aligned = folder.getChildFile ("aligned.wav"), kept = folder.getChildFile ("kept.wav");
    auto run = render ({ "--product", "9", input.getFullPathName(), aligned.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // The reported latency is truncated to whole frames. The kept render's shift is checked
    // against it.
    const auto latency = static_cast<int> (summaryNumber (run.output, "latency"));
    EXPECT_GT (latency, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("samples compensated")) << run.output;

    run = render ({ "--product", "9", "--keep-latency", input.getFullPathName(), kept.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("kept at the start")) << run.output;

    const auto a = readAudio (aligned), k = readAudio (kept);
    // Both renders keep the input's length of 9600 frames, whether or not the latency is kept.
    EXPECT_EQ (a.getNumSamples(), 9600);
    EXPECT_EQ (k.getNumSamples(), 9600);
    EXPECT_EQ (loudestFrame (a), 2000);
    EXPECT_NEAR (a.getSample (0, 2000), 0.1f, 1.0e-6f);
    // With the latency kept, the click arrives exactly latency frames late.
    EXPECT_EQ (loudestFrame (k), 2000 + latency);
}

TEST_F (RenderLength, AReverbRingsOnUntilItHasDiedAway)
{
    // 12000 frames (0.25 s) of stereo input. Only the first 4800 frames (0.1 s) hold noise in
    // ±0.25, seeded with 7 so every run gets the same burst.
    juce::AudioBuffer<float> burst (2, 12000);
    juce::Random random (7);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < burst.getNumSamples(); ++n)
            burst.setSample (c, n, n < 4800 ? 0.5f * (random.nextFloat() - 0.5f) : 0.0f);
    const auto input = writeWav ("burst.wav", burst);

    const struct
    {
        juce::StringArray options;
        double minTail, maxTail;  // seconds after the input
        // States whether the last half second of the output is below −100 dBFS (see endsQuiet).
        bool quietEnd;
    } cases[] = {
        { {}, 1.0, 30.0, true },            // the product's own limit, ended by quiet
        { { "--tail", "1" }, 1.0, 1.0, false },  // cut at the given limit, still ringing
        { { "--tail", "0" }, 0.0, 0.0, false },  // stops with the input
    };
    for (const auto& c : cases)
    {
        const auto output = folder.getChildFile ("hall.wav");
        juce::StringArray arguments { "--product", "31" };
        arguments.addArray (c.options);
        arguments.addArray ({ input.getFullPathName(), output.getFullPathName() });
        const auto run = render (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto out = readAudio (output);
        // The tail is the output's extra length in seconds. For example, 60000 output frames give
        // (60000 − 12000) / 48000 = 1.0 s.
        const double tail = (out.getNumSamples() - burst.getNumSamples()) / 48000.0;
        // The 1e-9 margin absorbs rounding when the tail lands exactly on a limit such as 1.0 or
        // 0.0.
        EXPECT_GE (tail, c.minTail - 1.0e-9) << c.options.joinIntoString (" ");
        EXPECT_LE (tail, c.maxTail + 1.0e-9) << c.options.joinIntoString (" ");
        // The summary's "tail" figure must match the measured tail within 10 ms.
        EXPECT_NEAR (summaryNumber (run.output, "tail"), tail, 0.01) << run.output;
        EXPECT_EQ (endsQuiet (out, 48000.0), c.quietEnd) << c.options.joinIntoString (" ");
        if (c.maxTail > 0.0)
        {
            // The first 0.1 s after the input ends must still carry energy above 1e-3.
            EXPECT_GT (out.getMagnitude (0, burst.getNumSamples(), 4800), 1.0e-3f) << "the tail is heard";
        }
    }
}

TEST_F (RenderLength, AnInstrumentPlaysAMidiFile)
{
    const auto example = juce::File (VYK_SOURCE_DIR).getChildFile ("examples/arpeggio-and-chords.mid");
    const auto output = folder.getChildFile ("played.wav");
    auto run = render ({ "--product", "55", "--midi", example.getFullPathName(), output.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("MIDI ")) << run.output;

    double rate = 0.0;
    // readAudio also reports the file's sample rate through the pointer.
    auto out = readAudio (output, &rate);
    EXPECT_EQ (rate, 48000.0);
    EXPECT_EQ (out.getNumChannels(), 2);
    EXPECT_GT (out.getMagnitude (0, 0, out.getNumSamples()), 0.01f);
    EXPECT_TRUE (endsQuiet (out, rate));
    // The last event is at about 10.5 s; the longest release is well under the 10 s limit.
    EXPECT_GT (out.getNumSamples(), 10.5 * rate);
    EXPECT_LT (out.getNumSamples(), 20.5 * rate);

    // Mono at another rate; a note never released rings for the given tail after the last
    // event, and no longer.
    juce::MidiMessageSequence held;
    held.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0.0);
    held.addEvent (juce::MidiMessage::noteOn (1, 64, 0.8f), 480.0);  // the last event: 0.5 s at 120 bpm
    const auto heldFile = writeMidi ("held.mid", held);
    run = render ({ "--product", "55", "--midi", heldFile.getFullPathName(), "--channels", "1", "--rate", "44100", "--tail", "2",
                    output.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    out = readAudio (output, &rate);
    EXPECT_EQ (rate, 44100.0);
    EXPECT_EQ (out.getNumChannels(), 1);
    // The last event at 0.5 s gives 22050 frames, and the 2 s tail adds 88200. The total is
    // exactly 110250 frames.
    EXPECT_EQ (out.getNumSamples(), 44100 / 2 + 2 * 44100);
    // The last 0.1 s (4410 frames) must still be sounding, showing that the tail cut the held
    // notes off rather than letting them decay.
    EXPECT_GT (out.getMagnitude (0, out.getNumSamples() - 4410, 4410), 0.01f) << "still sounding at the limit";
}

TEST_F (RenderLength, MidiAndTailErrorsAreOneClearLine)
{
    // 0.1 s of silent stereo, used only where the cases need an audio input.
    juce::AudioBuffer<float> tone (2, 4800);
    tone.clear();
    const auto audio = writeWav ("tone.wav", tone);
    const auto text = folder.getChildFile ("song.mid");
    text.replaceWithText ("not a MIDI file at all");
    juce::MidiMessageSequence tempoOnly;
    // A tempo and a controller event but no note-on, so the file is valid MIDI with no notes.
    tempoOnly.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    tempoOnly.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 0.0);
    const auto noNotes = writeMidi ("empty.mid", tempoOnly);
    juce::MidiMessageSequence oneNote;
    oneNote.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0.0);
    oneNote.addEvent (juce::MidiMessage::noteOff (1, 60), 240.0);
    const auto notes = writeMidi ("note.mid", oneNote);
    const auto out = folder.getChildFile ("out.wav").getFullPathName();

    const struct
    {
        juce::StringArray arguments;
        const char* message;
    } cases[] = {
        { { "--midi", noNotes.getFullPathName(), out }, "--midi plays an instrument (products 55 to 62); product 8 is an effect" },
        { { "--product", "55", "--midi", noNotes.getFullPathName(), audio.getFullPathName(), out }, "is an instrument and has no audio input" },
        { { "--product", "55", "--midi", text.getFullPathName(), out }, "is not a standard MIDI file" },
        { { "--product", "55", "--midi", noNotes.getFullPathName(), out }, "holds no notes" },
        { { "--product", "55", "--midi", folder.getChildFile ("none.mid").getFullPathName(), out }, "cannot read the MIDI file" },
        { { "--product", "55", "--midi", notes.getFullPathName(), notes.getFullPathName() }, "refusing to write the output over the MIDI file" },
        { { "--product", "55", "--midi", noNotes.getFullPathName(), "--channels", "3", out }, "--channels needs 1 or 2" },
        { { "--product", "55", "--midi", noNotes.getFullPathName(), "--rate", "1000", out }, "--rate needs a number from 8000 to 384000" },
        { { "--rate", "44100", audio.getFullPathName(), out }, "--rate and --channels are for MIDI renders" },
        { { "--tail", "-1", audio.getFullPathName(), out }, "--tail needs a number from 0 to 3600" },
    };
    for (const auto& c : cases)
    {
        const auto run = render (c.arguments);
        EXPECT_NE (run.exitCode, 0) << c.message;
        EXPECT_TRUE (run.output.startsWith ("vyk-render: error: ")) << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        EXPECT_EQ (run.output.trim().indexOfChar ('\n'), -1) << run.output;
        EXPECT_FALSE (juce::File (out).exists()) << c.message;
    }
    // Checks that the MIDI file given as the output still has the size of a fresh write of the
    // same sequence. The check compares sizes only.
    EXPECT_EQ (notes.getSize(), writeMidi ("again.mid", oneNote).getSize()) << "the MIDI file is left alone";
}

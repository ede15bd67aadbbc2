// vyk-render as a user runs it: the real executable, real files, its exit codes and messages.
#include "ToolRun.h"

#include "plugin/Processor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

#ifndef VYK_RENDER_EXECUTABLE
 #error "VYK_RENDER_EXECUTABLE must name the built vyk-render"
#endif

namespace
{
using vyktoolstest::readAudio;
using vyktoolstest::Run;

// Binds the vyk-render executable that the build names in VYK_RENDER_EXECUTABLE, so each test
// passes only the arguments a user would type.
Run runTool (const juce::StringArray& arguments) { return vyktoolstest::runTool (VYK_RENDER_EXECUTABLE, arguments); }

// Each test gets its own empty folder. It holds the inputs it writes, the tool's outputs, and any
// presets. TearDown removes the folder with everything in it, so no test sees another's files.
class RenderTool : public ::testing::Test
{
protected:
    // Only the unique path is used; the temporary file itself is never written, and SetUp turns
    // that path into a directory.
    juce::TemporaryFile folderHolder;
    juce::File folder;

    void SetUp() override
    {
        folder = folderHolder.getFile();
        folder.createDirectory();
    }

    void TearDown() override { folder.deleteRecursively(); }

    /** Writes a file of speech-band tones and hiss in the given format. */
    juce::File writeInput (const juce::String& name, int channels, double rate, int frames, juce::AudioFormat&& format, int bits = 24)
    {
        const auto file = folder.getChildFile (name);
        juce::AudioBuffer<float> audio (channels, frames);
        // The fixed seed makes the hiss the same on every run, so a failing frame index points at
        // the same samples each time.
        juce::Random random (42);
        for (int ch = 0; ch < channels; ++ch)
            for (int n = 0; n < frames; ++n)
            {
                const double t = n / rate;
                // The loud tone switches every 4000 frames: frames 0 to 3999 use 0.6, frames 4000
                // to 7999 use 0.05, and so on. At 48000 Hz each stretch lasts about 83 ms, long
                // enough for the processor's gain to move. Channel 0 sits at 6000 Hz and channel 1
                // at 6500 Hz. The peak stays below 0.6 + 0.1 + 0.01, well under full scale.
                const float burst = (n / 4000) % 2 == 0 ? 0.6f : 0.05f;
                audio.setSample (ch, n, burst * static_cast<float> (std::sin (2.0 * M_PI * (6000.0 + 500.0 * ch) * t))
                                            + 0.1f * static_cast<float> (std::sin (2.0 * M_PI * 180.0 * t))
                                            + 0.02f * (random.nextFloat() - 0.5f));
            }
        // On success the writer takes over the stream and deletes it itself, which is why the
        // unique_ptr lets go of it below. The file is finished only when the writer is destroyed
        // at return.
        auto stream = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (stream.get(), rate, static_cast<unsigned int> (channels), bits, {}, 0));
        EXPECT_NE (writer, nullptr);
        stream.release();
        writer->writeFromAudioSampleBuffer (audio, 0, frames);
        return file;
    }

    /** What the Processor itself makes of the input, driven directly. */
    static juce::AudioBuffer<float> processDirectly (juce::AudioBuffer<float> audio, double rate, int blockSize,
                                                     const std::vector<std::pair<const char*, float>>& settings)
    {
        // The processor is run with the same settings the tool is given, so any difference in the
        // output comes from how the tool drives it.
        vykplugin::Processor processor (8);
        const int channels = audio.getNumChannels();
        // The layout uses one input bus and one output bus with the file's channel count, so a
        // mono file is processed as mono and not widened to stereo.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (channels));
        layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (channels));
        processor.setBusesLayout (layout);
        // Settings are written in real units, for example threshold -40. convertTo0to1 maps each
        // one to the normalised value that setValueNotifyingHost expects.
        for (const auto& [id, value] : settings)
        {
            auto* p = processor.parameterState.getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        }
        // Parameters and layout are set before prepareToPlay, so the processor starts from them,
        // as the tool's processor must for the results to match bit for bit.
        processor.prepareToPlay (rate, blockSize);
        juce::MidiBuffer midi;
        // The blocks follow the tool's block size, including a short last block. For example,
        // 30000 frames in blocks of 333 gives 90 full blocks and a last block of 30 frames.
        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            const int frames = std::min (blockSize, audio.getNumSamples() - start);
            // This buffer refers to the audio's own memory at offset start, with no copy.
            // processBlock therefore changes the audio in place, and the function returns that
            // audio.
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), channels, start, frames);
            processor.processBlock (block, midi);
        }
        return audio;
    }

    // Exact float equality, not a tolerance: the tool must give the same result as the processor.
    // ASSERT stops at the first differing sample and reports its channel and frame.
    static void expectIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        ASSERT_EQ (a.getNumChannels(), b.getNumChannels());
        ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int n = 0; n < a.getNumSamples(); ++n)
                ASSERT_EQ (a.getSample (ch, n), b.getSample (ch, n)) << "channel " << ch << " frame " << n;
    }
};
} // namespace

TEST_F (RenderTool, MatchesTheProcessorDrivenDirectly)
{
    const auto input = writeInput ("speech.wav", 2, 48000.0, 30000, juce::WavAudioFormat());
    const auto output = folder.getChildFile ("out.wav");
    // 333 does not divide 30000, so the tool's handling of a short final block is checked too. The
    // two text checks expect the speed summary and the gain-reduction summary in normal output.
    const auto run = runTool ({ "--block-size", "333", "--set", "threshold=-40", "--set", "release=150",
                                input.getFullPathName(), output.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("x real time")) << run.output;
    EXPECT_TRUE (run.output.contains ("reduction    mean")) << run.output;

    double rate = 0.0;
    const auto rendered = readAudio (output, &rate);
    EXPECT_EQ (rate, 48000.0);
    expectIdentical (rendered, processDirectly (readAudio (input), 48000.0, 333, { { "threshold", -40.0f }, { "release", 150.0f } }));
}

TEST_F (RenderTool, MonoAiffAndFlacInputs)
{
    const auto aiff = writeInput ("mono.aiff", 1, 44100.0, 20000, juce::AiffAudioFormat());
    const auto flac = writeInput ("stereo.flac", 2, 96000.0, 20000, juce::FlacAudioFormat());
    // Covers a mono 44.1 kHz AIFF and a stereo 96 kHz FLAC. Each is rendered to a WAV named after
    // it, such as mono-out.wav.
    for (const auto& input : { aiff, flac })
    {
        const auto output = folder.getChildFile (input.getFileNameWithoutExtension() + "-out.wav");
        // --quiet must silence every line. With no --block-size given, the exact match below holds
        // only if the tool's default block is the 512 passed to processDirectly.
        const auto run = runTool ({ "--quiet", input.getFullPathName(), output.getFullPathName() });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.isEmpty()) << run.output;

        double rate = 0.0;
        const auto rendered = readAudio (output, &rate);
        const auto original = readAudio (input);
        EXPECT_EQ (rendered.getNumChannels(), original.getNumChannels());
        // The output keeps the input's sample rate; the tool does no resampling.
        EXPECT_EQ (rate, input == aiff ? 44100.0 : 96000.0);
        expectIdentical (rendered, processDirectly (original, rate, 512, {}));
    }
}

TEST_F (RenderTool, BypassPassesTheInputAndTheMeterLogHasABlockPerLine)
{
    const auto input = writeInput ("float.wav", 2, 48000.0, 10000, juce::WavAudioFormat(), 32);
    const auto output = folder.getChildFile ("bypassed.wav");
    const auto log = folder.getChildFile ("meters.csv");
    // With --bypass the output must equal the input exactly, here a 32-bit WAV, while the meter
    // log is still written.
    const auto run = runTool ({ "--bypass", "--block-size", "1000", "--meter-log", log.getFullPathName(),
                                input.getFullPathName(), output.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    expectIdentical (readAudio (output), readAudio (input));

    juce::StringArray lines;
    lines.addLines (log.loadFileAsString().trim());
    // 10000 frames in blocks of 1000 give 10 blocks, plus a header line, for 11 lines. trim drops
    // the final newline, so addLines adds no empty last line.
    ASSERT_EQ (lines.size(), 11);
    EXPECT_EQ (lines[0], "block,time_s,input_peak,output_peak,gain_reduction_db");
    EXPECT_TRUE (lines[3].startsWith ("2,0.041667,")) << lines[3];
}

TEST_F (RenderTool, PresetsAreSavedAfterTheOptionsAndLoadedBeforeThem)
{
    // A preset made without rendering: the extension becomes .vykpreset.
    const auto presetBase = folder.getChildFile ("harder.txt");
    // With no input or output the tool only saves the preset. The .txt extension given is
    // replaced, so the file is harder.vykpreset and harder.txt is never created.
    auto run = runTool ({ "--set", "threshold=-40", "--set", "range=15", "--save-preset", presetBase.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto preset = folder.getChildFile ("harder.vykpreset");
    ASSERT_TRUE (preset.existsAsFile());
    EXPECT_FALSE (presetBase.exists());

    {
        // The saved file is read back by the processor itself, not by the tool, so the check
        // covers the file format rather than the tool's own reading.
        vykplugin::Processor processor (8);
        ASSERT_EQ (processor.loadPresetFile (preset), vykplugin::Processor::PresetLoad::loaded);
        EXPECT_FLOAT_EQ (processor.parameterState.getRawParameterValue ("threshold")->load(), -40.0f);
        EXPECT_FLOAT_EQ (processor.parameterState.getRawParameterValue ("range")->load(), 15.0f);
    }

    // Loaded first, then --set on top of it; the render matches the processor with both.
    const auto input = writeInput ("voice.wav", 2, 44100.0, 20000, juce::WavAudioFormat());
    const auto output = folder.getChildFile ("voice-out.wav");
    const auto saved = folder.getChildFile ("after.vykpreset");
    // The preset sets threshold -40 and range 15. The later --set changes range to 6, and the
    // preset is saved after all options apply. So both the render and after.vykpreset carry
    // threshold -40 with range 6.
    run = runTool ({ "--preset", preset.getFullPathName(), "--set", "range=6", "--save-preset", saved.getFullPathName(),
                     input.getFullPathName(), output.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("Saved the preset")) << run.output;
    expectIdentical (readAudio (output), processDirectly (readAudio (input), 44100.0, 512, { { "threshold", -40.0f }, { "range", 6.0f } }));

    vykplugin::Processor processor (8);
    ASSERT_EQ (processor.loadPresetFile (saved), vykplugin::Processor::PresetLoad::loaded);
    EXPECT_FLOAT_EQ (processor.parameterState.getRawParameterValue ("range")->load(), 6.0f);
    EXPECT_FLOAT_EQ (processor.parameterState.getRawParameterValue ("threshold")->load(), -40.0f);
}

TEST_F (RenderTool, ListsTheParameters)
{
    const auto run = runTool ({ "--list-params" });
    ASSERT_EQ (run.exitCode, 0);
    // Each line checks the id and name columns, the range, the default and the unit. For bypass,
    // only its presence is checked.
    for (const char* line : { "frequency   Frequency   2000 to 12000, default 6500 Hz", "mix         Mix         0 to 100, default 100 %",
                              "bypass" })
        EXPECT_TRUE (run.output.contains (line)) << line << "\n" << run.output;
}

TEST_F (RenderTool, ErrorsAreOneClearLineAndWriteNothing)
{
    const auto good = writeInput ("good.wav", 2, 48000.0, 4800, juce::WavAudioFormat());
    const auto surround = writeInput ("surround.wav", 3, 48000.0, 4800, juce::WavAudioFormat());
    const auto text = folder.getChildFile ("notes.wav");
    text.replaceWithText ("these are not audio samples");
    const auto out = folder.getChildFile ("out.wav").getFullPathName();
    const auto huge = folder.getChildFile ("huge.vykpreset");
    // The file is one byte over 1 MiB (1048577 zero bytes), just past the tool's preset size
    // limit.
    huge.replaceWithData (juce::MemoryBlock (1024 * 1024 + 1, true).getData(), 1024 * 1024 + 1);
    // A preset of product 0, as another product's preset looks.
    const auto otherProduct = folder.getChildFile ("zero.vykpreset");
    {
        // The preset framing is built by hand: four marker bytes, the XML's length in UTF-8 bytes,
        // the XML and a zero byte. Only its product attribute sets it apart from a preset the tool
        // would accept.
        const juce::String xml = R"(<?xml version="1.0" encoding="UTF-8"?> <VykState product="0"><PARAM id="bypass" value="0.0"/></VykState>)";
        juce::MemoryOutputStream bytes;
        bytes.write ("VC2!", 4);
        bytes.writeInt (static_cast<int> (xml.getNumBytesAsUTF8()));
        bytes << xml;
        bytes.writeByte (0);
        otherProduct.replaceWithData (bytes.getData(), bytes.getDataSize());
    }

    const struct
    {
        juce::StringArray arguments;
        const char* message;
    } cases[] = {
        { { folder.getChildFile ("missing.wav").getFullPathName(), out }, "no such file" },
        { { text.getFullPathName(), out }, "not an audio file" },
        { { surround.getFullPathName(), out }, "has 3 channels; only mono and stereo" },
        { { "--set", "ratio=4", good.getFullPathName(), out }, "unknown parameter 'ratio'; valid ids: frequency, threshold, range, listen, width, release, mix, bypass" },
        { { "--set", "range=30", good.getFullPathName(), out }, "outside the range 0 to 24" },
        { { "--set", "range=loud", good.getFullPathName(), out }, "'loud' is not a number" },
        { { good.getFullPathName(), folder.getChildFile ("no/such/folder/out.wav").getFullPathName() }, "its folder does not exist" },
        { { good.getFullPathName(), good.getFullPathName() }, "refusing to write the output over the input" },
        { { "--block-size", "0", good.getFullPathName(), out }, "--block-size needs a whole number from 1 to 65536" },
        { { "--frobnicate", good.getFullPathName(), out }, "unknown option --frobnicate" },
        { { "-x", good.getFullPathName(), out }, "unknown option -x" },
        { { good.getFullPathName() }, "needs an INPUT and an OUTPUT file" },
        { { "--product", "99", good.getFullPathName(), out }, "--product '99' is no product; the products are 2 to 62" },
        { { "--product", "1", good.getFullPathName(), out }, "--product '1' is no product" },
        { { "--product", "57", good.getFullPathName(), out }, "is an instrument and has no audio input" },
        { { "--preset", folder.getChildFile ("none.vykpreset").getFullPathName(), good.getFullPathName(), out }, "cannot load the preset '" },
        { { "--preset", huge.getFullPathName(), good.getFullPathName(), out }, "it is larger than 1 MiB" },
        { { "--preset", otherProduct.getFullPathName(), good.getFullPathName(), out }, "it is a preset of another product" },
        { { "--preset", good.getFullPathName(), good.getFullPathName(), out }, "it is not a preset" },
        { { "--save-preset", folder.getChildFile ("no/such/folder/p").getFullPathName(), good.getFullPathName(), out }, "cannot write the preset '" },
    };

    for (const auto& c : cases)
    {
        // good.wav's contents are captured before each run, so a case that wrote over its input
        // would be caught.
        const auto before = good.loadFileAsString();
        const auto run = runTool (c.arguments);
        // Each case must fail with a nonzero exit and one line that starts with the tool's prefix
        // and holds the expected wording.
        EXPECT_NE (run.exitCode, 0) << c.message;
        EXPECT_TRUE (run.output.startsWith ("vyk-render: error: ")) << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        // After trimming the final newline, no newline may remain, so the message is exactly one
        // line.
        EXPECT_EQ (run.output.trim().indexOfChar ('\n'), -1) << run.output;
        // The wording must be the tool's own, not the sentence the plug-in's window shows for a
        // failed preset.
        EXPECT_FALSE (run.output.contains ("Choose a preset")) << run.output;  // the window's sentence
        // No failure may leave an output file, not even a partial one.
        EXPECT_FALSE (juce::File (out).exists()) << c.message;
        EXPECT_EQ (good.loadFileAsString(), before);
        // No file whose name contains vyk- may remain, so a refused run leaves no half-written
        // temporary file in the folder.
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*vyk-*").size(), 0) << c.message;
    }
}

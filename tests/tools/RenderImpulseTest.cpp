// vyk-render --ir: the cabinet product with an impulse response from a file, loaded as the
// LOAD IR button loads it, with the same rules and its failures as one line.
#include "ToolRun.h"

#include "plugin/Processor.h"
#include "plugin/colour/CabinetFiles.h"

#include <gtest/gtest.h>

#ifndef VYK_RENDER_EXECUTABLE
 #error "VYK_RENDER_EXECUTABLE must name the built vyk-render"
#endif

namespace
{
using vyktoolstest::readAudio;
using vyktoolstest::Run;

// Runs the built vyk-render with the given arguments through the shared runner, so every case here
// starts a separate process.
Run runTool (const juce::StringArray& arguments) { return vyktoolstest::runTool (VYK_RENDER_EXECUTABLE, arguments); }

// Each test gets a fresh folder with a stereo 44.1 kHz input and a stereo 48 kHz impulse. The
// rates differ so that the cabinet's stored rate shows which rate the impulse was held at.
class RenderImpulse : public ::testing::Test
{
protected:
    // folderHolder only supplies an unused path. SetUp makes a folder there, and TearDown deletes
    // the folder with everything the tools wrote into it.
    juce::TemporaryFile folderHolder;
    juce::File folder;
    juce::File input, impulse;

    void SetUp() override
    {
        folder = folderHolder.getFile();
        folder.createDirectory();
        // Builds 20000 interleaved stereo frames, about 0.45 s at 44.1 kHz. Channel 0 is a sine at
        // 0.031 rad per frame and channel 1 is a sine at 0.062. A 0.5 spike is added at frames 0,
        // 5000, 10000 and 15000, so the cabinet's response is clearly present after each spike.
        std::vector<float> music;
        for (int n = 0; n < 20000; ++n)
            for (int c = 0; c < 2; ++c)
                music.push_back (0.3f * std::sin (0.031f * static_cast<float> (n) * static_cast<float> (c + 1))
                                 + (n % 5000 == 0 ? 0.5f : 0.0f));
        input = vykcabinettest::writeWav (folder.getChildFile ("guitar.wav"), 2, 44100, music);
        // The space in the name is kept on purpose: the preset test expects "cab 1x12.wav" back as
        // cabinetName, exactly as written.
        impulse = vykcabinettest::writeWav (folder.getChildFile ("cab 1x12.wav"), 2, 48000, vykcabinettest::testImpulse (1200, 2));
    }

    void TearDown() override { folder.deleteRecursively(); }

    /** The cabinet product prepared at rate with the impulse loaded by its own call. */
    std::unique_ptr<vykplugin::Processor> loadedDirectly (double rate, int blockSize)
    {
        // Product 53 is the cabinet, the only product the error cases show accepting --ir.
        auto p = std::make_unique<vykplugin::Processor> (53);
        p->setPlayConfigDetails (2, 2, rate, blockSize);
        p->prepareToPlay (rate, blockSize);
        // The impulse is loaded after prepareToPlay, so it is held at the prepared rate. That is
        // what a render saves (44.1 kHz here), and it differs from a processor that was never
        // prepared (48 kHz).
        EXPECT_TRUE (p->loadCabinetFile (impulse));
        return p;
    }
};
} // namespace

TEST_F (RenderImpulse, PlaysAsTheProcessorWithTheFileLoaded)
{
    const auto output = folder.getChildFile ("out.wav");
    // Block size 300 and tail 0 make the render's blocks and length match the reference loop
    // below.
    const auto run = runTool ({ "--product", "53", "--ir", impulse.getFullPathName(), "--block-size", "300", "--tail", "0",
                                input.getFullPathName(), output.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // The reference processes the input in place in 300-frame blocks. The last block is 20000 − 66
    // × 300 = 200 frames.
    auto audio = readAudio (input);
    auto p = loadedDirectly (44100.0, 300);
    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += 300)
    {
        // This buffer refers to the input's own channel pointers at offset start, so processBlock
        // writes straight into audio.
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, std::min (300, audio.getNumSamples() - start));
        p->processBlock (block, midi);
    }

    const auto rendered = readAudio (output);
    ASSERT_EQ (rendered.getNumSamples(), audio.getNumSamples());
    // Exact float equality: the tool must process the audio the same way as a processor with the
    // file loaded, sample for sample.
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < audio.getNumSamples(); ++n)
            ASSERT_EQ (rendered.getSample (c, n), audio.getSample (c, n)) << "channel " << c << " frame " << n;

    // Without --ir the product plays its procedural cabinet, which sounds otherwise.
    const auto procedural = folder.getChildFile ("procedural.wav");
    ASSERT_EQ (runTool ({ "--product", "53", "--tail", "0", input.getFullPathName(), procedural.getFullPathName() }).exitCode, 0);
    // Frame 5100 is 100 frames after the spike at 5000. It falls inside the cabinet's response,
    // where a file impulse and the procedural cabinet should differ.
    EXPECT_NE (readAudio (procedural).getSample (0, 5100), rendered.getSample (0, 5100));
}

TEST_F (RenderImpulse, SavedPresetsCarryTheCabinet)
{
    // Saved with a render, the impulse is at the input's rate; saved alone, at 48 kHz, as a
    // processor that was never prepared holds it.
    const auto rendered = folder.getChildFile ("rendered.vykpreset");
    ASSERT_EQ (runTool ({ "--product", "53", "--ir", impulse.getFullPathName(), "--save-preset", rendered.getFullPathName(),
                          input.getFullPathName(), folder.getChildFile ("o.wav").getFullPathName() })
                   .exitCode,
               0);
    const auto alone = folder.getChildFile ("alone.vykpreset");
    ASSERT_EQ (runTool ({ "--product", "53", "--ir", impulse.getFullPathName(), "--save-preset", alone.getFullPathName() }).exitCode, 0);

    // The rendered preset holds the impulse at the input's 44.1 kHz. The preset saved without a
    // render holds it at the file's 48 kHz.
    for (const auto& [preset, rate] : { std::pair { rendered, 44100.0 }, std::pair { alone, 48000.0 } })
    {
        vykplugin::Processor p (53);
        ASSERT_EQ (p.loadPresetFile (preset), vykplugin::Processor::PresetLoad::loaded);
        EXPECT_EQ (p.cabinetName, "cab 1x12.wav");
        EXPECT_EQ (p.cabinetRate, rate);
        // The reference is prepared at the same rate. A block size of 512 is used here while the
        // render used the tool's default, on the expectation that block size does not change the
        // stored impulse.
        EXPECT_EQ (p.cabinetImpulse, loadedDirectly (rate, 512)->cabinetImpulse);
    }
}

TEST_F (RenderImpulse, FailuresAreOneClearLineAndWriteNothing)
{
    const auto text = folder.getChildFile ("notes.wav");
    text.replaceWithText ("not an impulse response");
    // Several loud samples in a row: the impulse at the input's rate interpolates between
    // file samples, and it is what the rule holds to 4.0.
    auto loud = vykcabinettest::testImpulse (100, 1);
    // Six samples in a row at 5.0 (frames 40–45). A single loud sample could be softened below 4.0
    // by interpolation at 44.1 kHz, and the rule applies to the interpolated impulse.
    std::fill (loud.begin() + 40, loud.begin() + 46, 5.0f);
    const auto tooLoud = vykcabinettest::writeWav (folder.getChildFile ("loud.wav"), 1, 48000, loud);
    // At 2 000 000 000 Hz the 100 samples last 50 ns. That is far shorter than one 44.1 kHz sample
    // of about 22.7 µs.
    const auto fast = vykcabinettest::writeWav (folder.getChildFile ("fast.wav"), 1, 2000000000u, loud);
    const auto out = folder.getChildFile ("out.wav").getFullPathName();
    const auto ir = [] (const juce::File& f) { return f.getFullPathName(); };

    const struct
    {
        juce::StringArray arguments;
        const char* message;
    } cases[] = {
        { { "--ir", ir (impulse), input.getFullPathName(), out }, "--ir loads an impulse response into product 53, the cabinet; product 8 takes none" },
        { { "--product", "52", "--ir", ir (impulse), "--save-preset", ir (folder.getChildFile ("p")) }, "product 52 takes none" },
        { { "--product", "53", "--ir", ir (folder.getChildFile ("none.wav")), input.getFullPathName(), out },
          "cannot load the impulse response '" },
        { { "--product", "53", "--ir", ir (folder), input.getFullPathName(), out }, "it is a folder, not a file" },
        { { "--product", "53", "--ir", ir (text), input.getFullPathName(), out }, "not an audio file" },
        { { "--product", "53", "--ir", ir (tooLoud), input.getFullPathName(), out }, "above 4.0 in magnitude" },
        { { "--product", "53", "--ir", ir (fast), input.getFullPathName(), out }, "shorter than one sample at this sample rate" },
        { { "--product", "53", "--ir" }, "--ir needs a value" },
    };

    for (const auto& c : cases)
    {
        const auto run = runTool (c.arguments);
        EXPECT_NE (run.exitCode, 0) << c.message;
        EXPECT_TRUE (run.output.startsWith ("vyk-render: error: ")) << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        // After trimming, the message must hold no newline, so each failure is exactly one line.
        EXPECT_EQ (run.output.trim().indexOfChar ('\n'), -1) << run.output;
        EXPECT_FALSE (run.output.contains ("Choose a valid")) << run.output;  // the window's sentence
        EXPECT_FALSE (juce::File (out).exists()) << c.message;
        // Neither the output nor a preset may appear after any failure.
        EXPECT_FALSE (folder.getChildFile ("p.vykpreset").exists()) << c.message;
    }
}

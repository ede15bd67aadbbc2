// The whole product-8 path through the real Processor, against the literal reference of the
// cycle and the engine, over seconds of speech-like material with automation, bypass
// switching and varied block sizes.
#include "plugin/AudioFileReader.h"
#include "plugin/Processor.h"
#include "reference/LiteralDeEsser.h"
#include "reference/TestSignals.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

using vykplugin::Processor;

namespace
{
// The seven de-esser parameters in the order readValues fills values[], which is the order the
// literal reference takes them in; bypass is read on its own.
const char* const ids[] = { "frequency", "threshold", "range", "listen", "width", "release", "mix" };

// Copies the float's bytes into an integer, so that EXPECT_EQ compares exact bit patterns and +0
// and -0 count as different.
std::uint32_t bits (float x)
{
    std::uint32_t b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

// Maps the plain value through the parameter's own range to 0..1 and sets it with host
// notification, as automation does; the id must exist in the parameter state.
void setParameter (Processor& p, const char* id, float plainValue)
{
    auto* param = p.parameterState.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
}

/** The host values the processor will read for this block. */
void readValues (Processor& p, float* values, bool& bypass)
{
    // These are the atomic values the processor reads for the next block, so the reference is fed
    // exactly what the processor sees.
    for (int i = 0; i < 7; ++i)
        values[i] = p.parameterState.getRawParameterValue (ids[i])->load();
    bypass = p.parameterState.getRawParameterValue ("bypass")->load() > 0.5f;
}

/** Host automation at block k: steps, ramps and bypass switches. */
void automate (Processor& p, int block)
{
    // Runs on a 40-block cycle, so a long run repeats the same steps, bypass switches and ramp
    // several times.
    switch (block % 40)
    {
        case 3: setParameter (p, "threshold", -40.0f); break;
        case 6: setParameter (p, "range", 18.0f); break;
        case 9: setParameter (p, "bypass", 1.0f); break;
        case 12: setParameter (p, "bypass", 0.0f); break;
        case 14: setParameter (p, "listen", 0.5f); break;
        case 16: setParameter (p, "listen", 0.0f); break;
        case 18: setParameter (p, "mix", 60.0f); break;
        case 20: setParameter (p, "width", 3.0f); setParameter (p, "release", 250.0f); break;
        case 25: setParameter (p, "mix", 100.0f); setParameter (p, "range", 3.0f); break;
        case 30: setParameter (p, "threshold", -24.0f); setParameter (p, "frequency", 4000.0f); break;
        case 35: setParameter (p, "frequency", 6500.0f); setParameter (p, "width", 1.0f); break;
        default:
            // Only cycle blocks 21 to 24 reach here, since 20 and 25 have their own cases;
            // frequency steps 5000, 7000, 9000, 11000 Hz, one step per block.
            if (block % 40 > 20 && block % 40 < 25)  // a ramp, one step per block
                setParameter (p, "frequency", 3000.0f + 2000.0f * static_cast<float> (block % 40 - 20));
            break;
    }
}

/** The largest differences seen, for the test's record. */
struct Agreement
{
    float samples = 0.0f, peaks = 0.0f, reduction = 0.0f;
};

/** Runs the processor and the literal reference over the material side by side. The
    frame-by-frame cycle must match the reference bit for bit; the block path within 1e-6 per
    sample, 1e-6 in the peaks and 1e-4 dB in the reduction meter. */
Agreement compareOver (int channels, double rate, bool blockPath, const std::vector<float>* material = nullptr)
{
    // With given material, both channels carry the same signal; otherwise 4 seconds of generated
    // speech-like material with seed 11 at the test's rate.
    std::vector<float> left, right;
    if (material != nullptr)
        left = right = *material;
    else
        vykreference::makeSpeechLikeMaterial (left, right, rate, 4.0, 11u);

    Processor processor (8);
    processor.blockPathEnabled = blockPath;
    vykreference::LiteralDeEsserProcessor reference;

    float values[7];
    bool bypass = false;
    processor.setPlayConfigDetails (channels, channels, rate, 512);
    processor.prepareToPlay (rate, 512);
    // Values are read after prepareToPlay so the reference starts from the same parameter state
    // the processor prepared with.
    readValues (processor, values, bypass);
    reference.prepare (rate, values, bypass);

    // The sizes rotate block by block, from single frames to 4096, which is also the buffer's
    // capacity.
    const int blockSizes[] = { 512, 1, 17, 64, 333, 4096 };
    juce::AudioBuffer<float> buffer (channels, 4096);
    std::vector<float> refLeft (4096), refRight (4096);
    Agreement most;

    std::size_t position = 0;
    for (int block = 0; position < left.size(); ++block)
    {
        // The block path needs stretches in which nothing moves: there the automation comes
        // ten times less often.
        if (! blockPath)
            automate (processor, block);
        else if (block % 10 == 0)
            automate (processor, block / 10);
        // Read after automation so both sides take this block's values; with the block path on,
        // automation comes only every tenth block.
        readValues (processor, values, bypass);

        // The last block is cut to the frames that remain, e.g. 100 frames left with a rotation
        // size of 333 gives a 100-frame block.
        const int frames = static_cast<int> (std::min<std::size_t> (static_cast<std::size_t> (blockSizes[block % 6]), left.size() - position));
        // The size can only shrink below the 4096 allocated, and avoiding reallocation keeps the
        // buffer at its original capacity.
        buffer.setSize (channels, frames, false, false, true);
        for (int n = 0; n < frames; ++n)
        {
            buffer.setSample (0, n, left[position + static_cast<std::size_t> (n)]);
            refLeft[static_cast<std::size_t> (n)] = left[position + static_cast<std::size_t> (n)];
            // In mono the right reference buffer stays unused, and nullptr is passed for it below.
            if (channels == 2)
            {
                buffer.setSample (1, n, right[position + static_cast<std::size_t> (n)]);
                refRight[static_cast<std::size_t> (n)] = right[position + static_cast<std::size_t> (n)];
            }
        }

        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        // The reference works in place on refLeft and refRight, taking this block's values and
        // bypass.
        reference.processBlock (refLeft.data(), channels == 2 ? refRight.data() : nullptr, frames, values, bypass);

        for (int n = 0; n < frames; ++n)
        {
            const auto i = static_cast<std::size_t> (n);
            for (int ch = 0; ch < channels; ++ch)
            {
                const float ours = buffer.getSample (ch, n), theirs = (ch == 0 ? refLeft : refRight)[i];
                most.samples = std::max (most.samples, std::abs (ours - theirs));
                if (! blockPath)
                {
                    // Exact bit equality is demanded only of the frame-by-frame cycle; the block
                    // path is held to the tolerances at the end.
                    EXPECT_EQ (bits (ours), bits (theirs)) << "block " << block << " frame " << n;
                }
            }
        }
        // Meters are compared after every block, so a meter that drifts within a block and then
        // recovers still counts.
        most.peaks = std::max ({ most.peaks, std::abs (processor.inputPeak.load() - reference.inputPeak),
                                 std::abs (processor.outputPeak.load() - reference.outputPeak) });
        most.reduction = std::max (most.reduction, std::abs (processor.gainReduction.load() - reference.gainReduction));
        if (! blockPath)
        {
            EXPECT_EQ (bits (processor.gainReduction.load()), bits (reference.gainReduction)) << block;
        }

        position += static_cast<std::size_t> (frames);
    }
    // In frame-by-frame mode these limits follow from bit equality; they bite for the block path.
    EXPECT_LE (most.samples, 1.0e-6f);
    EXPECT_LE (most.peaks, 1.0e-6f);
    EXPECT_LE (most.reduction, 1.0e-4f);
    return most;
}
} // namespace

// Covers three sample rates, each in stereo and mono, with the default generated material.
TEST (DeEsserPath, FrameByFrameMatchesTheLiteralReferenceBitForBit)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const int channels : { 2, 1 })
            compareOver (channels, rate, false);
}

TEST (DeEsserPath, BlockPathAgreesWithTheLiteralReference)
{
    Agreement most;
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const int channels : { 2, 1 })
        {
            const auto a = compareOver (channels, rate, true);
            // Keeps the worst difference in each measure over all six runs for the printed record.
            most = { std::max (most.samples, a.samples), std::max (most.peaks, a.peaks), std::max (most.reduction, a.reduction) };
        }
    std::printf ("largest difference from the literal reference: %.3g per sample, %.3g in the peaks, %.3g dB in the reduction\n",
                 static_cast<double> (most.samples), static_cast<double> (most.peaks), static_cast<double> (most.reduction));
}

TEST (DeEsserPath, ExampleRecordingAgreesWithTheLiteralReference)
{
    juce::String error;
    auto reader = vykplugin::AudioFileReader::open (juce::File (VYK_EXAMPLE_SPEECH), error);
    ASSERT_NE (reader, nullptr) << error;
    // Buffers are sized from the reader's promised frame count, and the read must deliver every
    // one of those frames.
    std::vector<float> speech (static_cast<std::size_t> (reader->promisedFrames()));
    std::vector<std::vector<float>> channels (static_cast<std::size_t> (reader->channels()), std::vector<float> (speech.size()));
    std::vector<float*> pointers;
    for (auto& c : channels)
        pointers.push_back (c.data());
    ASSERT_EQ (reader->read (pointers.data(), static_cast<int> (speech.size()), error), static_cast<int> (speech.size())) << error;
    for (const bool blockPath : { false, true })
    {
        // Only the first channel is used, as mono, at the recording's own rate, through both
        // cycles.
        const auto a = compareOver (1, reader->sampleRate(), blockPath, &channels[0]);
        std::printf ("example recording, %s: largest difference %.3g\n", blockPath ? "block path" : "frame by frame", static_cast<double> (a.samples));
    }
}

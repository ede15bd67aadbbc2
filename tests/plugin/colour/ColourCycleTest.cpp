// Every colour product through the whole processing cycle: the real Processor against the
// literal cycle around the literal colour engine, with host automation, bypass switching,
// odd block sizes, mono and stereo, at 44.1 and 96 kHz, within 1e-6 per sample.
#include "plugin/HostValues.h"
#include "plugin/Processor.h"
#include "reference/ColourSignals.h"
#include "reference/LiteralColourEngine.h"
#include "reference/LiteralCycle.h"

#include <gtest/gtest.h>

using vykplugin::Processor;
using vykhosttest::setParameter;
using vykhosttest::readValues;
using vykhosttest::loadBlock;

namespace
{
// Sixteen product ids; each one runs through compareOver at both rates in stereo and in mono.
constexpr int products[] = { 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 49, 50, 51, 52, 53, 54 };

/** Host automation at block k: a parameter to a new place in its range every few blocks,
    a slow ramp of the first one, and the bypass switched on and off again. */
void automate (Processor& p, int block, vykreference::Noise& noise)
{
    const auto& d = p.descriptor;
    if (block % 5 == 2)
    {
        const int i = (block / 5) % d.parameterCount;
        const auto& spec = d.parameters[i];
        setParameter (p, spec.id, spec.minimum + (0.5f + 0.5f * noise.next()) * (spec.maximum - spec.minimum));
    }
    // Blocks 31 to 39 of every 40 ramp the first parameter from 0.1 to 0.9 of its range, for
    // example block 34 gives 4 × 0.1 = 0.4. On blocks 32 and 37 this runs after the move above, so
    // it wins whenever that move also chose parameter 0.
    if (block % 40 > 30)
    {
        const auto& spec = d.parameters[0];
        setParameter (p, spec.id, spec.minimum + static_cast<float> (block % 40 - 30) * 0.1f * (spec.maximum - spec.minimum));
    }
    // Bypass is on from block 20 to block 34 of every 60, so the bypass switch is crossed in both
    // directions.
    if (block % 60 == 20)
        setParameter (p, "bypass", 1.0f);
    if (block % 60 == 35)
        setParameter (p, "bypass", 0.0f);
}

void compareOver (int id, int channels, double rate)
{
    std::vector<float> left, right;
    vykreference::makeColourMaterial (left, right, rate, 2.5, static_cast<std::uint32_t> (id + channels));

    Processor processor (id);
    // The arrays hold 32 entries, so a product's parameterCount must not exceed 32.
    float defaults[32] {}, values[32] {};
    for (int i = 0; i < processor.descriptor.parameterCount; ++i)
        defaults[i] = processor.descriptor.parameters[i].defaultValue;
    // The reference starts from the descriptor defaults, then takes the processor's own values at
    // prepare, so both start from the same settings.
    vykreference::LiteralCycle<vykreference::LiteralColourEngine> reference (processor.descriptor.parameterCount, defaults, false, id);

    bool bypass = false;
    processor.setPlayConfigDetails (channels, channels, rate, 512);
    processor.prepareToPlay (rate, 512);
    readValues (processor, values, bypass);
    reference.prepare (rate, values, bypass);
    // Both sides' output must line up sample for sample, so the processor has to report the
    // reference engine's latency.
    ASSERT_EQ (processor.getLatencySamples(), reference.engine.latencySamples()) << id;

    const int blockSizes[] = { 512, 1, 17, 64, 333, 4096, 480 };
    // The buffer holds 4096 frames, the largest block size, and the cycle of seven sizes includes
    // a single frame and odd lengths.
    juce::AudioBuffer<float> buffer (channels, 4096);
    std::vector<float> refLeft (4096), refRight (4096);
    vykreference::Noise noise (static_cast<std::uint32_t> (id));

    std::size_t position = 0;
    for (int block = 0; position < left.size(); ++block)
    {
        automate (processor, block, noise);
        // This read follows automate, so the reference gets the same values and bypass state the
        // processor sees for this block.
        readValues (processor, values, bypass);

        // The block size cycles with block % 7 and is cut to what is left of the material, so the
        // last block can be shorter than its entry.
        const int frames = static_cast<int> (std::min<std::size_t> (static_cast<std::size_t> (blockSizes[block % 7]), left.size() - position));
        loadBlock (buffer, refLeft, refRight, left, right, position, frames);

        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        reference.processBlock (refLeft.data(), channels == 2 ? refRight.data() : nullptr, frames, values, bypass);

        for (int n = 0; n < frames; ++n)
        {
            ASSERT_NEAR (buffer.getSample (0, n), refLeft[static_cast<std::size_t> (n)], 1.0e-6f) << id << " block " << block << " frame " << n;
            if (channels == 2)
            {
                ASSERT_NEAR (buffer.getSample (1, n), refRight[static_cast<std::size_t> (n)], 1.0e-6f) << id << " block " << block << " frame " << n;
            }
        }
        ASSERT_NEAR (processor.outputPeak.load(), reference.outputPeak, 1.0e-6f) << id << " block " << block;
        // The input peak must match exactly, while the output peak above may differ by up to 1e-6.
        ASSERT_EQ (processor.inputPeak.load(), reference.inputPeak) << id << " block " << block;
        position += static_cast<std::size_t> (frames);
    }
}
} // namespace

TEST (ColourCycle, StereoAt44100)
{
    for (const int id : products)
        compareOver (id, 2, 44100.0);
}

TEST (ColourCycle, StereoAt96000)
{
    for (const int id : products)
        compareOver (id, 2, 96000.0);
}

TEST (ColourCycle, MonoAt44100And96000)
{
    for (const int id : products)
    {
        compareOver (id, 1, 44100.0);
        compareOver (id, 1, 96000.0);
    }
}

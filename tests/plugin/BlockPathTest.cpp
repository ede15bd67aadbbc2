// The block path of the processing cycle against the frame-by-frame cycle it stands in for:
// the same output within 1e-6, the same meters, for products of every family (one with
// latency, one feeding the spectrum view, an instrument played between events), at block
// sizes 1, 7, 64, 512 and 4096, with automation and bypass switching between blocks; and a
// settled bypass that passes the input bit for bit.
#include "plugin/Processor.h"
#include "reference/TestSignals.h"

#include <gtest/gtest.h>

#include <cstring>

using vykplugin::Processor;

namespace
{
void setParameter (Processor& p, int index, float normalised)
{
    if (index < p.getParameters().size())
        p.getParameters()[index]->setValueNotifyingHost (normalised);
}

/** Host automation between blocks: a step now and then, long quiet stretches between, and
    bypass switched on and off. */
void automate (Processor& p, int block)
{
    const int bypass = p.getParameters().size() - 1;
    switch (block % 97)
    {
        case 10: setParameter (p, 0, 0.3f); break;
        case 40: setParameter (p, 1, 0.7f); break;
        case 55: setParameter (p, bypass, 1.0f); break;
        case 70: setParameter (p, bypass, 0.0f); break;
        case 80: setParameter (p, 0, 0.6f); setParameter (p, 2, 0.2f); break;
        default: break;
    }
}

juce::MidiBuffer notesFor (int block, int frames)
{
    juce::MidiBuffer midi;
    if (block % 23 == 1)
        midi.addEvent (juce::MidiMessage::noteOn (1, 48 + block % 24, 0.8f), std::min (frames - 1, 3));
    if (block % 23 == 12)
        midi.addEvent (juce::MidiMessage::noteOff (1, 48 + (block - 11) % 24), frames / 2);
    if (block % 41 == 5)
        midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    return midi;
}

struct Difference
{
    float samples = 0.0f, meters = 0.0f;
};

Difference compare (int product, int blockSize, int channels)
{
    Processor block (product), frames (product);
    frames.blockPathEnabled = false;
    for (auto* p : { &block, &frames })
    {
        p->setPlayConfigDetails (vyksuite::isInstrument (product) ? 0 : channels, channels, 48000.0, blockSize);
        p->prepareToPlay (48000.0, blockSize);
    }

    std::vector<float> left, right;
    vykreference::makeSpeechLikeMaterial (left, right, 48000.0, 3.0, 3u);
    Difference most;
    juce::AudioBuffer<float> a (channels, blockSize), b (channels, blockSize);
    std::size_t position = 0;
    for (int n = 0; position + static_cast<std::size_t> (blockSize) <= left.size(); ++n)
    {
        automate (block, n);
        automate (frames, n);
        for (int i = 0; i < blockSize; ++i)
            for (int ch = 0; ch < channels; ++ch)
            {
                const float x = (ch == 0 ? left : right)[position + static_cast<std::size_t> (i)];
                a.setSample (ch, i, x);
                b.setSample (ch, i, x);
            }
        auto midiA = notesFor (n, blockSize), midiB = notesFor (n, blockSize);
        block.processBlock (a, midiA);
        frames.processBlock (b, midiB);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < blockSize; ++i)
                most.samples = std::max (most.samples, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
        most.meters = std::max ({ most.meters, std::abs (block.inputPeak.load() - frames.inputPeak.load()),
                                  std::abs (block.outputPeak.load() - frames.outputPeak.load()),
                                  std::abs (block.gainReduction.load() - frames.gainReduction.load()) });
        position += static_cast<std::size_t> (blockSize);
    }
    return most;
}
} // namespace

TEST (BlockPath, AgreesWithTheFrameByFrameCycle)
{
    // The de-esser, a limiter with latency, an equaliser feeding the spectrum view, a colour,
    // a time and an instrument product.
    for (const int product : { 8, 9, 12, 24, 42, 53, 58 })
        for (const int blockSize : { 1, 7, 64, 512, 4096 })
            for (const int channels : { 2, 1 })
            {
                const auto d = compare (product, blockSize, channels);
                EXPECT_LE (d.samples, 1.0e-6f) << "product " << product << " block " << blockSize << " channels " << channels;
                EXPECT_LE (d.meters, 1.0e-4f) << "product " << product << " block " << blockSize << " channels " << channels;
            }
}

TEST (BlockPath, SettledBypassPassesTheInputBitForBit)
{
    for (const int product : { 8, 24, 42 })
    {
        Processor p (product);
        p.getParameters().getLast()->setValueNotifyingHost (1.0f);
        p.prepareToPlay (48000.0, 512);  // the bypass starts settled
        std::vector<float> left, right;
        vykreference::makeSpeechLikeMaterial (left, right, 48000.0, 1.0, 9u);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        const int latency = p.getLatencySamples();
        for (std::size_t start = 0; start + 512 <= left.size(); start += 512)
        {
            buffer.copyFrom (0, 0, left.data() + start, 512);
            buffer.copyFrom (1, 0, right.data() + start, 512);
            p.processBlock (buffer, midi);
            for (int n = 0; n < 512; ++n)
            {
                // With latency the dry signal is the input that many frames ago.
                const auto source = static_cast<std::ptrdiff_t> (start) + n - latency;
                const float expected = source < 0 ? 0.0f : left[static_cast<std::size_t> (source)];
                ASSERT_EQ (std::memcmp (buffer.getReadPointer (0) + n, &expected, sizeof (float)), 0)
                    << "product " << product << " frame " << start + static_cast<std::size_t> (n);
            }
        }
    }
}

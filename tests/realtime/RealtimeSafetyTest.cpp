// The audio thread must never allocate or lock: every product of the catalog (and ids outside
// it), engaged, switching bypass and bypassed, stereo and mono, at the lowest, a common and the
// highest sample rate, in blocks that move (automation) and blocks that take the block path,
// with MIDI for the instruments (notes, a pedal, bends, SysEx, thousands of events at once and
// notes played on the screen), runs with counting hooks armed; so does the cabinet product with
// its longest impulse, exchanged between blocks.
#include "AllocationAndLockCounter.h"
#include "catalog/Catalog.h"
#include "plugin/CabinetState.h"
#include "plugin/Processor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <vector>

using vykplugin::Processor;

namespace
{
/** Host events for block n of an instrument; built outside the counted region. */
void fillMidi (juce::MidiBuffer& midi, int block, int frames)
{
    midi.clear();
    const int last = std::max (frames - 1, 0);
    switch (block % 6)
    {
        case 0:
            for (int i = 0; i < 4000; ++i)  // far more notes than voices, in one block
                midi.addEvent (juce::MidiMessage::noteOn (1, 30 + i % 60, static_cast<juce::uint8> (1 + i % 127)), i % (last + 1));
            break;
        case 1:
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0);
            midi.addEvent (juce::MidiMessage::pitchWheel (1, 16383), last);
            for (int i = 0; i < 40; ++i)
                midi.addEvent (juce::MidiMessage::noteOff (1, 30 + i), last);
            break;
        case 2:
        {
            const juce::uint8 sysex[] = { 0xf0, 0x7e, 0x7f, 0x06, 0x01, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xf7 };
            midi.addEvent (sysex, sizeof (sysex), 0);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), frames);  // past the end
            break;
        }
        case 3: midi.addEvent (juce::MidiMessage::allNotesOff (1), 0); break;
        default: break;
    }
}
} // namespace

TEST (RealtimeSafety, CountingHooksWork)
{
    std::mutex m;
    vyktest::armCounting();
    void* volatile block = std::malloc (16);
    int* volatile object = new int (3);
    m.lock();
    m.unlock();
    const auto counts = vyktest::disarmCounting();
    std::free (block);
    delete object;
    EXPECT_EQ (counts.allocations, 2);
    EXPECT_EQ (counts.locks, 1);
}

TEST (RealtimeSafety, ProcessBlockNeitherAllocatesNorLocksForAnyProduct)
{
    struct Setting
    {
        double rate;
        int blockSize, channels;
    };
    const Setting settings[] = { { 48000.0, 512, 2 }, { 48000.0, 7, 1 }, { 8000.0, 64, 2 }, { 384000.0, 4096, 2 } };

    for (int id = vyksuite::firstCatalogId - 1; id <= vyksuite::lastCatalogId + 1; ++id)
    {
        const bool instrument = vyksuite::isInstrument (id);
        for (const auto& s : settings)
        {
            Processor p (id);
            p.setPlayConfigDetails (instrument ? 0 : s.channels, s.channels, s.rate, s.blockSize);
            p.prepareToPlay (s.rate, s.blockSize);
            juce::AudioBuffer<float> buffer (s.channels, s.blockSize);
            juce::MidiBuffer midi;
            midi.ensureSize (4096 * 8);
            auto& parameters = p.getParameters();
            const int bypass = parameters.size() - 1;

            for (int block = 0; block < 36; ++block)
            {
                // Host automation and notes on the screen happen between blocks, outside the
                // counted region: a moving value for 10 blocks, then quiet (the block path).
                if (block < 10 && bypass > 0)
                    parameters[block % bypass]->setValueNotifyingHost (static_cast<float> (block % 5) * 0.25f);
                if (block == 12 || block == 24)
                    parameters[bypass]->setValueNotifyingHost (block == 12 ? 1.0f : 0.0f);
                if (instrument && block % 9 == 4)
                    p.keyboardState.noteOn (1, 60 + block % 12, 0.9f);
                if (instrument)
                    fillMidi (midi, block, s.blockSize);
                for (int ch = 0; ch < s.channels; ++ch)
                    for (int n = 0; n < s.blockSize; ++n)
                        buffer.setSample (ch, n, 0.7f * std::sin (0.87f * static_cast<float> (block * s.blockSize + n)));

                vyktest::armCounting();
                if (block % 11 == 10)
                    p.processBlockBypassed (buffer, midi);
                else
                    p.processBlock (buffer, midi);
                const auto counts = vyktest::disarmCounting();

                ASSERT_EQ (counts.allocations, 0) << "product " << id << " rate " << s.rate << " block " << block;
                ASSERT_EQ (counts.locks, 0) << "product " << id << " rate " << s.rate << " block " << block;
            }
        }
    }
}

TEST (RealtimeSafety, CabinetWithItsLongestImpulseNeitherAllocatesNorLocks)
{
    // The cabinet product convolving 2048 taps, with the impulse exchanged between blocks as
    // the message thread does it (a state restore), at the lowest and highest rates.
    std::vector<float> impulse (2048);
    for (std::size_t i = 0; i < impulse.size(); ++i)
        impulse[i] = std::exp (-0.003f * static_cast<float> (i)) * std::sin (0.41f * static_cast<float> (i));

    for (const double rate : { 8000.0, 44100.0, 384000.0 })
    {
        Processor p (53);
        p.setPlayConfigDetails (2, 2, rate, 512);
        p.prepareToPlay (rate, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        for (int block = 0; block < 24; ++block)
        {
            if (block % 8 == 1)
            {
                auto tree = p.buildStateTree();
                impulse[0] = 0.1f * static_cast<float> (block);
                tree.setProperty ("cabinetIR", vykplugin::encodeStoredImpulse (impulse), nullptr);
                tree.setProperty ("cabinetRate", block == 9 ? 96000.0 : rate, nullptr);
                juce::MemoryBlock chunk;
                juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), chunk);
                p.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
                ASSERT_EQ (p.cabinetImpulse, impulse);
            }
            for (int ch = 0; ch < 2; ++ch)
                for (int n = 0; n < 512; ++n)
                    buffer.setSample (ch, n, 0.7f * std::sin (0.87f * static_cast<float> (block * 512 + n)));

            vyktest::armCounting();
            p.processBlock (buffer, midi);
            const auto counts = vyktest::disarmCounting();
            ASSERT_EQ (counts.allocations, 0) << "rate " << rate << " block " << block;
            ASSERT_EQ (counts.locks, 0) << "rate " << rate << " block " << block;
        }
    }
}

// Hostile MIDI through the Processor's MIDI buffer, for every instrument and an id the
// family does not know, at 8, 44.1 and 384 kHz: ten thousand notes in one block, note-ons
// without note-offs, velocity-0 note-ons, malformed note numbers, the pitch wheel at its
// ends, the pedal held through all-notes-off, blocks of no frames. The output stays finite,
// nothing sounds after all-notes-off, and processing allocates nothing.
#include "plugin/Processor.h"
#include "realtime/AllocationAndLockCounter.h"

#include <gtest/gtest.h>

#include <cmath>

using vykplugin::Processor;

namespace
{
struct HostRun
{
    Processor processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    long allocations = 0, locks = 0, blocks = 0;

    HostRun (int id, double rate) : processor (id), buffer (2, 4096)
    {
        processor.setPlayConfigDetails (0, 2, rate, 4096);
        processor.prepareToPlay (rate, 4096);
        midi.ensureSize (200000);
    }

    void add (std::initializer_list<int> bytes, int position)
    {
        juce::uint8 raw[3] {};
        int count = 0;
        for (const int b : bytes)
            raw[count++] = static_cast<juce::uint8> (b);
        midi.addEvent (raw, count, position);
    }

    /** One block with the MIDI added so far; the largest output magnitude, or infinity
        for an output that is not finite. */
    float process (int frames)
    {
        buffer.setSize (2, frames, false, false, true);
        vyktest::armCounting();
        processor.processBlock (buffer, midi);
        const auto counts = vyktest::disarmCounting();
        allocations += counts.allocations;
        locks += counts.locks;
        ++blocks;

        float peak = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < frames; ++n)
            {
                const float x = buffer.getSample (ch, n);
                peak = std::isfinite (x) ? std::max (peak, std::abs (x)) : std::numeric_limits<float>::infinity();
            }
        return peak;
    }
};
} // namespace

TEST (InstrumentMidiRobustness, HostileBuffersThroughTheProcessor)
{
    for (int id = 55; id <= 63; ++id)
    {
        for (const double rate : { 8000.0, 44100.0, 384000.0 })
        {
            SCOPED_TRACE ("product " + std::to_string (id) + " at " + std::to_string (static_cast<int> (rate)));
            HostRun run (id, rate);

            // Ten thousand note-ons in one block, some at the same instant, some with
            // velocity 0, some past the block's end; none is ever released by a note-off.
            for (int k = 0; k < 10000; ++k)
                run.add ({ 0x90 | (k % 16), (k * 37) % 128, k % 11 == 0 ? 0 : 1 + k % 127 }, (k * 7) % 600);
            EXPECT_LT (run.process (512), 1.0e6f);
            EXPECT_TRUE (run.midi.isEmpty());

            // Malformed note numbers (a byte above 127), the wheel's ends, a block of no frames.
            run.add ({ 0x90, 200, 100 }, 0);
            run.add ({ 0x80, 255, 0 }, 1);
            run.add ({ 0xe0, 0, 0 }, 2);
            run.add ({ 0xe0, 127, 127 }, 300);
            run.add ({ 0xe0, 0x7f, 0 }, 301);
            EXPECT_LT (run.process (512), 1.0e6f);
            run.add ({ 0x91, 60, 127 }, 0);
            run.add ({ 0xe2, 127, 127 }, 0);
            run.process (0);
            EXPECT_LT (run.process (4096), 1.0e6f);

            // The pedal down, every key released, then all-notes-off past the end of a block:
            // from the next block on nothing sounds.
            run.add ({ 0xb0, 64, 127 }, 0);
            for (int note = 0; note < 128; ++note)
                run.add ({ 0x80, note, 0 }, 10);
            run.add ({ 0xb5, 123, 0 }, 700);
            EXPECT_LT (run.process (256), 1.0e6f);
            for (int block = 0; block < 4; ++block)
                EXPECT_EQ (run.process (512), 0.0f) << block;

            // All-sound-off in a block of no frames ends notes just as well.
            run.add ({ 0x90, 48, 100 }, 0);
            run.add ({ 0x90, 52, 100 }, 0);
            EXPECT_LT (run.process (64), 1.0e6f);
            run.add ({ 0xb0, 120, 0 }, 0);
            run.process (0);
            EXPECT_EQ (run.process (512), 0.0f);

            EXPECT_EQ (run.allocations, 0);
            // The framework's on-screen keyboard state takes its own lock once per block
            // to merge its events; nothing else locks.
            EXPECT_LE (run.locks, run.blocks);
        }
    }
}

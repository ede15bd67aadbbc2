#pragma once

// The instrument tests' scores as raw MIDI, the way a host hands them to the processor:
// notes on all sixteen channels, velocity-0 note-ons, the sustain pedal, the pitch wheel,
// all-notes-off and all-sound-off, and messages an instrument ignores; cut into blocks with
// some events at or past a block's end.

#include "engines/instrument/InstrumentScores.h"
#include "reference/LiteralCycle.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vyktest
{
struct TimedMidi
{
    int frame;
    std::uint8_t status, data1, data2;
};

inline std::vector<TimedMidi> midiPerformance (int id, double rate, double seconds, std::uint32_t seed)
{
    std::vector<TimedMidi> midi;
    auto channel = [] (int frame) { return static_cast<std::uint8_t> (frame % 16); };
    auto at = [rate] (double t) { return static_cast<int> (t * rate); };

    int allOffs = 0;
    for (const auto& e : makeScore (id, rate, seconds, seed))
    {
        const auto ch = channel (e.frame);
        switch (e.kind)
        {
            case ScoreEvent::noteOn:
            {
                const auto velocity = e.value <= 0.0f ? 0 : std::clamp (static_cast<int> (std::lround (e.value * 127.0f)), 1, 127);
                midi.push_back ({ e.frame, static_cast<std::uint8_t> (0x90 | ch), static_cast<std::uint8_t> (e.note), static_cast<std::uint8_t> (velocity) });
                break;
            }
            case ScoreEvent::noteOff:
                midi.push_back ({ e.frame, static_cast<std::uint8_t> (0x80 | ch), static_cast<std::uint8_t> (e.note), 64 });
                break;
            case ScoreEvent::bend:
            {
                // The wheel's two semitones; larger bends go to the ends of the wheel.
                const int value = std::clamp (static_cast<int> (std::lround (8192.0 + e.value / 2.0 * 8192.0)), 0, 16383);
                midi.push_back ({ e.frame, static_cast<std::uint8_t> (0xe0 | ch), static_cast<std::uint8_t> (value & 0x7f), static_cast<std::uint8_t> (value >> 7) });
                break;
            }
            case ScoreEvent::allNotesOff:
                midi.push_back ({ e.frame, static_cast<std::uint8_t> (0xb0 | ch), static_cast<std::uint8_t> (allOffs++ % 2 == 0 ? 123 : 120), 0 });
                break;
        }
    }

    // The sustain pedal: down over the chord's release, and over part of the legato line
    // and the random phrases, with values either side of the threshold.
    const std::pair<double, int> pedal[] = { { 0.3, 127 }, { 0.62, 0 }, { 1.55, 64 }, { 1.9, 63 }, { 2.0, 100 }, { 2.25, 10 } };
    for (const auto& [t, value] : pedal)
        if (t < seconds)
            midi.push_back ({ at (t), 0xb0, 64, static_cast<std::uint8_t> (value) });

    // Messages an instrument ignores: a program change, modulation, volume, aftertouch.
    for (double t = 0.05; t < seconds; t += 0.37)
    {
        midi.push_back ({ at (t), 0xc3, 5, 0 });
        midi.push_back ({ at (t), 0xb1, 1, 90 });
        midi.push_back ({ at (t), 0xb2, 7, 100 });
        midi.push_back ({ at (t), 0xd0, 80, 0 });
    }

    std::stable_sort (midi.begin(), midi.end(), [] (const TimedMidi& a, const TimedMidi& b) { return a.frame < b.frame; });
    return midi;
}

/** The events of a block that starts at frame start and has frames frames; on odd blocks
    the events of the next block's first few frames come at or past this block's end. */
inline std::vector<vykreference::LiteralMidiEvent> blockEvents (const std::vector<TimedMidi>& midi, std::size_t& next, int start, int frames, int block)
{
    const int end = start + frames + (block % 2 == 1 ? 3 : 0);
    std::vector<vykreference::LiteralMidiEvent> events;
    for (; next < midi.size() && midi[next].frame < end; ++next)
        events.push_back ({ midi[next].frame - start, midi[next].status, midi[next].data1, midi[next].data2 });
    return events;
}
} // namespace vyktest

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <memory>
#include <vector>

namespace vykrender
{
/** A standard MIDI file as one list of events at sample positions, for an instrument render. */
class MidiScore
{
public:
    /** Reads a type 0 or type 1 file (tempo changes and SMPTE timing included) and places its
        events at the given sample rate. Returns nullptr with one line in error when the file
        cannot be read, is not a MIDI file or holds no notes. */
    static std::unique_ptr<MidiScore> load (const juce::File& file, double sampleRate, juce::String& error);

    /** Adds the events in [start, start + frames) to the buffer, at positions inside the block,
        and keeps count of the notes left sounding. */
    void fill (juce::MidiBuffer& buffer, juce::int64 start, int frames);

    /** True once every event has been given out and every note has been released. */
    bool finished() const noexcept { return next >= events.size() && heldNotes == 0; }

    /** The position of the last event. */
    juce::int64 lastEventFrame() const noexcept { return events.empty() ? 0 : events.back().frame; }

    size_t eventCount() const noexcept { return events.size(); }

private:
    struct Event
    {
        juce::int64 frame;
        juce::MidiMessage message;
    };

    void count (const juce::MidiMessage& message);

    std::vector<Event> events;
    size_t next = 0;
    int heldNotes = 0;
    std::array<std::array<bool, 128>, 16> held {};
};
} // namespace vykrender

/*
 * Turns a standard MIDI file into one time-ordered list of events at sample positions, then hands
 * them out block by block. load reads the file within a size limit, rejects type 2 files and files
 * with no note-on, and rounds every track's timestamps to frames. fill walks the list using the
 * next index. count tracks which keys are down on each channel, so that finished waits for the
 * last release.
 */
#include "MidiScore.h"

#include "plugin/FileChecks.h"

#include <algorithm>
#include <cmath>

namespace vykrender
{
namespace
{
/** Larger than any MIDI file a person makes; keeps a hostile one from filling the memory. */
constexpr std::int64_t maxMidiFileBytes = 16 * 1024 * 1024;
} // namespace

std::unique_ptr<MidiScore> MidiScore::load (const juce::File& file, double sampleRate, juce::String& error)
{
    const auto name = "'" + file.getFullPathName() + "'";
    juce::MemoryBlock bytes;
    juce::String reason;
    switch (vykplugin::readSmallFile (file, maxMidiFileBytes, bytes, reason))
    {
        case vykplugin::SmallFileRead::read:
            break;
        case vykplugin::SmallFileRead::tooLarge:
            error = "cannot read the MIDI file " + name + ": larger than 16 MiB";
            return nullptr;
        case vykplugin::SmallFileRead::unreadable:
            error = "cannot read the MIDI file " + name + ": " + reason;
            return nullptr;
    }

    juce::MemoryInputStream stream (bytes, false);
    juce::MidiFile midiFile;
    int fileType = 0;
    if (! midiFile.readFrom (stream, true, &fileType))
    {
        error = name + " is not a standard MIDI file";
        return nullptr;
    }
    if (fileType == 2)
    {
        error = name + " is a type 2 MIDI file (independent patterns); only types 0 and 1 can be played";
        return nullptr;
    }
    // From here on, timestamps are seconds with the file's tempo changes already applied, so one
    // multiplication by the sample rate gives a frame.
    midiFile.convertTimestampTicksToSeconds();

    auto score = std::make_unique<MidiScore>();
    bool anyNote = false;
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
    {
        for (const auto* holder : *midiFile.getTrack (t))
        {
            const auto& message = holder->message;
            // Meta and system-exclusive messages are dropped, so every stored event has a channel
            // for count to use.
            if (message.isMetaEvent() || message.isSysEx())
                continue;
            const double seconds = message.getTimeStamp();
            // A NaN, negative or longer-than-a-day timestamp ends the load before it is rounded to
            // a frame.
            if (! std::isfinite (seconds) || seconds < 0.0 || seconds > 24.0 * 3600.0)
            {
                error = name + " places an event outside 0 to 24 hours";
                return nullptr;
            }
            anyNote = anyNote || message.isNoteOn();
            // At 48000 Hz, an event at 1.5 s lands on frame 72000.
            score->events.push_back ({ static_cast<juce::int64> (std::llround (seconds * sampleRate)), message });
        }
    }
    if (! anyNote)
    {
        error = name + " holds no notes";
        return nullptr;
    }
    // Events at the same position keep the file's order (tracks in turn).
    std::stable_sort (score->events.begin(), score->events.end(), [] (const Event& a, const Event& b) { return a.frame < b.frame; });
    return score;
}

void MidiScore::fill (juce::MidiBuffer& buffer, juce::int64 start, int frames)
{
    // With start 1024 and 512 frames, an event at frame 1100 is added at position 76, and one at
    // frame 1536 waits for the next call. Events before start are placed at position 0.
    while (next < events.size() && events[next].frame < start + frames)
    {
        const auto& event = events[next++];
        buffer.addEvent (event.message, static_cast<int> (std::max<juce::int64> (0, event.frame - start)));
        count (event.message);
    }
}

void MidiScore::count (const juce::MidiMessage& message)
{
    // A key is down from its note-on to its note-off, however often it was struck.
    auto& keys = held[static_cast<size_t> (message.getChannel() - 1)];
    if (message.isNoteOn() || message.isNoteOff())
    {
        auto& key = keys[static_cast<size_t> (message.getNoteNumber())];
        const bool down = message.isNoteOn();
        // A note-on for a key already down adds 1 and removes 1, and a note-off for a key already
        // up changes nothing. The count therefore always equals the number of keys marked down.
        heldNotes += (down ? 1 : 0) - (key ? 1 : 0);
        key = down;
    }
    else if (message.isAllNotesOff() || message.isAllSoundOff())
    {
        for (auto& key : keys)
        {
            heldNotes -= key ? 1 : 0;
            key = false;
        }
    }
}
} // namespace vykrender

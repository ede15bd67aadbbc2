/*
 * Listens to the keyboard state for its whole lifetime and carries notes through two lock-free
 * queues of 512 slots each. Notes played on the screen arrive through the listener callbacks and
 * are read on the audio thread by takeScreenNotes. Notes from the host are pushed by showHostNote
 * on the audio thread and replayed onto the keyboard by updateKeyboard. The showingHostNotes flag
 * keeps that replay from feeding back into the screen queue.
 */
#include "KeyboardBridge.h"

namespace vykplugin
{
KeyboardBridge::KeyboardBridge (juce::MidiKeyboardState& state) : keyboard (state)
{
    keyboard.addListener (this);
}

KeyboardBridge::~KeyboardBridge()
{
    keyboard.removeListener (this);
}

// Asks for one slot. When the queue is full, blockSize1 is 0 and the note is dropped. The write
// scope commits the slot when it goes out of scope.
void KeyboardBridge::push (juce::AbstractFifo& fifo, std::array<Note, 512>& notes, const Note& note) noexcept
{
    const auto scope = fifo.write (1);
    if (scope.blockSize1 > 0)
        notes[static_cast<size_t> (scope.startIndex1)] = note;
}

void KeyboardBridge::showHostNote (const Note& note) noexcept
{
    push (fromHost, hostNotes, note);
}

void KeyboardBridge::updateKeyboard()
{
    // The keyboard tells its listeners, this bridge among them, of every note it is given:
    // those notes came from the host and must not go back to the audio thread.
    const juce::ScopedValueSetter<bool> showing (showingHostNotes, true);
    // Takes every ready note. When the range wraps past the end of the array, it comes in two
    // blocks.
    const auto scope = fromHost.read (fromHost.getNumReady());
    auto show = [this] (const Note& note)
    {
        // Any status other than 0x90 is shown as a note-off, on channel 1. A velocity of 64
        // becomes 64/127, about 0.504.
        if (note.status == 0x90)
            keyboard.noteOn (1, note.number, static_cast<float> (note.velocity) / 127.0f);
        else
            keyboard.noteOff (1, note.number, 0.0f);
    };
    for (int i = 0; i < scope.blockSize1; ++i)
        show (hostNotes[static_cast<size_t> (scope.startIndex1 + i)]);
    for (int i = 0; i < scope.blockSize2; ++i)
        show (hostNotes[static_cast<size_t> (scope.startIndex2 + i)]);
}

void KeyboardBridge::reset()
{
    fromScreen.reset();
    fromHost.reset();
}

void KeyboardBridge::handleNoteOn (juce::MidiKeyboardState*, int, int note, float velocity)
{
    // Velocity 0.25 gives roundToInt(31.75) = 32. The floor of 1 keeps a note-on from carrying
    // velocity 0, which MIDI reads as a note-off. Masking with 0x7f keeps the note number within 7
    // bits.
    if (! showingHostNotes)
        push (fromScreen, screenNotes, { 0x90, static_cast<std::uint8_t> (note & 0x7f),
                                         static_cast<std::uint8_t> (juce::jlimit (1, 127, juce::roundToInt (velocity * 127.0f))) });
}

void KeyboardBridge::handleNoteOff (juce::MidiKeyboardState*, int, int note, float)
{
    if (! showingHostNotes)
        push (fromScreen, screenNotes, { 0x80, static_cast<std::uint8_t> (note & 0x7f), 0 });
}
} // namespace vykplugin

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace vykplugin
{
/** Carries notes between the on-screen keyboard and the audio thread without a lock: the
    framework's keyboard state guards its note table with a lock, which the audio thread must
    never take. Notes played on the screen reach the audio thread through one lock-free queue;
    notes the host plays reach the keyboard's display through another, emptied on the message
    thread. When a queue is full, notes are dropped, never waited for. */
class KeyboardBridge : private juce::MidiKeyboardState::Listener
{
public:
    struct Note
    {
        std::uint8_t status, number, velocity;
    };

    explicit KeyboardBridge (juce::MidiKeyboardState& state);
    ~KeyboardBridge() override;

    KeyboardBridge (const KeyboardBridge&) = delete;
    KeyboardBridge& operator= (const KeyboardBridge&) = delete;

    /** Audio thread: hands the notes played on the screen since the last call, in order, to
        handle (a callable taking a Note). */
    template <typename Handler>
    void takeScreenNotes (Handler&& handle) noexcept
    {
        const auto scope = fromScreen.read (fromScreen.getNumReady());
        for (int i = 0; i < scope.blockSize1; ++i)
            handle (screenNotes[static_cast<size_t> (scope.startIndex1 + i)]);
        for (int i = 0; i < scope.blockSize2; ++i)
            handle (screenNotes[static_cast<size_t> (scope.startIndex2 + i)]);
    }

    /** Audio thread: a note the host played (status 0x90 or 0x80), to be shown. */
    void showHostNote (const Note& note) noexcept;

    /** Message thread: shows the host's notes on the keyboard. */
    void updateKeyboard();

    /** Message thread, with no audio running: forgets every note in flight. */
    void reset();

private:
    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    void push (juce::AbstractFifo& fifo, std::array<Note, 512>& notes, const Note& note) noexcept;

    juce::MidiKeyboardState& keyboard;
    juce::AbstractFifo fromScreen { 512 }, fromHost { 512 };
    std::array<Note, 512> screenNotes {}, hostNotes {};
    bool showingHostNotes = false;  ///< the keyboard's listeners are being told of the host's notes
};
} // namespace vykplugin

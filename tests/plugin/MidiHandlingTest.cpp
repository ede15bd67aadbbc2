#include "RecordingEngine.h"
#include "plugin/Processor.h"

#include <gtest/gtest.h>

#include <memory>

using vykplugin::Processor;
using vyktest::RecordingEngine;

namespace
{
struct Instrument
{
    RecordingEngine::Shared shared;
    std::unique_ptr<Processor> processor;

    Instrument() : processor (std::make_unique<Processor> (55, std::make_unique<RecordingEngine> (shared)))
    {
        processor->prepareToPlay (48000.0, 64);
        shared.calls.clear();
    }

    /** Runs one block of the given length with these events; returns the engine calls. */
    std::vector<std::string> run (const std::vector<std::pair<juce::MidiMessage, int>>& events, int frames = 32)
    {
        shared.calls.clear();
        shared.framesProcessed = 0;
        juce::AudioBuffer<float> buffer (2, frames);
        buffer.clear();
        juce::MidiBuffer midi;
        for (const auto& [message, position] : events)
            midi.addEvent (message, position);
        processor->processBlock (buffer, midi);
        EXPECT_TRUE (midi.isEmpty());
        return shared.calls;
    }
};

using Calls = std::vector<std::string>;
} // namespace

TEST (MidiHandling, NotesReachTheEngineAtTheirSamplePositions)
{
    Instrument i;
    const auto calls = i.run ({ { juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (127)), 0 },
                                { juce::MidiMessage::noteOn (3, 64, static_cast<juce::uint8> (64)), 10 },
                                { juce::MidiMessage::noteOff (1, 60), 20 },
                                { juce::MidiMessage::noteOn (1, 67, static_cast<juce::uint8> (0)), 20 },
                                { juce::MidiMessage::noteOn (1, 72, static_cast<juce::uint8> (100)), 40 } });
    // The event at 40 lies beyond the 32-frame block: it is handled after the last frame.
    EXPECT_EQ (calls, (Calls { "noteOn 60 1.000000 @0", "noteOn 64 " + std::to_string (64.0f / 127.0f) + " @10",
                               "noteOff 60 @20", "noteOff 67 @20", "noteOn 72 " + std::to_string (100.0f / 127.0f) + " @32" }));
}

// Regression: events at or past a block's end, or in a block of no frames, were dropped with
// the buffer, so a note-off or a pedal release never arrived and the note sounded for ever.
TEST (MidiHandling, LateEventsAndEmptyBlocksStillReleaseNotes)
{
    Instrument i;
    i.run ({ { juce::MidiMessage::noteOn (1, 60, 0.8f), 0 }, { juce::MidiMessage::controllerEvent (1, 64, 127), 1 } });

    EXPECT_EQ (i.run ({ { juce::MidiMessage::noteOff (1, 60), 0 } }, 0), Calls {});  // sustained
    EXPECT_EQ (i.run ({ { juce::MidiMessage::controllerEvent (1, 64, 0), 16 } }, 16), (Calls { "noteOff 60 @16" }));

    i.run ({ { juce::MidiMessage::noteOn (1, 62, 0.8f), 0 } });
    EXPECT_EQ (i.run ({ { juce::MidiMessage::noteOff (1, 62), 0 } }, 0), (Calls { "noteOff 62 @0" }));
    EXPECT_EQ (i.run ({ { juce::MidiMessage::allNotesOff (1), 99 } }, 8), (Calls { "allNotesOff" }));
}

TEST (MidiHandling, SustainPedalHoldsReleasedNotes)
{
    Instrument i;
    i.run ({ { juce::MidiMessage::controllerEvent (1, 64, 127), 0 },
             { juce::MidiMessage::noteOn (1, 60, 0.8f), 1 },
             { juce::MidiMessage::noteOn (1, 62, 0.8f), 2 },
             { juce::MidiMessage::noteOff (1, 60), 3 } });
    EXPECT_EQ (i.shared.calls.size(), 2u);  // the note-off is held back

    // A key still held when the pedal rises keeps sounding; the released one stops.
    const auto calls = i.run ({ { juce::MidiMessage::controllerEvent (1, 64, 64), 0 },
                                { juce::MidiMessage::controllerEvent (1, 64, 63), 5 } });
    EXPECT_EQ (calls, (Calls { "noteOff 60 @5" }));

    // A note re-struck while sustained is no longer sustained.
    i.run ({ { juce::MidiMessage::controllerEvent (1, 64, 100), 0 },
             { juce::MidiMessage::noteOff (1, 62), 1 },
             { juce::MidiMessage::noteOn (1, 62, 0.5f), 2 },
             { juce::MidiMessage::noteOff (1, 62), 3 },
             { juce::MidiMessage::noteOn (1, 62, 0.5f), 4 },
             { juce::MidiMessage::controllerEvent (1, 64, 0), 6 } });
    EXPECT_EQ (i.shared.calls.back().rfind ("noteOn 62", 0), 0u);
}

TEST (MidiHandling, AllNotesOffAndAllSoundOffResetEverything)
{
    for (int controller : { 123, 120 })
    {
        Instrument i;
        i.run ({ { juce::MidiMessage::controllerEvent (1, 64, 127), 0 },
                 { juce::MidiMessage::noteOn (1, 60, 0.8f), 1 },
                 { juce::MidiMessage::noteOff (1, 60), 2 },
                 { juce::MidiMessage::controllerEvent (1, controller, 0), 3 } });
        EXPECT_EQ (i.shared.calls.back(), "allNotesOff");
        // The pedal and the sustained note were forgotten: releasing the pedal does nothing.
        EXPECT_TRUE (i.run ({ { juce::MidiMessage::controllerEvent (1, 64, 0), 0 } }).empty()) << controller;
    }
}

TEST (MidiHandling, PitchWheelBendsTwoSemitones)
{
    Instrument i;
    const auto calls = i.run ({ { juce::MidiMessage::pitchWheel (1, 16383), 0 },
                                { juce::MidiMessage::pitchWheel (1, 0), 1 },
                                { juce::MidiMessage::pitchWheel (1, 8192), 2 } });
    EXPECT_EQ (calls, (Calls { "bend " + std::to_string (8191.0f / 8192.0f * 2.0f), "bend -2.000000", "bend 0.000000" }));
    EXPECT_NEAR (8191.0f * (1.0f / 8192.0f) * 2.0f, 1.99976f, 1.0e-5f);
}

TEST (MidiHandling, OnScreenKeyboardIsMergedAndInputIsDiscarded)
{
    Instrument i;
    i.processor->keyboardState.noteOn (1, 48, 1.0f);

    juce::AudioBuffer<float> buffer (2, 16);
    buffer.clear();
    buffer.setSample (0, 3, 0.9f);  // an instrument has no input: this must be discarded
    juce::MidiBuffer midi;
    i.shared.calls.clear();
    i.shared.framesProcessed = 0;
    i.processor->processBlock (buffer, midi);
    EXPECT_EQ (i.shared.calls, (Calls { "noteOn 48 1.000000 @0" }));
    EXPECT_EQ (buffer.getSample (0, 3), 0.0f);
}

TEST (MidiHandling, EffectsIgnoreMidi)
{
    RecordingEngine::Shared shared;
    Processor effect (8, std::make_unique<RecordingEngine> (shared));
    effect.prepareToPlay (48000.0, 16);
    shared.calls.clear();
    juce::AudioBuffer<float> buffer (2, 16);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    effect.processBlock (buffer, midi);
    EXPECT_TRUE (shared.calls.empty());
    EXPECT_TRUE (midi.isEmpty());
}

// Regression: a malformed note message could carry a note number above 127 and index the
// 128-entry key tables out of bounds.
TEST (MidiHandling, MalformedNoteNumbersAreIgnored)
{
    Instrument i;
    const juce::uint8 raw[] = { 0x90, 0xC8, 0x40 };  // note 200
    const auto calls = i.run ({ { juce::MidiMessage (raw, 3), 0 },
                                { juce::MidiMessage::noteOn (1, 61, 0.5f), 1 } });
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].rfind ("noteOn 61", 0), 0u);
}

// Notes in and out of the instrument engine: voice allocation, stealing, retrigger, the
// monophonic products' legato and note priority, the drum map and the hi-hat choke.
#include "InstrumentScores.h"
#include "engines/instrument/InstrumentEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using vyksuite::InstrumentEngine;

namespace
{
/** An engine prepared at 48 kHz, rendered with its defaults. */
struct Played
{
    InstrumentEngine engine;
    std::array<float, 32> values;

    explicit Played (int id) : engine (id), values (vyktest::defaultValues (id)) { engine.prepare (48000.0); }

    /** Renders frames; returns the largest output magnitude. */
    float render (int frames)
    {
        float peak = 0.0f;
        for (int n = 0; n < frames; ++n)
        {
            float l = 0.0f, r = 0.0f;
            engine.process (&l, &r, values.data());
            peak = std::max (peak, std::max (std::abs (l), std::abs (r)));
        }
        return peak;
    }

    int voiceOf (int note) const
    {
        for (int i = 0; i < InstrumentEngine::numVoices; ++i)
            if (engine.voice (i).note == note)
                return i;
        return -1;
    }
};
} // namespace

TEST (NoteHandling, PolyphonicVoicesAreTakenInOrderAndTheOldestIsStolen)
{
    Played p (55);
    for (int k = 0; k < 16; ++k)
    {
        p.engine.noteOn (40 + k, 0.5f);
        EXPECT_EQ (p.voiceOf (40 + k), k);
        p.render (8);
    }

    // Seventeenth note, all keys down: the oldest voice goes.
    p.engine.noteOn (70, 0.5f);
    EXPECT_EQ (p.voiceOf (70), 0);
    EXPECT_EQ (p.voiceOf (40), -1);

    // With released voices about, the oldest released one goes, not the oldest overall.
    p.engine.noteOff (50);  // voice 10
    p.engine.noteOff (45);  // voice 5
    p.render (8);
    p.engine.noteOn (71, 0.5f);
    EXPECT_EQ (p.voiceOf (71), 5);
    p.engine.noteOn (72, 0.5f);
    EXPECT_EQ (p.voiceOf (72), 10);
    p.engine.noteOn (73, 0.5f);  // none released now: the oldest held, voice 1
    EXPECT_EQ (p.voiceOf (73), 1);
    EXPECT_EQ (p.engine.soundingVoices(), 16);
}

TEST (NoteHandling, RepeatedNoteRestartsItsOwnVoice)
{
    for (const int id : { 55, 57, 58, 59, 60, 61 })
    {
        Played p (id);
        const int note = id == 61 ? 38 : 60;
        p.engine.noteOn (note, 0.9f);
        p.render (2000);
        p.engine.noteOff (note);
        p.render (100);
        p.engine.noteOn (note, 0.4f);

        EXPECT_EQ (p.engine.soundingVoices(), 1) << id;
        const auto& v = p.engine.voice (0);
        EXPECT_EQ (v.note, note);
        EXPECT_EQ (v.time, 0.0) << id;
        EXPECT_EQ (v.level, 0.0f) << id;
        EXPECT_TRUE (v.held);
        EXPECT_EQ (v.stage, vyksuite::attackStage);
        EXPECT_EQ (v.velocity, 0.4f);
    }
}

TEST (NoteHandling, MonophonicLegatoReturnsToTheHeldKey)
{
    for (const int id : { 56, 62 })
    {
        Played p (id);
        p.engine.noteOn (60, 0.8f);  // C
        p.render (4000);
        const float levelBefore = p.engine.voice (0).level;
        p.engine.noteOn (62, 0.5f);  // D, legato: no new attack
        EXPECT_EQ (p.engine.voice (0).note, 62);
        EXPECT_EQ (p.engine.voice (0).level, levelBefore);
        EXPECT_EQ (p.engine.voice (0).velocity, 0.5f);
        p.render (4000);
        const double timeBefore = p.engine.voice (0).time;

        p.engine.noteOff (62);  // back to C, its own velocity, still no attack
        const auto& v = p.engine.voice (0);
        EXPECT_EQ (v.note, 60) << id;
        EXPECT_EQ (v.velocity, 0.8f);
        EXPECT_EQ (v.time, timeBefore);
        EXPECT_TRUE (v.held);
        EXPECT_NE (v.stage, vyksuite::releaseStage);

        p.engine.noteOff (60);
        EXPECT_EQ (p.engine.voice (0).stage, vyksuite::releaseStage);
        EXPECT_FALSE (p.engine.voice (0).held);
        EXPECT_EQ (p.engine.soundingVoices(), 1);

        // A key pressed while the voice fades starts it again, at its pitch without glide.
        p.engine.noteOn (48, 0.6f);
        EXPECT_EQ (p.engine.voice (0).pitch, 48.0);
        EXPECT_EQ (p.engine.voice (0).stage, vyksuite::attackStage);
    }
}

TEST (NoteHandling, MonophonicGlideMovesThePitchTowardsTheNewKey)
{
    Played p (56);  // glide 0.08 s
    p.engine.noteOn (48, 1.0f);
    p.render (100);
    EXPECT_EQ (p.engine.voice (0).pitch, 48.0);
    p.engine.noteOn (60, 1.0f);
    p.render (1);
    const double coefficient = 1.0 - std::exp (-1.0 / (0.08f * 48000.0));
    EXPECT_DOUBLE_EQ (p.engine.voice (0).pitch, 48.0 + 12.0 * coefficient);
    p.render (48000 * 8 / 100 - 1);  // one time constant
    EXPECT_NEAR (p.engine.voice (0).pitch, 60.0 - 12.0 * std::exp (-1.0), 1.0e-3);

    // Without glide the pitch jumps.
    p.values[11] = 0.0f;
    p.engine.noteOn (36, 1.0f);
    p.render (1);
    EXPECT_EQ (p.engine.voice (0).pitch, 36.0);
}

TEST (NoteHandling, VelocityRulesAndNotesOutsideTheKeyboard)
{
    Played p (55);
    p.engine.noteOn (60, 3.5f);
    EXPECT_EQ (p.engine.voice (0).velocity, 1.0f);

    // Velocity 0 releases like a note-off.
    p.engine.noteOn (60, 0.0f);
    EXPECT_EQ (p.engine.voice (0).stage, vyksuite::releaseStage);
    EXPECT_FALSE (p.engine.voice (0).held);
    p.engine.noteOn (61, 0.7f);
    p.engine.noteOn (61, -0.5f);
    EXPECT_EQ (p.engine.voice (1).stage, vyksuite::releaseStage);

    for (const float velocity : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        p.engine.noteOn (70, velocity);
        EXPECT_EQ (p.voiceOf (70), -1);
    }
    for (const int note : { 128, 1000, -1, -1000, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
    {
        p.engine.noteOn (note, 0.5f);
        p.engine.noteOff (note);
    }
    EXPECT_EQ (p.engine.soundingVoices(), 2);
}

TEST (NoteHandling, AllNotesOffFreesEveryVoiceAndForgetsTheKeys)
{
    for (const int id : { 55, 56, 61, 62 })
    {
        Played p (id);
        for (int note : { 36, 38, 42, 60 })
            p.engine.noteOn (note, 0.8f);
        p.render (500);
        p.engine.allNotesOff();
        EXPECT_EQ (p.engine.soundingVoices(), 0) << id;
        for (int i = 0; i < InstrumentEngine::numVoices; ++i)
        {
            EXPECT_EQ (p.engine.voice (i).note, -1);
            EXPECT_EQ (p.engine.voice (i).pitch, 60.0);
        }
        EXPECT_EQ (p.render (4800), 0.0f) << id;

        // The monophonic products forgot the keys: a note-off for one of them does nothing,
        // and a new note starts from its own attack.
        p.engine.noteOn (50, 0.5f);
        p.engine.noteOff (60);
        EXPECT_EQ (p.engine.voice (0).note, 50);
        EXPECT_TRUE (p.engine.voice (0).held);
    }
}

TEST (NoteHandling, DrumMapChokeAndEndlessKeys)
{
    Played p (61);
    p.engine.noteOn (54, 1.0f);  // not in the map
    p.engine.noteOn (58, 1.0f);
    p.engine.noteOn (34, 1.0f);
    p.engine.noteOn (60, 1.0f);
    EXPECT_EQ (p.engine.soundingVoices(), 0);
    EXPECT_EQ (p.render (480), 0.0f);

    p.engine.noteOn (46, 1.0f);  // open hat
    p.engine.noteOn (36, 1.0f);  // kick
    p.render (480);
    EXPECT_EQ (p.engine.voice (p.voiceOf (46)).kind, vyksuite::openHat);
    p.engine.noteOff (46);  // drums ignore note-offs
    EXPECT_TRUE (p.engine.voice (p.voiceOf (46)).held);

    p.engine.noteOn (42, 1.0f);  // closed hat chokes the open one at once
    EXPECT_EQ (p.voiceOf (46), -1);
    EXPECT_NE (p.voiceOf (36), -1);
    EXPECT_EQ (p.engine.voice (p.voiceOf (42)).kind, vyksuite::closedHat);
    EXPECT_EQ (p.voiceOf (42), 0);  // the choked voice was the first and is free again

    const struct
    {
        int note, kind;
    } map[] = { { 35, 0 }, { 36, 0 }, { 37, 1 }, { 38, 1 }, { 40, 1 }, { 39, 4 }, { 42, 2 }, { 44, 2 }, { 46, 3 },
                { 41, 5 }, { 43, 5 }, { 45, 5 }, { 47, 5 }, { 48, 5 }, { 50, 5 }, { 49, 6 }, { 51, 6 }, { 52, 6 },
                { 53, 6 }, { 55, 6 }, { 57, 6 }, { 59, 6 }, { 56, 7 } };
    for (const auto& m : map)
    {
        Played q (61);
        q.engine.noteOn (m.note, 0.5f);
        ASSERT_EQ (q.engine.soundingVoices(), 1) << m.note;
        EXPECT_EQ (q.engine.voice (0).kind, m.kind) << m.note;
    }
}

TEST (NoteHandling, PitchBendIsStoredLimited)
{
    InstrumentEngine engine (55);
    const struct
    {
        float in;
        double stored;
    } cases[] = { { 60.0f, 48.0 }, { -60.0f, -48.0 }, { 1.25f, 1.25 }, { std::numeric_limits<float>::quiet_NaN(), 0.0 },
                  { -std::numeric_limits<float>::infinity(), 0.0 } };
    for (const auto& c : cases)
    {
        engine.setPitchBend (3.0f);
        engine.setPitchBend (c.in);
        EXPECT_EQ (engine.pitchBend(), c.stored) << c.in;
    }
    engine.prepare (44100.0);
    EXPECT_EQ (engine.pitchBend(), 0.0);
}

TEST (NoteHandling, SilentUntilPreparedAndAtRatesItCannotUse)
{
    InstrumentEngine engine (59);
    const auto values = vyktest::defaultValues (59);
    engine.noteOn (60, 1.0f);
    for (int n = 0; n < 1000; ++n)
    {
        float l = 1.0f, r = 1.0f;
        engine.process (&l, &r, values.data());
        ASSERT_EQ (l, 0.0f);
        ASSERT_EQ (r, 0.0f);
    }
    EXPECT_FALSE (engine.isPrepared());

    for (const double rate : { 0.0, 7999.0, -48000.0, std::numeric_limits<double>::quiet_NaN() })
    {
        engine.prepare (rate);
        EXPECT_EQ (engine.getSampleRate(), 48000.0) << rate;
    }
    engine.prepare (8000.0);
    EXPECT_EQ (engine.getSampleRate(), 8000.0);
    EXPECT_TRUE (engine.isPrepared());
}

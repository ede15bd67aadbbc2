// What the instruments sound like, checked at chosen instants and by simple measures: pitch,
// pan, envelope times, drawbar levels, band limits and the drums' end.
#include "InstrumentScores.h"
#include "engines/instrument/InstrumentEngine.h"
#include "engines/instrument/SpectralTables.h"
#include "reference/LiteralDrumsAndTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using vyksuite::InstrumentEngine;

namespace
{
struct Rendered
{
    std::vector<float> left, right;
};

/** frames of one note held at rate, with values changed by the caller. */
Rendered playNote (int id, int note, double rate, int frames, std::array<float, 32> values, float bend = 0.0f)
{
    InstrumentEngine engine (id);
    engine.prepare (rate);
    engine.setPitchBend (bend);
    engine.noteOn (note, 1.0f);
    Rendered out;
    for (int n = 0; n < frames; ++n)
    {
        float l = 0.0f, r = 0.0f;
        engine.process (&l, &r, values.data());
        out.left.push_back (l);
        out.right.push_back (r);
    }
    return out;
}

/** Upward zero crossings per second over the second half of a signal. */
double crossingRate (const std::vector<float>& x, double rate)
{
    int crossings = 0;
    const std::size_t from = x.size() / 2;
    for (std::size_t n = from + 1; n < x.size(); ++n)
        if (x[n - 1] <= 0.0f && x[n] > 0.0f)
            ++crossings;
    return crossings * rate / static_cast<double> (x.size() - from);
}

double rms (const std::vector<float>& x, std::size_t from = 0)
{
    double sum = 0.0;
    for (std::size_t n = from; n < x.size(); ++n)
        sum += static_cast<double> (x[n]) * x[n];
    return std::sqrt (sum / static_cast<double> (x.size() - from));
}
} // namespace

TEST (InstrumentSound, NotesAndBendsSoundAtTheirPitch)
{
    // The pitch-drop bass without drop or click is a plain sine; the organ's 8' drawbar
    // alone sounds the key's own pitch.
    auto bass = vyktest::defaultValues (62);
    bass[6] = 0.0f;   // no drop
    bass[10] = 0.0f;  // no click
    bass[9] = 0.0f;   // no drive
    bass[3] = 1.0f;   // sustain
    auto organ = vyktest::defaultValues (60);
    for (int i = 5; i <= 13; ++i)
        organ[static_cast<std::size_t> (i)] = i == 7 ? 8.0f : 0.0f;
    organ[14] = 0.0f;  // no percussion
    organ[17] = 0.0f;  // no leakage

    const struct
    {
        int id, note;
        float bend;
        double hertz;
        const std::array<float, 32>& values;
    } cases[] = {
        { 62, 69, 0.0f, 440.0, bass },
        { 62, 57, 0.0f, 220.0, bass },
        { 62, 69, 2.0f, 440.0 * std::pow (2.0, 2.0 / 12.0), bass },
        { 62, 69, -12.0f, 220.0, bass },
        { 60, 69, 0.0f, 440.0, organ },
        { 60, 81, -2.0f, 880.0 * std::pow (2.0, -2.0 / 12.0), organ },
    };
    for (const auto& c : cases)
    {
        const auto out = playNote (c.id, c.note, 48000.0, 96000, c.values, c.bend);
        EXPECT_NEAR (crossingRate (out.left, 48000.0), c.hertz, 1.5) << c.id << " " << c.note << " " << c.bend;
    }
}

TEST (InstrumentSound, HighestBendKeepsEveryVoiceBelowTheBandLimit)
{
    // One frame after the start the phase equals the first increment, f / sr.
    for (const double rate : { 8000.0, 48000.0 })
    {
        InstrumentEngine engine (58);
        engine.prepare (rate);
        engine.setPitchBend (48.0f);
        engine.noteOn (127, 1.0f);
        const auto values = vyktest::defaultValues (58);
        float l = 0.0f, r = 0.0f;
        engine.process (&l, &r, values.data());
        EXPECT_NEAR (engine.voice (0).phases[0], 0.44, 1.0e-12) << rate;
    }
}

TEST (InstrumentSound, PolySynthSpreadsNotesByKey)
{
    // Note 60: (60 mod 7) / 3 - 1 = 1/3 of the way right, times spread 0.6 and 0.7.
    const auto out = playNote (55, 60, 48000.0, 4800, vyktest::defaultValues (55));
    const double pan = (4.0 / 3.0 - 1.0) * 0.6 * 0.7;
    EXPECT_NEAR (rms (out.right) / rms (out.left), std::sqrt ((1.0 + pan) / (1.0 - pan)), 1.0e-5);

    // Note 63 (mod 7 = 0) sits fully left of the spread: P = -0.42.
    const auto low = playNote (55, 63, 48000.0, 4800, vyktest::defaultValues (55));
    EXPECT_NEAR (rms (low.right) / rms (low.left), std::sqrt ((1.0 - 0.42) / (1.0 + 0.42)), 1.0e-5);
}

TEST (InstrumentSound, EnvelopeTimes)
{
    auto values = vyktest::defaultValues (60);  // sustain 1
    values[1] = 0.01f;                          // attack 10 ms
    values[4] = 0.2f;                           // release 200 ms
    InstrumentEngine engine (60);
    engine.prepare (48000.0);
    engine.noteOn (60, 1.0f);

    int attackFrames = 0;
    while (engine.voice (0).stage == vyksuite::attackStage)
    {
        float l, r;
        engine.process (&l, &r, values.data());
        ++attackFrames;
    }
    EXPECT_NEAR (attackFrames, 480, 1);
    for (int n = 0; n < 100; ++n)
    {
        float l, r;
        engine.process (&l, &r, values.data());
    }
    EXPECT_EQ (engine.voice (0).stage, vyksuite::sustainStage);
    EXPECT_EQ (engine.voice (0).level, 1.0f);

    // The release falls by e^-9 over its time, and frees the voice below 1e-5.
    engine.noteOff (60);
    int releaseFrames = 0;
    while (engine.soundingVoices() > 0)
    {
        float l, r;
        engine.process (&l, &r, values.data());
        ++releaseFrames;
        if (releaseFrames == 9600)
        {
            EXPECT_NEAR (engine.voice (0).level, std::exp (-9.0), 1.0e-6);
        }
    }
    EXPECT_NEAR (releaseFrames, 0.2 * 48000.0 * std::log (1.0e5) / 9.0, 2.0);
}

TEST (InstrumentSound, OrganDrawbarsStepByThreeDecibels)
{
    auto values = vyktest::defaultValues (60);
    for (int i = 5; i <= 19; ++i)
        if (i != 15 && i != 16)
            values[static_cast<std::size_t> (i)] = 0.0f;  // drawbars, percussion, leakage, rotary
    EXPECT_EQ (rms (playNote (60, 60, 48000.0, 9600, values).left), 0.0);

    values[7] = 8.0f;  // 8' fully out: its wheel at full level, centred
    const auto full = playNote (60, 60, 48000.0, 48000, values);
    const double expected = 0.23 * std::pow (10.0, -9.0 / 20.0) * 0.35 * std::sqrt (0.5) / std::sqrt (2.0);
    EXPECT_NEAR (rms (full.left, 24000), expected, expected * 1.0e-3);

    values[7] = 7.0f;
    const auto lower = playNote (60, 60, 48000.0, 48000, values);
    EXPECT_NEAR (rms (lower.left, 24000) / rms (full.left, 24000), std::pow (10.0, -0.15), 1.0e-5);

    values[7] = 0.5f;  // below one step the level also scales with the setting
    const auto faint = playNote (60, 60, 48000.0, 48000, values);
    EXPECT_NEAR (rms (faint.left, 24000) / rms (full.left, 24000), 0.5 * std::pow (10.0, -7.5 * 0.15), 1.0e-5);
}

TEST (InstrumentSound, ElectricPianoDropsPartialsAboveTheBandLimit)
{
    // At note 124 (10.5 kHz) every partial above the fundamental lies beyond 0.45 of
    // 44.1 kHz: the Tone control, which only scales those partials, changes nothing.
    auto values = vyktest::defaultValues (59);
    const auto withTone = playNote (59, 124, 44100.0, 4410, values);
    values[5] = 0.0f;
    const auto withoutTone = playNote (59, 124, 44100.0, 4410, values);
    EXPECT_GT (rms (withTone.left), 1.0e-3);
    EXPECT_EQ (withTone.left, withoutTone.left);

    // Two octaves and a half lower the upper partials are audible and Tone matters.
    values[5] = 0.6f;
    const auto lowTone = playNote (59, 97, 44100.0, 4410, values);
    values[5] = 0.0f;
    EXPECT_NE (lowTone.left, playNote (59, 97, 44100.0, 4410, values).left);
}

TEST (InstrumentSound, DrumsEndByThemselves)
{
    // D = (tail + 0.5) decay: the voice ends after max (15 D, 0.1) seconds, note-off or not.
    const struct
    {
        float decay, tail;
        double seconds;
    } cases[] = { { 0.6f, 0.5f, 9.0 }, { 0.01f, 0.05f, 0.1 }, { 0.2f, 1.0f, 4.5 } };
    for (const auto& c : cases)
    {
        auto values = vyktest::defaultValues (61);
        values[2] = c.decay;
        values[4] = c.tail;
        InstrumentEngine engine (61);
        engine.prepare (48000.0);
        engine.noteOn (36, 1.0f);
        engine.noteOff (36);
        int frames = 0;
        while (engine.soundingVoices() > 0 && frames < 48000 * 20)
        {
            float l, r;
            engine.process (&l, &r, values.data());
            ++frames;
        }
        EXPECT_NEAR (frames / 48000.0, c.seconds, 3.0 / 48000.0) << c.decay << " " << c.tail;
    }
}

TEST (InstrumentSound, SpectralTablesAreSummedFromTheirHarmonics)
{
    std::vector<float> tables (vyksuite::spectralTableSize);
    vyksuite::fillSpectralTables (tables.data());
    const auto literal = vykreference::literalSpectralTables();
    ASSERT_EQ (tables.size(), literal.size());
    for (std::size_t i = 0; i < tables.size(); ++i)
        ASSERT_NEAR (tables[i], literal[i], 1.0e-7) << i;

    // Level 7 is the fundamental alone; every table is normalised by the sum of its
    // amplitudes, so none exceeds 1; the last sample repeats the first.
    for (int family = 0; family < 3; ++family)
        for (int frame = 0; frame < 3; ++frame)
        {
            double total = 0.0;
            for (int h = 1; h <= 128; ++h)
                total += std::abs (vyksuite::spectralAmplitude (family, frame, h));
            const double a1 = vyksuite::spectralAmplitude (family, frame, 1) / total;
            for (int n = 0; n < 1024; n += 64)
                EXPECT_NEAR (tables[vyksuite::spectralTableIndex (family, frame, 7, n)], a1 * std::sin (2.0 * M_PI * n / 1024.0), 1.0e-7);
            for (int level = 0; level < 8; ++level)
            {
                const float* table = tables.data() + vyksuite::spectralTableIndex (family, frame, level, 0);
                EXPECT_EQ (table[1024], table[0]);
                for (int n = 0; n < 1024; ++n)
                    ASSERT_LE (std::abs (table[n]), 1.0f);
            }
        }
}

// Regression tests of two faults in the instruments' arithmetic as first written down.
#include "InstrumentScores.h"
#include "engines/instrument/InstrumentEngine.h"

#include <gtest/gtest.h>

#include <cmath>

using vyksuite::InstrumentEngine;

namespace
{
void render (InstrumentEngine& engine, const float* values, int frames, float* peak = nullptr)
{
    for (int n = 0; n < frames; ++n)
    {
        float l = 0.0f, r = 0.0f;
        engine.process (&l, &r, values);
        if (peak != nullptr)
            *peak = std::max (*peak, std::max (std::abs (l), std::abs (r)));
    }
}
} // namespace

// Regression: only notes above 127 were refused. noteOn (-1) wrote the monophonic products'
// 128-entry note tables out of bounds, matched the free voices' note marker (-1) on the
// polyphonic ones so that noteOff (-1) set free voices into their release, read the organ's
// wheel bank below its first wheel, and gave the polyphonic synthesiser a NaN pan.
TEST (InstrumentMends, NegativeNotesAreIgnored)
{
    for (int id = 55; id <= 62; ++id)
    {
        SCOPED_TRACE (id);
        const auto values = vyktest::defaultValues (id);
        InstrumentEngine hostile (id), plain (id);
        hostile.prepare (48000.0);
        plain.prepare (48000.0);

        for (const int note : { -1, -2, -60, -1000 })
        {
            hostile.noteOn (note, 1.0f);
            hostile.noteOff (note);
        }
        EXPECT_EQ (hostile.soundingVoices(), 0);
        for (int i = 0; i < InstrumentEngine::numVoices; ++i)
        {
            EXPECT_EQ (hostile.voice (i).note, -1);
            EXPECT_EQ (hostile.voice (i).stage, 0);
        }

        // With real notes sounding, the negative ones change nothing at all.
        for (auto* engine : { &hostile, &plain })
        {
            engine->noteOn (id == 61 ? 38 : 60, 0.8f);
            engine->noteOn (id == 61 ? 42 : 64, 0.6f);
        }
        for (int n = 0; n < 4800; ++n)
        {
            if (n % 480 == 7)
            {
                hostile.noteOn (-1, 0.9f);
                hostile.noteOff (-1);
                hostile.noteOn (-3 - n / 480, 0.5f);
            }
            float l1 = 0.0f, r1 = 0.0f, l2 = 0.0f, r2 = 0.0f;
            hostile.process (&l1, &r1, values.data());
            plain.process (&l2, &r2, values.data());
            ASSERT_TRUE (std::isfinite (l1) && std::isfinite (r1));
            ASSERT_EQ (l1, l2) << n;
            ASSERT_EQ (r1, r2) << n;
        }
    }
}

// Regression: the decay stage ended only when the level came within 1e-5 of the sustain
// level. In single precision the level stops moving before that (with the default 0.35 s
// decay and 0.7 sustain at 48 kHz it stops 8.3e-5 above, after 22 599 samples; with a 12 s
// decay 2.9e-3 above), so the voice never reached its sustain stage and a later Sustain
// change was followed only at the speed of the decay.
TEST (InstrumentMends, DecayStageReachesTheSustainLevel)
{
    const struct
    {
        float decay;
        int samplesWhereItStops;  // from the start of the decay, where the level stalls
    } cases[] = { { 0.35f, 22599 }, { 12.0f, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.decay);
        auto values = vyktest::defaultValues (55);
        values[2] = c.decay;
        InstrumentEngine engine (55);
        engine.prepare (48000.0);
        engine.noteOn (60, 1.0f);

        int frames = 0;
        while (engine.voice (0).stage != vyksuite::decayStage)
        {
            render (engine, values.data(), 1);
            ++frames;
        }
        EXPECT_EQ (frames, 384);  // 8 ms of attack

        int decayFrames = 0;
        while (engine.voice (0).stage == vyksuite::decayStage && decayFrames < 48000 * 120)
        {
            render (engine, values.data(), 1);
            ++decayFrames;
        }
        ASSERT_EQ (engine.voice (0).stage, vyksuite::sustainStage);
        EXPECT_EQ (engine.voice (0).level, 0.7f);
        if (c.samplesWhereItStops > 0)
        {
            EXPECT_NEAR (decayFrames, c.samplesWhereItStops, 2);
        }

        // A new sustain level is taken at once.
        values[3] = 0.25f;
        render (engine, values.data(), 1);
        EXPECT_EQ (engine.voice (0).level, 0.25f);
    }
}

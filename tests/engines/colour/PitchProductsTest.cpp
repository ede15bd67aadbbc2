// The pitch correction (50) and the dual harmony (51): notes of a key and scale, the glide of
// the correction, a sung glide pulled to the scale, and harmony voices at their intervals.
#include "ColourTestSupport.h"
#include "engines/colour/PitchShifter.h"
#include "reference/ColourSignals.h"

#include <gtest/gtest.h>

using vyksuite::ColourEngine;
using vyksuite::colour::nearestScaleNote;
using namespace colourtest;

namespace
{
double noteFrequency (double note)
{
    return 440.0 * std::pow (2.0, (note - 69.0) / 12.0);
}

std::array<float, 32> correction (float key, float scale, float retune, float amount)
{
    auto v = defaultsOf (50);
    v[0] = key;
    v[1] = scale;
    v[2] = retune;
    v[3] = amount;
    return v;
}
} // namespace

TEST (PitchProducts, NearestNoteOfKeyAndScale)
{
    struct Case
    {
        float note, key, scale, expected;
    };
    const Case cases[] = {
        { 60.0f, 0, 1, 60.0f },  { 64.3f, 0, 1, 64.0f },  { 61.4f, 0, 1, 62.0f },
        { 66.0f, 0, 1, 65.0f },  // F and G equally near: the lower, found first, wins
        { 61.6f, 0, 0, 62.0f },  // chromatic rounds
        { 61.0f, 9, 2, 60.0f },  // A minor: C and D equally near
        { 68.2f, 9, 2, 69.0f },  // G# is not in A minor; A is nearer than G
        { 63.0f, 0, 2, 63.0f },  // E flat is in C minor
        { 63.0f, 0.4f, 1.6f, 63.0f },  // key and scale are rounded: C minor
        { 42.5f, 7, 1, 42.0f },  // G major, F# below
    };
    for (const auto& c : cases)
        EXPECT_EQ (nearestScaleNote (c.note, c.key, c.scale), c.expected) << c.note << " key " << c.key << " scale " << c.scale;
}

TEST (PitchProductsMends, AnInTuneToneIsLeftAtRatioOne)
{
    // A steady 440 Hz in key 0, chromatic, amount 1 is already a note and stays at ratio 1.
    // Detected at whole lags it peaked at lag 18 (444.4 Hz) and was pulled 17 cents flat;
    // between lags it is found to within half a cent, and the output keeps the input's pitch
    // (within the small steps of switching between the dry signal and the heads as the ratio
    // crosses 1 ± 1e-4).
    ColourEngine engine (50);
    engine.prepare (48000.0);
    EXPECT_EQ (engine.latencySamples(), 1440);
    const auto values = correction (0, 0, 40, 1);
    const auto tone = sine (440.0, 48000.0, 96000);
    std::vector<float> out (tone.size());
    for (std::size_t n = 0; n < tone.size(); ++n)
    {
        float l = tone[n], r = tone[n];
        engine.process (&l, &r, values.data());
        out[n] = l;
        if (n >= 4800)
        {
            ASSERT_NEAR (engine.correctionRatio(), 1.0f, 3.0e-4f) << n;  // half a cent
        }
    }
    EXPECT_NEAR (cents (fundamental (out, 80000, 8192, 48000.0), 440.0), 0.0, 2.0);
}

TEST (PitchProducts, CorrectionGlidesWithTheRetuneTime)
{
    // 450 Hz is 39 cents above A: the ratio moves towards 440/450 with the retune time as its
    // time constant, once the tracker has found the pitch.
    for (const float retune : { 20.0f, 100.0f })
    {
        ColourEngine engine (50);
        engine.prepare (48000.0);
        const auto values = correction (0, 0, retune, 1);
        const auto tone = sine (450.0, 48000.0, 48000);
        const float target = 440.0f / 450.0f;

        std::size_t locked = 0;
        float atTimeConstant = 0.0f;
        for (std::size_t n = 0; n < tone.size(); ++n)
        {
            float l = tone[n], r = tone[n];
            engine.process (&l, &r, values.data());
            if (locked == 0 && engine.detectedFrequency() > 0.0f)
                locked = n;
            if (locked > 0 && n == locked + static_cast<std::size_t> (retune * 48.0f))
                atTimeConstant = engine.correctionRatio();
        }
        ASSERT_GT (locked, 0u);
        EXPECT_NEAR ((1.0f - atTimeConstant) / (1.0f - target), 1.0 - std::exp (-1.0), 0.02) << retune;
        EXPECT_NEAR (engine.correctionRatio(), target, 2e-4) << retune;
    }
}

TEST (PitchProductsMends, SettledCorrectionPassesTheDrySignal)
{
    // In float the glide back from an upward correction stalled 1.14e-4 above 1 (default
    // retune, 48 kHz) and kept cross-fading two heads; once a step no longer moves it, it
    // takes its target, so the product passes the dry signal again.
    ColourEngine engine (50);
    engine.prepare (48000.0);
    auto values = correction (0, 0, 40, 1);
    const auto tone = sine (430.0, 48000.0, 48000 * 3);  // 40 cents flat of A
    float highest = 1.0f;
    std::vector<float> out (tone.size());
    for (std::size_t n = 0; n < tone.size(); ++n)
    {
        if (n == 48000)
            values[3] = 0.0f;  // amount 0: the target is exactly 1
        float l = tone[n], r = tone[n];
        engine.process (&l, &r, values.data());
        out[n] = l;
        highest = std::max (highest, engine.correctionRatio());
    }
    EXPECT_GT (highest, 1.02f);  // it did correct upwards
    EXPECT_EQ (engine.correctionRatio(), 1.0f);
    for (std::size_t n = tone.size() - 24000; n < tone.size(); ++n)
        ASSERT_EQ (out[n], tone[n - 1440]) << n;
}

TEST (PitchProducts, AmountZeroNeverShifts)
{
    ColourEngine engine (50);
    engine.prepare (48000.0);
    const auto values = correction (0, 1, 5, 0);
    const auto glide = vykreference::makeGlide (180.0, 420.0, 48000.0, 1.5);
    for (std::size_t n = 0; n < glide.size(); ++n)
    {
        float l = glide[n], r = glide[n];
        engine.process (&l, &r, values.data());
        ASSERT_EQ (engine.correctionRatio(), 1.0f) << n;
        ASSERT_EQ (l, n >= 1440 ? glide[n - 1440] : 0.0f) << n;
    }
}

TEST (PitchProducts, SungGlideIsPulledToTheScale)
{
    // A voice gliding from 200 to 400 Hz over three seconds, corrected to C major with a fast
    // retune: the output dwells on the notes of the scale while the input slides through.
    const double rate = 48000.0;
    const auto glide = vykreference::makeGlide (200.0, 400.0, rate, 3.0);
    ColourEngine engine (50);
    engine.prepare (rate);
    const auto values = correction (0, 1, 5, 1);
    const auto out = run (engine, glide, glide, values.data());

    const std::size_t window = 2048, hop = 1200;
    int onScaleIn = 0, onScaleOut = 0, windows = 0;
    for (std::size_t start = 9600; start + window + 1440 + 900 < glide.size(); start += hop, ++windows)
    {
        const double in = 69.0 + 12.0 * std::log2 (fundamental (glide, start, window, rate) / 440.0);
        const double outNote = 69.0 + 12.0 * std::log2 (fundamental (out.left, start + 1440, window, rate) / 440.0);
        onScaleIn += std::abs (in - nearestScaleNote (static_cast<float> (in), 0, 1)) < 0.1 ? 1 : 0;
        onScaleOut += std::abs (outNote - nearestScaleNote (static_cast<float> (outNote), 0, 1)) < 0.1 ? 1 : 0;
    }
    EXPECT_LT (onScaleIn, windows / 2);
    EXPECT_GT (onScaleOut, windows * 3 / 4) << onScaleOut << " of " << windows;
}

TEST (PitchProducts, HarmonyVoicesAtScaleCorrectIntervals)
{
    // Intervals 4 and 7 in C major: over C (60) the voices sing E (64) and G (67); over D (62)
    // interval 4 aims at F# (66), not in the scale, and F (65) wins: a minor third.
    struct Case
    {
        double note, voice1, voice2;
    };
    for (const Case c : { Case { 60, 64, 67 }, Case { 62, 65, 69 } })
    {
        ColourEngine engine (51);
        engine.prepare (48000.0);
        auto values = defaultsOf (51);
        values[4] = 1.0f;  // spread: voice 1 left, voice 2 right only
        values[6] = 1.0f;  // mix: the voices alone
        // Sung a little flat (3 cents), so that over D interval 4 lands just below F#.
        const auto voice = vykreference::makeGlide (noteFrequency (c.note - 0.03), noteFrequency (c.note - 0.03), 48000.0, 1.0);
        const auto out = run (engine, voice, voice, values.data());

        EXPECT_NEAR (engine.voiceRatio (0), std::pow (2.0, (c.voice1 - c.note + 0.03) / 12.0), 2e-3) << c.note;
        EXPECT_NEAR (engine.voiceRatio (1), std::pow (2.0, (c.voice2 - c.note + 0.03) / 12.0), 2e-3) << c.note;
        EXPECT_NEAR (cents (fundamental (out.left, 30000, 4096, 48000.0), noteFrequency (c.voice1)), 0.0, 10.0) << c.note;
        EXPECT_NEAR (cents (fundamental (out.right, 30000, 4096, 48000.0), noteFrequency (c.voice2)), 0.0, 10.0) << c.note;
    }
}

TEST (PitchProducts, HarmonySpreadPlacesTheVoices)
{
    const auto voice = vykreference::makeGlide (noteFrequency (60), noteFrequency (60), 48000.0, 0.5);
    auto values = defaultsOf (51);
    values[6] = 1.0f;

    // Spread 0: both voices on both channels.
    values[4] = 0.0f;
    ColourEngine both (51);
    both.prepare (48000.0);
    const auto wide = run (both, voice, voice, values.data());
    EXPECT_EQ (wide.left, wide.right);

    // Spread 0.5: each channel carries its own voice and half of the other one.
    values[4] = 0.5f;
    ColourEngine half (51);
    half.prepare (48000.0);
    const auto mixed = run (half, voice, voice, values.data());
    EXPECT_NE (mixed.left, mixed.right);
    EXPECT_NEAR (rms (mixed.left, 12000, 24000) / rms (wide.left, 12000, 24000), 0.75, 0.15);
}

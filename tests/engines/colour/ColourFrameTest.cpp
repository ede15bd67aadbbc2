// The colour engine's frame: latencies, the output stage's mix, the generic path of an id the
// family does not know, the impulse store and the procedural cabinet.
#include "ColourTestSupport.h"
#include "reference/ColourSignals.h"
#include "reference/LiteralColourBlocks.h"

#include <gtest/gtest.h>

#include <limits>

using vyksuite::ColourEngine;
using namespace colourtest;

TEST (ColourFrame, LatencyByProductAndRate)
{
    struct Case
    {
        double rate;
        int pitch, tape;
    };
    for (const Case c : { Case { 48000.0, 1440, 192 }, Case { 44100.0, 1323, 176 }, Case { 96000.0, 2880, 384 } })
    {
        for (const int id : products)
        {
            ColourEngine engine (id);
            engine.prepare (c.rate);
            const int expected = (id == 50 || id == 51) ? c.pitch : (id == 21 || id == 23) ? c.tape : 0;
            EXPECT_EQ (engine.latencySamples(), expected) << id << " at " << c.rate;
        }
    }
}

TEST (ColourFrame, MixZeroGivesTheAlignedDryInputUnscaled)
{
    std::vector<float> left, right;
    vykreference::makeColourMaterial (left, right, 48000.0, 1.0);
    for (const int id : products)
    {
        ColourEngine engine (id);
        engine.prepare (48000.0);
        auto values = defaultsOf (id);
        const int count = vyksuite::colourCatalog (id).parameterCount;
        values[static_cast<std::size_t> (count - 2)] = 12.0f;  // the output gain must not reach the dry path
        values[static_cast<std::size_t> (count - 1)] = 0.0f;
        const auto out = run (engine, left, right, values.data());

        const auto delay = static_cast<std::size_t> (engine.latencySamples());
        for (std::size_t n = 0; n < left.size(); ++n)
        {
            ASSERT_EQ (out.left[n], n >= delay ? left[n - delay] : 0.0f) << id << " frame " << n;
            ASSERT_EQ (out.right[n], n >= delay ? right[n - delay] : 0.0f) << id << " frame " << n;
        }
    }
}

TEST (ColourFrame, AnUnknownIdRunsTheDecimationLowPassAndTheDcBlocker)
{
    std::vector<float> left, right;
    vykreference::makeColourMaterial (left, right, 44100.0, 1.0);
    ColourEngine engine (31);
    engine.prepare (44100.0);
    const float values[2] = { -6.0f, 0.75f };
    const auto out = run (engine, left, right, values);

    // The identity curve, the two one-poles at 0.42·fs at four times the rate, the DC blocker,
    // then the output gain and mix.
    vykreference::colour::Shaper shaper;
    float previousIn = 0.0f, previousOut = 0.0f;
    const float g = std::pow (10.0f, 0.05f * -6.0f);
    for (std::size_t n = 0; n < left.size(); ++n)
    {
        const float d = shaper.process (44100.0, left[n], 31, values);
        const float w = vykreference::colour::dcBlocker (previousIn, previousOut, d);
        ASSERT_EQ (out.left[n], (w * g - left[n]) * 0.75f + left[n]) << n;
    }
}

TEST (ColourFrame, ProceduralCabinetIsMadeAtTheFirstPrepareAndKept)
{
    ColourEngine engine (53);
    EXPECT_TRUE (engine.cabinetImpulse().empty());

    engine.prepare (44100.0);
    const auto first = engine.cabinetImpulse();
    ASSERT_EQ (first.size(), 256u);
    const std::vector<float> made (first.begin(), first.end());

    // Tap i = (0.35·sin(2π·420·t) + sin(2π·2400·t))·e^(−1800·t), t = i/fs, scaled so the
    // magnitudes sum to 1/0.45.
    double magnitude = 0.0;
    for (float tap : made)
        magnitude += std::abs (tap);
    EXPECT_NEAR (magnitude, 1.0 / 0.45, 1.0e-5);
    const auto t = static_cast<float> (5.0 / 44100.0);
    const float raw5 = (0.35f * std::sin (6.2831855f * 420.0f * t) + std::sin (6.2831855f * 2400.0f * t)) * std::exp (-1800.0f * t);
    const float raw1 = (0.35f * std::sin (6.2831855f * 420.0f * (1.0f / 44100.0f)) + std::sin (6.2831855f * 2400.0f * (1.0f / 44100.0f)))
                       * std::exp (-1800.0f / 44100.0f);
    EXPECT_NEAR (made[5] / made[1], raw5 / raw1, 1.0e-5);
    EXPECT_EQ (made[0], 0.0f);

    // A later prepare at another rate keeps the impulse made at the first.
    engine.prepare (96000.0);
    const auto kept = engine.cabinetImpulse();
    EXPECT_TRUE (std::equal (kept.begin(), kept.end(), made.begin(), made.end()));

    // An impulse set before the first prepare is kept by it.
    ColourEngine loaded (53);
    loaded.setCabinetImpulse ({ 0.5f, 0.25f });
    loaded.prepare (48000.0);
    EXPECT_EQ (loaded.cabinetImpulse().size(), 2u);
}

TEST (ColourFrame, CabinetImpulseTapsThatAreNotFiniteAreSilent)
{
    ColourEngine engine (53);
    engine.prepare (48000.0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    engine.setCabinetImpulse ({ 1.0f, nan, inf, -inf, 0.5f });
    const auto taps = engine.cabinetImpulse();
    ASSERT_EQ (taps.size(), 5u);
    EXPECT_EQ (taps[1], 0.0f);
    EXPECT_EQ (taps[2], 0.0f);
    EXPECT_EQ (taps[3], 0.0f);
    EXPECT_EQ (taps[4], 0.5f);

    // The product stays audible.
    auto values = defaultsOf (53);
    float l = 0.5f, r = 0.5f;
    for (int n = 0; n < 100; ++n)
    {
        l = r = 0.5f;
        engine.process (&l, &r, values.data());
    }
    EXPECT_TRUE (std::isfinite (l));
    EXPECT_NE (l, 0.0f);
}

TEST (ColourFrame, BlockEntryEqualsOneCallPerFrame)
{
    std::vector<float> left, right;
    vykreference::makeColourMaterial (left, right, 48000.0, 0.5);
    for (const int id : products)
    {
        ColourEngine perFrame (id), block (id);
        perFrame.prepare (48000.0);
        block.prepare (48000.0);
        const auto values = defaultsOf (id);
        const auto expected = run (perFrame, left, right, values.data());
        auto l = left, r = right;
        for (std::size_t start = 0; start < l.size(); start += 300)
        {
            const int frames = static_cast<int> (std::min<std::size_t> (300, l.size() - start));
            block.processBlock (l.data() + start, r.data() + start, frames, values.data());
        }
        if (id == 53)
        {
            // Whole blocks of the cabinet take the convolution's first taps through the
            // transform: the same values up to the rounding of a double.
            for (std::size_t n = 0; n < l.size(); ++n)
            {
                ASSERT_NEAR (l[n], expected.left[n], 1.0e-6f) << n;
                ASSERT_NEAR (r[n], expected.right[n], 1.0e-6f) << n;
            }
            continue;
        }
        EXPECT_EQ (l, expected.left) << id;
        EXPECT_EQ (r, expected.right) << id;
    }
}

TEST (ColourFrame, ProcessingBeforeAnyPrepareIsSafe)
{
    // A fresh engine runs at 48 kHz with its lines already sized: a host that processes
    // before preparing reads no empty line.
    const auto tone = sine (440.0, 48000.0, 4800);
    for (const int id : products)
    {
        ColourEngine engine (id);
        const auto values = defaultsOf (id);
        const auto out = run (engine, tone, tone, values.data());
        for (std::size_t n = 0; n < tone.size(); ++n)
            ASSERT_TRUE (std::isfinite (out.left[n]) && std::isfinite (out.right[n])) << id << " frame " << n;
    }
}

// The tape, saturation and amplifier products (21 to 29, 52, 54): the examples of their
// stages that a fault would break, and the transfer curves at chosen points.
#include "ColourTestSupport.h"
#include "engines/colour/ShapeCurves.h"
#include "reference/ColourSignals.h"
#include "reference/LiteralColourBlocks.h"

#include <gtest/gtest.h>

using vyksuite::ColourEngine;
using namespace colourtest;

namespace
{
/** The product's shaper and the DC blocker alone, literally, at unity output and full mix:
    what the product gives when its pre- and post-stages are neutral. */
std::vector<float> shaperAndDcBlockerOnly (int id, const float* values, const std::vector<float>& x, double rate)
{
    vykreference::colour::Shaper shaper;
    float previousIn = 0.0f, previousOut = 0.0f;
    std::vector<float> y (x.size());
    for (std::size_t n = 0; n < x.size(); ++n)
        y[n] = vykreference::colour::dcBlocker (previousIn, previousOut, shaper.process (rate, x[n], id, values));
    return y;
}

void set (std::array<float, 32>& values, int id, const char* parameter, float value)
{
    values[static_cast<std::size_t> (indexOf (id, parameter))] = value;
}
} // namespace

TEST (SaturationProducts, NeutralStagesAddNothingAfterTheShaper)
{
    // 22 with bump and air at 0 dB, 24 with tone 0, 54 with a flat tone stack (its three bands
    // sum to the input): each is its shaper and the DC blocker alone.
    struct Case
    {
        int id;
        std::vector<std::pair<const char*, float>> neutral;
        float tolerance;
    };
    const Case cases[] = {
        { 22, { { "bump", 0.0f }, { "air", 0.0f } }, 0.0f },
        { 24, { { "tone", 0.0f } }, 0.0f },
        { 54, { { "low", 0.0f }, { "mid", 0.0f }, { "high", 0.0f } }, 1.0e-6f },
    };
    std::vector<float> left, right;
    vykreference::makeColourMaterial (left, right, 48000.0, 1.0);
    for (const auto& c : cases)
    {
        auto values = defaultsOf (c.id);
        for (const auto& [parameter, value] : c.neutral)
            set (values, c.id, parameter, value);
        ColourEngine engine (c.id);
        engine.prepare (48000.0);
        const auto out = run (engine, left, right, values.data());
        const auto expected = shaperAndDcBlockerOnly (c.id, values.data(), left, 48000.0);
        for (std::size_t n = 0; n < left.size(); ++n)
            ASSERT_NEAR (out.left[n], expected[n], c.tolerance) << c.id << " frame " << n;
    }
}

TEST (SaturationProducts, TapeWithoutWowIsThePlainDelayTheLatencyCompensates)
{
    // Product 21 with wow 0 is a pure 4 ms delay into the shaper, the delay its latency
    // reports: its wet output lines up with the dry reference (the shaper's filters add well
    // under a sample), and at half mix the two add up instead of combing.
    for (const double rate : { 48000.0, 44100.0 })
    {
        auto values = defaultsOf (21);
        set (values, 21, "wow", 0.0f);
        set (values, 21, "drive", 0.0f);
        set (values, 21, "tone", 0.0f);
        ColourEngine wetOnly (21);
        wetOnly.prepare (rate);
        vykreference::Noise noise (5);
        std::vector<float> x (static_cast<std::size_t> (rate * 0.3));
        for (auto& v : x)
            v = 0.01f * noise.next();
        const auto wet = run (wetOnly, x, x, values.data()).left;

        const auto latency = static_cast<std::size_t> (wetOnly.latencySamples());
        std::size_t bestLag = 0;
        double best = 0.0;
        for (std::size_t lag = latency - 20; lag <= latency + 20; ++lag)
        {
            double c = 0.0;
            for (std::size_t n = latency + 20; n < x.size(); ++n)
                c += static_cast<double> (wet[n]) * x[n - lag];
            if (c > best)
            {
                best = c;
                bestLag = lag;
            }
        }
        EXPECT_EQ (bestLag, latency) << rate;

        set (values, 21, "mix", 0.5f);
        ColourEngine half (21);
        half.prepare (rate);
        const auto tone = sine (1000.0, rate, static_cast<std::size_t> (rate * 0.2), 0.01f);
        const auto out = run (half, tone, tone, values.data());
        EXPECT_NEAR (rms (out.left, tone.size() / 2, tone.size()) / rms (tone, tone.size() / 2, tone.size()), 1.0, 0.01) << rate;
    }
}

TEST (SaturationProducts, CassetteHissFollowsTheNoiseValue)
{
    const std::vector<float> silence (48000, 0.0f);
    for (const float noise : { 0.0f, 1.0f })
    {
        auto values = defaultsOf (23);
        set (values, 23, "noise", noise);
        ColourEngine engine (23);
        engine.prepare (48000.0);
        const auto out = run (engine, silence, silence, values.data());
        if (noise == 0.0f)
        {
            EXPECT_EQ (peak (out.left, 0, out.left.size()), 0.0);
            continue;
        }
        // ±0.003 before the DC blocker, whose gain at the top of the band is about 2; the two
        // channels take successive noise values, so they hiss differently.
        const double p = peak (out.left, 0, out.left.size());
        EXPECT_GT (p, 0.002);
        EXPECT_LT (p, 0.0061);
        EXPECT_NEAR (rms (out.left, 0, out.left.size()), 0.003 / std::sqrt (3.0), 0.0004);
        EXPECT_NE (out.left, out.right);
    }
}

TEST (SaturationProducts, WavefolderOffsetIsRemovedByTheDcBlocker)
{
    auto values = defaultsOf (29);
    set (values, 29, "offset", 0.5f);
    ColourEngine engine (29);
    engine.prepare (48000.0);
    const auto tone = sine (200.0, 48000.0, 96000, 0.3f);
    const auto out = run (engine, tone, tone, values.data());
    double mean = 0.0;
    for (std::size_t n = 48000; n < 96000; ++n)
        mean += out.left[n];
    mean /= 48000.0;
    EXPECT_LT (std::abs (mean), 1.0e-3);
    EXPECT_GT (rms (out.left, 48000, 96000), 0.1);
}

TEST (SaturationProducts, TransferCurvesAtChosenPoints)
{
    using vyksuite::colour::makeShapeCurve;
    using vyksuite::colour::shapeLanes;
    struct Case
    {
        int id;
        std::vector<float> values;
        float s, expected;
    };
    const Case cases[] = {
        // 29 at fold 1, symmetry 1, offset 0: slope 1 around 0, folded back beyond ±1.
        { 29, { 1, 1, 0 }, 0.5f, 0.5f },
        { 29, { 1, 1, 0 }, -0.9f, -0.9f },
        { 29, { 1, 1, 0 }, 1.5f, 0.5f },
        { 29, { 1, 1, 0 }, -1.5f, -0.5f },
        { 29, { 1, 0.5f, 0 }, -1.0f, -0.5f },  // the negative side scaled by the symmetry
        // 25 and 54: tanh(g·s)/√g; at 0 dB plain tanh.
        { 25, { 0, 0, 1000 }, 0.5f, std::tanh (0.5f) },
        { 54, { 20, 0, 0, 0 }, 0.1f, std::tanh (1.0f) / std::sqrt (10.0f) },
        // 27: 1 − e^(−d) above zero, −symmetry·(1 − e^(d/symmetry)) below.
        { 27, { 0, 0.5f, 1000 }, 1.0f, 1.0f - std::exp (-1.0f) },
        { 27, { 0, 0.5f, 1000 }, -1.0f, -0.5f * (1.0f - std::exp (-2.0f)) },
        // 21: the bias offset is taken out again, so silence stays silent.
        { 21, { 0, 15, 1, 0, 0 }, 0.0f, 0.0f },
        { 24, { 0, 0.6f, 0 }, 0.0f, 0.0f },
        { 28, { 0, 0.5f, 1000 }, 0.0f, 0.0f },
        // 52: the preamp's three stages settle a little below 0.55 for a large input.
        { 52, { 0, 0, 0, 0, 0 }, 100.0f, 0.55f * std::tanh ((std::tanh (2.08f) - 0.07982977f) * 1.5f) },
    };
    for (const auto& c : cases)
    {
        const auto curve = makeShapeCurve (c.id, c.values.data());
        float s[8], y[8];
        std::fill (s, s + 8, c.s);
        shapeLanes (curve, s, y);
        for (float v : y)
            EXPECT_NEAR (v, c.expected, 1.0e-6f) << c.id << " at " << c.s;
    }
}

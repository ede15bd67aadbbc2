// The digital degradation (30) and the vocal presence product (49).
#include "ColourTestSupport.h"

#include <gtest/gtest.h>

#include <set>

using vyksuite::ColourEngine;
using namespace colourtest;

namespace
{
/** The held samples of product 30 behind its output one-pole, recovered by undoing the
    one-pole (good to about 1e-6), and the frames at which a new one was taken. */
struct Held
{
    std::vector<float> values;
    std::vector<std::size_t> instants;
};

Held heldSamples (const std::array<float, 32>& values, const std::vector<float>& x, double rate)
{
    ColourEngine engine (30);
    engine.prepare (rate);
    const auto out = run (engine, x, x, values.data()).left;
    const auto c = static_cast<double> (static_cast<float> (1.0 - std::exp (-2.0 * M_PI * std::min (static_cast<double> (values[3]), 0.45 * rate) / rate)));
    Held h;
    double previous = 0.0;
    for (std::size_t n = 0; n < out.size(); ++n)
    {
        h.values.push_back (static_cast<float> (previous + (static_cast<double> (out[n]) - previous) / c));
        previous = out[n];
        if (n > 0 && std::abs (h.values[n] - h.values[n - 1]) > 1.0e-5f)
            h.instants.push_back (n);
    }
    return h;
}

/** A ramp that moves by four 16-bit steps per frame, so every new held sample differs. */
std::vector<float> ramp (std::size_t frames)
{
    std::vector<float> x (frames);
    for (std::size_t n = 0; n < frames; ++n)
        x[n] = static_cast<float> (n % 4096) / 8192.0f - 0.25f;
    return x;
}
} // namespace

TEST (LoFiAndVocal, DegradationHoldsOneSamplePerPeriodOfItsRate)
{
    const double rate = 48000.0;
    for (const float sampleRate : { 48000.0f, 96000.0f, 12000.0f, 7000.0f })
    {
        auto values = defaultsOf (30);
        values[0] = 16.0f;       // bits
        values[1] = sampleRate;  // a rate at or above fs samples every frame
        values[2] = 0.0f;        // jitter
        values[3] = 18000.0f;    // filter

        const auto h = heldSamples (values, ramp (4800), rate);
        ASSERT_GT (h.instants.size(), 10u);
        const double average = static_cast<double> (h.instants.back() - h.instants.front()) / static_cast<double> (h.instants.size() - 1);
        EXPECT_NEAR (average, rate / std::min (static_cast<double> (sampleRate), rate), 0.01) << sampleRate;

        // 16 bits quantise to multiples of 1/32768.
        for (std::size_t n : h.instants)
            ASSERT_NEAR (h.values[n] * 32768.0f, std::round (h.values[n] * 32768.0f), 0.05f) << sampleRate << " frame " << n;
    }
}

TEST (LoFiAndVocal, JitterMovesTheSamplingInstantsButKeepsTheirRate)
{
    auto values = defaultsOf (30);
    values[0] = 16.0f;
    values[1] = 8000.0f;
    values[2] = 0.8f;
    values[3] = 18000.0f;
    const auto h = heldSamples (values, ramp (48000), 48000.0);

    // The intervals vary around fs/rate = 6; their average stays.
    std::set<std::size_t> intervals;
    for (std::size_t i = 1; i < h.instants.size(); ++i)
        intervals.insert (h.instants[i] - h.instants[i - 1]);
    EXPECT_GT (intervals.size(), 1u);
    const double average = static_cast<double> (h.instants.back() - h.instants.front()) / static_cast<double> (h.instants.size() - 1);
    EXPECT_NEAR (average, 6.0, 0.05);
}

TEST (LoFiAndVocal, PresenceWithFrontZeroOnlyEmphasises)
{
    // Front 0: no level-dependent gain; weight and clarity still shape the tone, and a loud
    // and a quiet copy of the same signal come out in the same proportion.
    auto values = defaultsOf (49);
    values[0] = 0.0f;
    const auto loud = sine (150.0, 48000.0, 24000, 0.8f);
    auto quiet = loud;
    for (auto& x : quiet)
        x *= 0.01f;
    ColourEngine a (49), b (49);
    a.prepare (48000.0);
    b.prepare (48000.0);
    const auto outLoud = run (a, loud, loud, values.data());
    const auto outQuiet = run (b, quiet, quiet, values.data());
    for (std::size_t n = 0; n < loud.size(); ++n)
        ASSERT_NEAR (outQuiet.left[n], 0.01f * outLoud.left[n], 1.0e-6f) << n;

    // The weight lifts 150 Hz: well above unity.
    EXPECT_GT (rms (outLoud.left, 12000, 24000), 1.1 * rms (loud, 12000, 24000));

    // With front 1 the loud copy is turned down relative to the quiet one.
    values[0] = 1.0f;
    ColourEngine c (49), d (49);
    c.prepare (48000.0);
    d.prepare (48000.0);
    const auto frontLoud = run (c, loud, loud, values.data());
    const auto frontQuiet = run (d, quiet, quiet, values.data());
    EXPECT_LT (rms (frontLoud.left, 12000, 24000) / rms (frontQuiet.left, 12000, 24000), 100.0 * 0.3);
}

// Regression tests, one per mended fault of the family's arithmetic.
#include "DynamicsTestSupport.h"
#include "reference/DynamicsSignals.h"

#include <gtest/gtest.h>

#include <functional>

using namespace dynamicstest;
using vyksuite::DynamicsEngine;

namespace
{
struct HugeBurst
{
    int id;
    std::initializer_list<std::pair<int, float>> values;
    std::function<float (int frame, int channel)> sample;
    int frames;
    double recoverySeconds;  ///< after which the output is a fresh engine's again
};

/** Prepares an engine, feeds it the burst, then clean material beside a fresh engine. Once
    the burst has rung out of the product's filters and its detectors have released what it
    left in them, the output must be the fresh engine's within 1e-6, and finite. */
void expectRecovery (const HugeBurst& b)
{
    const double rate = 44100.0;
    const auto v = withValues (b.id, b.values);
    DynamicsEngine hit (b.id), fresh (b.id);
    hit.prepare (rate);
    fresh.prepare (rate);
    for (int n = 0; n < b.frames; ++n)
    {
        float l = b.sample (n, 0), r = b.sample (n, 1);
        hit.process (&l, &r, v.data());
    }

    std::vector<float> left, right;
    vykreference::makeVariedMaterial (rate, b.recoverySeconds + 2.0, left, right);
    const auto recovered = static_cast<std::size_t> (b.recoverySeconds * rate);
    for (std::size_t n = 0; n < left.size(); ++n)
    {
        float l = left[n], r = right[n], fl = left[n], fr = right[n];
        hit.process (&l, &r, v.data());
        fresh.process (&fl, &fr, v.data());
        if (n >= recovered)
        {
            ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << "product " << b.id << " frame " << n;
            ASSERT_NEAR (l, fl, 1.0e-6f) << "product " << b.id << " frame " << n;
            ASSERT_NEAR (r, fr, 1.0e-6f) << "product " << b.id << " frame " << n;
        }
    }
    EXPECT_TRUE (std::isfinite (hit.gainReductionDb()));
}

float squareAt1kHz (int n, float amplitude) { return (n / 22) % 2 == 0 ? amplitude : -amplitude; }
} // namespace

// Regression: a huge but finite input overflowed a detector, gain, crossover or filter state
// to infinity (then NaN), and the product stayed silent or NaN until the next prepare.
TEST (Mends, FeedbackCompressorRecoversFromFourSamplesOf1e38)
{
    expectRecovery ({ 2, {}, [] (int, int) { return 1.0e38f; }, 4, 0.0 });
}

TEST (Mends, BusCompressorRecoversFromASquareOf3point4e38)
{
    // Its side chain rings out the burst for a while; the release (30 ms here) then takes
    // the detector down from the hundreds of dB it reached.
    expectRecovery ({ 3, { { 3, 30.0f } }, [] (int n, int) { return squareAt1kHz (n, 3.4e38f); }, 441, 4.0 });
}

TEST (Mends, VariableMuRecoversFromSamplesOf1e20)
{
    expectRecovery ({ 4, {}, [] (int, int) { return 1.0e20f; }, 64, 0.0 });
}

TEST (Mends, ThreeBandCompressorRecoversFromAlternating3e38)
{
    expectRecovery ({ 10, {}, [] (int n, int) { return n % 2 == 0 ? 3.0e38f : -3.0e38f; }, 64, 25.0 });
}

TEST (Mends, ChannelEqualiserRecoversFrom100msOf1e38WithTheLowShelfUp)
{
    // The 20 Hz high-pass in front holds the burst in double and rings it out in about
    // 1.2 s; the shelf after it overflowed float on the way.
    expectRecovery ({ 12, { { 1, 18.0f } }, [] (int, int) { return 1.0e38f; }, 4410, 2.0 });
}

TEST (Mends, MidSideShelvesRecoverFromLeftAndRightAt3e38)
{
    expectRecovery ({ 18, {}, [] (int, int) { return 3.0e38f; }, 64, 0.0 });
}

// Regression: a one-pole step in float stalls short of its target, so the limiter's gain
// stayed at 0.999857 after any limiting (a meter that never returned to 0), the gate's gain
// at 0.99999857, and the ladder's tracked cut-off at 11998.8 Hz instead of 12000.
TEST (Mends, LimiterGainReturnsExactlyToUnity)
{
    DynamicsEngine engine (9);
    engine.prepare (48000.0);
    const auto v = withValues (9, { { 3, 6.0f } });
    float l = 1.0f, r = 1.0f;
    engine.process (&l, &r, v.data());
    const auto quiet = sine (440.0, 0.1f, 48000.0, 3.0);
    auto out = quiet;
    processAll (engine, out, v);
    const float driven = std::pow (10.0f, 0.3f);
    for (std::size_t n = out.size() - 480; n < out.size(); ++n)
        ASSERT_EQ (out.left[n], quiet.left[n - 480] + (quiet.left[n - 480] * driven - quiet.left[n - 480])) << n;
    EXPECT_EQ (engine.gainReductionDb(), 0.0f);
}

TEST (Mends, GateGainReturnsExactlyToUnity)
{
    DynamicsEngine engine (7);
    engine.prepare (48000.0);
    const auto v = defaultsOf (7);
    auto loud = sine (200.0, 0.5f, 48000.0, 0.3);
    processAll (engine, loud, v);
    Stereo silence (48000);
    processAll (engine, silence, v);
    ASSERT_GT (engine.gainReductionDb(), 10.0f);

    const auto again = sine (200.0, 0.5f, 48000.0, 2.0);
    auto out = again;
    processAll (engine, out, v);
    for (std::size_t n = out.size() - 4800; n < out.size(); ++n)
        ASSERT_EQ (out.left[n], again.left[n]) << n;
    EXPECT_EQ (engine.gainReductionDb(), 0.0f);
}

TEST (Mends, LadderCutoffSettlesOnTheTrackedValue)
{
    // Tracking +2 octaves on a full-scale square: once the envelope has settled the ladder
    // runs at exactly 4 x 3000 Hz, like one set to 12000 Hz.
    Stereo square (static_cast<std::size_t> (3 * 44100));
    for (std::size_t n = 0; n < square.size(); ++n)
        square.left[n] = square.right[n] = (n / 40) % 2 == 0 ? 1.0f : -1.0f;
    DynamicsEngine tracked (19), fixed (19);
    tracked.prepare (44100.0);
    fixed.prepare (44100.0);
    auto a = square, b = square;
    processAll (tracked, a, withValues (19, { { 0, 3000.0f }, { 3, 2.0f } }));
    processAll (fixed, b, withValues (19, { { 0, 12000.0f }, { 3, 0.0f } }));
    for (std::size_t n = square.size() - 4410; n < square.size(); ++n)
        ASSERT_NEAR (a.left[n], b.left[n], 1.0e-7f) << n;
}

// Regression: the dynamics prepare took any rate above 8000 Hz, and the limiter's ring size
// ceil (0.01 fs) + 1 overflowed an int near 2.1e11 Hz (the gate's hold count near 4.3e9 Hz).
TEST (Mends, SampleRatesAbove384kHzAreHeldThere)
{
    for (double rate : { 5.0e9, 2.2e11, 1.0e300 })
    {
        DynamicsEngine limiter (9);
        limiter.prepare (rate);
        EXPECT_EQ (limiter.getSampleRate(), 384000.0) << rate;
        EXPECT_EQ (limiter.latencySamples(), 3840) << rate;

        DynamicsEngine gate (7);
        gate.prepare (rate);
        const auto v = withValues (7, { { 2, 500.0f } });
        auto s = sine (1000.0, 0.5f, 384000.0, 0.1);
        processAll (gate, s, v);
        EXPECT_LT (gate.gainReductionDb(), 0.01f) << rate;  // open
    }
    DynamicsEngine exact (9);
    exact.prepare (384000.0);
    EXPECT_EQ (exact.latencySamples(), 3840);
}

// Regression: a 1e37 sample driven by +36 dB overflowed the window peak to infinity, the
// target to 0, and the limited sample to infinity times 0: NaN, which the clamp passed.
TEST (Mends, LimiterHonoursTheCeilingWhenTheDrivenPeakOverflows)
{
    DynamicsEngine engine (9);
    engine.prepare (44100.0);
    const auto v = withValues (9, { { 3, 36.0f } });
    const float c = std::pow (10.0f, -0.05f);
    for (int n = 0; n < 4000; ++n)
    {
        float l = n == 100 ? 1.0e37f : 0.3f, r = n == 100 ? -1.0e37f : 0.3f;
        engine.process (&l, &r, v.data());
        ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << n;
        ASSERT_LE (std::abs (l), c) << n;
        ASSERT_LE (std::abs (r), c) << n;
    }
    EXPECT_TRUE (std::isfinite (engine.gainReductionDb()));
}

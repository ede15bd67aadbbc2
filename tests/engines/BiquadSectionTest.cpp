/*
 * Tests a single biquad section through its public fields and methods. A fresh section passes
 * audio unchanged and holds sentinel key values. update() redesigns the coefficients only when its
 * key (type, frequency, q, gain, rate) differs from the stored one, and it keeps the delay state
 * z1/z2 either way. Frequency responses are checked by evaluating the transfer function on the
 * unit circle. Further tests cover clamping, shelf slope limits, unknown types, flushing of tiny
 * states and recovery from non-finite states.
 */
#include "engines/dynamics/BiquadSection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>

using namespace vyksuite;

namespace
{
/** Magnitude of the section's response at frequency f. */
double magnitudeAt (const BiquadSection& s, double f, double fs)
{
    // z1 is e^(-jω) with ω = 2πf/fs, so z1 stands for z^-1: f = 0 gives 1, and f = fs/2 gives -1.
    // The denominator takes a0 as already normalised to 1.
    const std::complex<double> z1 = std::polar (1.0, -2.0 * M_PI * f / fs);
    const auto z2 = z1 * z1;
    return std::abs ((s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 + s.a1 * z1 + s.a2 * z2));
}

bool sameCoefficients (const BiquadSection& a, const BiquadSection& b)
{
    // Exact equality, because the tests need to tell whether coefficients were recomputed, not
    // whether they are merely close.
    return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2;
}
} // namespace

TEST (BiquadSection, ResetSectionPassesSamplesUnchanged)
{
    BiquadSection s;
    for (double x : { 0.5, -1.0, 1.0e-3, 12345.0 })
        EXPECT_EQ (s.processSample (x), x);
    // The sentinels lie outside the clamped ranges tested below (frequency at least 5, q at least
    // 0.2), so the first real update never matches the stored key.
    EXPECT_EQ (s.frequency, -1.0);
    EXPECT_EQ (s.q, -1.0);
    EXPECT_EQ (s.gainDb, -999.0);
    EXPECT_EQ (s.sampleRate, -1.0);
    EXPECT_EQ (s.type, lowPass);
}

TEST (BiquadSection, SameKeyRecomputesNothingAndKeepsState)
{
    BiquadSection s;
    s.update (bandPass, 6500.0, 1.0, 0.0, 44100.0);
    s.processSample (0.7);
    s.processSample (-0.2);
    // A snapshot after two samples, so z1/z2 are non-zero and any reset would show.
    const BiquadSection before = s;

    // Poison the coefficients: an update with the same key must not touch them.
    s.b0 = 42.0;
    // Identical key: if the section recomputed anything, the marker value 42 in b0 would be
    // overwritten.
    s.update (bandPass, 6500.0, 1.0, 0.0, 44100.0);
    EXPECT_EQ (s.b0, 42.0);
    EXPECT_EQ (s.z1, before.z1);
    EXPECT_EQ (s.z2, before.z2);

    // A changed key redesigns but keeps the state.
    s.update (bandPass, 7000.0, 1.0, 0.0, 44100.0);
    // Only the frequency changed, yet a redesign follows and the delay state still matches the
    // snapshot.
    EXPECT_NE (s.b0, 42.0);
    EXPECT_EQ (s.z1, before.z1);
    EXPECT_EQ (s.z2, before.z2);
}

TEST (BiquadSection, GainIsPartOfTheKeyButNotOfAPassFilter)
{
    BiquadSection a, b;
    a.update (lowPass, 1000.0, 0.707, 0.0, 48000.0);
    b = a;
    // If the changed gain were ignored as a key, b0 would stay 0 and sameCoefficients would fail.
    // Passing shows the redesign ran and that low-pass coefficients do not depend on the gain.
    b.b0 = 0.0;  // shows whether the gain change redesigned
    b.update (lowPass, 1000.0, 0.707, 6.0, 48000.0);
    EXPECT_EQ (b.gainDb, 6.0);
    EXPECT_TRUE (sameCoefficients (a, b));
}

TEST (BiquadSection, BandPassHasUnityGainAtItsCentre)
{
    BiquadSection s;
    s.update (bandPass, 6500.0, 1.0, 0.0, 44100.0);
    EXPECT_NEAR (magnitudeAt (s, 6500.0, 44100.0), 1.0, 1.0e-12);
    // At DC z1 = 1 and at Nyquist z1 = -1, the two zeros of a band-pass.
    EXPECT_NEAR (magnitudeAt (s, 0.0, 44100.0), 0.0, 1.0e-15);
    EXPECT_NEAR (magnitudeAt (s, 22050.0, 44100.0), 0.0, 1.0e-12);
    // The numerator at z = 1 is b0 + b1 + b2, and the test requires it to be exactly 0, not just
    // small.
    EXPECT_EQ (s.b0 + s.b1 + s.b2, 0.0);
}

TEST (BiquadSection, ResponsesOfAllSixTypes)
{
    const double fs = 48000.0;
    const double gain = 10.0;  // dB
    // +10 dB gives a linear gain of about 3.162. The cut cases expect its reciprocal.
    const double linear = std::pow (10.0, gain / 20.0);
    struct Case
    {
        FilterType type;
        double f0, q, gainDb;
        double probe, expected;
    };
    // Probes sit at DC (0), at Nyquist (24000 for 48 kHz) or at f0. Pass filters reach Q at f0,
    // peaks reach the gain at f0, and shelves reach the gain only on their own side.
    const Case cases[] = {
        { lowPass, 1000.0, 0.707, 0.0, 0.0, 1.0 },
        { lowPass, 1000.0, 4.0, 0.0, 1000.0, 4.0 },       // |H(f0)| = Q
        { lowPass, 1000.0, 0.707, 0.0, 24000.0, 0.0 },
        { highPass, 1000.0, 0.707, 0.0, 24000.0, 1.0 },
        { highPass, 1000.0, 2.0, 0.0, 1000.0, 2.0 },
        { highPass, 1000.0, 0.707, 0.0, 0.0, 0.0 },
        { bandPass, 3000.0, 2.0, 0.0, 3000.0, 1.0 },
        { peak, 2000.0, 1.0, gain, 2000.0, linear },
        { peak, 2000.0, 1.0, -gain, 2000.0, 1.0 / linear },
        { peak, 2000.0, 1.0, gain, 0.0, 1.0 },
        { lowShelf, 500.0, 1.0, gain, 0.0, linear },
        { lowShelf, 500.0, 1.0, gain, 24000.0, 1.0 },
        { highShelf, 5000.0, 1.0, gain, 24000.0, linear },
        { highShelf, 5000.0, 1.0, gain, 0.0, 1.0 },
    };
    for (const auto& c : cases)
    {
        BiquadSection s;
        s.update (c.type, c.f0, c.q, c.gainDb, fs);
        EXPECT_NEAR (magnitudeAt (s, c.probe, fs), c.expected, 1.0e-9)
            << "type " << c.type << " f0 " << c.f0 << " probe " << c.probe;
    }
}

TEST (BiquadSection, RequestsAreClamped)
{
    BiquadSection s;
    s.update (bandPass, 30000.0, 1.0, 0.0, 44100.0);
    // 30000 Hz is clamped to 0.45 × 44100 = 19845 Hz.
    EXPECT_EQ (s.frequency, 19845.0);
    s.update (bandPass, 2.0, 50.0, 0.0, 44100.0);
    // Frequency is clamped below at 5 Hz, and q is clamped into [0.2, 20].
    EXPECT_EQ (s.frequency, 5.0);
    EXPECT_EQ (s.q, 20.0);
    s.update (bandPass, 1000.0, 0.01, 0.0, 44100.0);
    EXPECT_EQ (s.q, 0.2);
}

TEST (BiquadSection, ShelfSlopeActsAsIfClamped)
{
    // For shelves, q 0.1 designs like 0.25 and q 3 designs like 1, so the slope behaves as if
    // limited to [0.25, 1].
    for (auto type : { lowShelf, highShelf })
    {
        BiquadSection steep, limitedSteep, shallow, limitedShallow;
        steep.update (type, 800.0, 0.1, 6.0, 48000.0);
        limitedSteep.update (type, 800.0, 0.25, 6.0, 48000.0);
        shallow.update (type, 800.0, 3.0, 6.0, 48000.0);
        limitedShallow.update (type, 800.0, 1.0, 6.0, 48000.0);
        EXPECT_TRUE (sameCoefficients (steep, limitedSteep)) << type;
        EXPECT_TRUE (sameCoefficients (shallow, limitedShallow)) << type;
    }
}

TEST (BiquadSection, UnknownTypeKeepsTheCoefficients)
{
    BiquadSection s;
    s.update (peak, 1000.0, 1.0, 6.0, 48000.0);
    const BiquadSection before = s;
    // Value 9 is no listed type: the key fields are stored, but the previous coefficients stay.
    s.update (static_cast<FilterType> (9), 2000.0, 2.0, 0.0, 48000.0);
    EXPECT_TRUE (sameCoefficients (s, before));
    EXPECT_EQ (s.frequency, 2000.0);
}

TEST (BiquadSection, TinyStatesAreFlushedAndOverflowIsCleared)
{
    BiquadSection s;
    s.update (lowPass, 1000.0, 0.707, 0.0, 48000.0);
    // A 1e-30 input through the low-pass must leave both states at exactly zero rather than as
    // tiny values.
    s.processSample (1.0e-30);
    EXPECT_EQ (s.z1, 0.0);
    EXPECT_EQ (s.z2, 0.0);

    // An infinite state is cleared, and clearing resets both states.
    s.z1 = std::numeric_limits<double>::infinity();
    s.clearIfNotFinite();
    EXPECT_EQ (s.z1, 0.0);
    EXPECT_EQ (s.z2, 0.0);
}

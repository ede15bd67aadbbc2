// The pitch tracker of products 50 and 51: what it finds, when, and the mended resolution
// between whole lags.
#include "ColourTestSupport.h"
#include "engines/colour/PitchTracker.h"
#include "reference/ColourSignals.h"

#include <gtest/gtest.h>

using vyksuite::colour::PitchTracker;
using namespace colourtest;

namespace
{
/** Feeds a mono signal and returns the last detected frequency. */
float track (PitchTracker& tracker, const std::vector<float>& x)
{
    for (float v : x)
        tracker.push (v);
    return tracker.frequency();
}

/** A voiced tone: a fundamental and three weaker harmonics. */
std::vector<float> voiced (double f, double rate, std::size_t frames)
{
    std::vector<float> x (frames);
    for (std::size_t n = 0; n < frames; ++n)
    {
        const double t = static_cast<double> (n) / rate;
        x[n] = static_cast<float> (0.4 * std::sin (2.0 * M_PI * f * t) + 0.2 * std::sin (4.0 * M_PI * f * t)
                                   + 0.1 * std::sin (6.0 * M_PI * f * t) + 0.05 * std::sin (8.0 * M_PI * f * t));
    }
    return x;
}
} // namespace

TEST (PitchTrackerMends, TonesBetweenWholeLagsAreFoundToAFewCents)
{
    // At 48 kHz the tracker runs at 8 kHz. With whole lags only, an in-tune A 440 Hz peaked at
    // lag 18 (444.4 Hz, 17 cents sharp), and near 1 kHz adjacent lags lay 200 cents apart.
    // The parabola through the peak and its neighbours places it between them.
    for (const double rate : { 48000.0, 44100.0, 96000.0 })
    {
        // (Above about r/10, 800 Hz, the first-peak rule needs two lags before the peak and
        // finds the octave below: the tracker's design, kept.)
        for (const double f : { 440.0, 8000.0 / 18.5, 110.0, 196.0, 523.25, 700.0, 790.0 })
        {
            for (const bool harmonics : { false, true })
            {
                PitchTracker tracker;
                tracker.prepare (rate);
                const auto x = harmonics ? voiced (f, rate, static_cast<std::size_t> (rate * 0.3))
                                         : sine (f, rate, static_cast<std::size_t> (rate * 0.3));
                const float found = track (tracker, x);
                EXPECT_NEAR (cents (found, f), 0.0, 5.0) << f << " Hz at " << rate << (harmonics ? " voiced" : " sine");
            }
        }
    }
}

TEST (PitchTracker, SilenceNoiseAndVeryQuietInputHaveNoPitch)
{
    PitchTracker tracker;
    tracker.prepare (48000.0);
    EXPECT_EQ (track (tracker, std::vector<float> (48000, 0.0f)), 0.0f);

    vykreference::Noise noise (9);
    std::vector<float> hiss (48000);
    for (auto& v : hiss)
        v = 0.5f * noise.next();
    EXPECT_EQ (track (tracker, hiss), 0.0f);

    // Below the energy floor: the sum of squares of 512 analysed samples under 1e-4.
    EXPECT_EQ (track (tracker, sine (220.0, 48000.0, 48000, 5.0e-4f)), 0.0f);
    EXPECT_GT (track (tracker, sine (220.0, 48000.0, 48000, 5.0e-3f)), 0.0f);
}

TEST (PitchTracker, AnalysesEvery128DecimatedSamples)
{
    // At 48 kHz the decimation factor is 6: the first analysis runs at frame 768.
    PitchTracker tracker;
    tracker.prepare (48000.0);
    const auto x = sine (300.0, 48000.0, 800);
    int analyses = 0;
    for (std::size_t n = 0; n < x.size(); ++n)
    {
        if (tracker.push (x[n]))
        {
            ++analyses;
            EXPECT_EQ (n, 767u);
        }
        if (n < 767)
        {
            ASSERT_EQ (tracker.frequency(), 0.0f) << n;
        }
    }
    EXPECT_EQ (analyses, 1);
    EXPECT_NEAR (tracker.analysisRate(), 8000.0, 1e-9);

    tracker.prepare (44100.0);
    EXPECT_NEAR (tracker.analysisRate(), 8820.0, 1e-9);
    tracker.prepare (8000.0);
    EXPECT_NEAR (tracker.analysisRate(), 8000.0, 1e-9);
}

TEST (PitchTracker, ParabolicOffsetStaysWithinHalfALag)
{
    struct Case
    {
        double before, at, after, offset;
    };
    const Case cases[] = {
        { 0.9, 1.0, 0.9, 0.0 },
        { 0.5, 1.0, 0.0, 0.5 * 0.5 / -1.5 },
        { 0.0, 1.0, 0.5, -0.5 * 0.5 / -1.5 },
        { 0.2, 0.2, 0.2, 0.0 },   // flat: no peak to refine
        { 0.9, 0.5, 0.9, 0.0 },   // a trough
        { 1.0, 1.0, -1.0, -0.5 }, // at the edge of the parabola's reach
    };
    for (const auto& c : cases)
        EXPECT_NEAR (PitchTracker::parabolicOffset (c.before, c.at, c.after), c.offset, 1e-12) << c.before << " " << c.at << " " << c.after;
}

// The engine's shortcuts give the very bits of the long way: filter design shortcuts the
// coefficients of a full design, runs of frames the output of one frame at a time.
#include "DynamicsTestSupport.h"
#include "engines/dynamics/FilterDesign.h"
#include "reference/DynamicsSignals.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vyksuite;

// Each bell is designed once at -3 dB and then only its gain is updated. Every update is compared
// exactly against a fresh full design at the same rate, frequency and Q, including -0.0 and 0 dB.
// So the shortcut must give the same bits for every coefficient and the stored gain.
TEST (DesignShortcuts, GainOnlyRedesignOfABellIsAFullDesign)
{
    for (double fs : { 8000.0, 44100.0, 96000.0 })
    {
        for (double f : { 31.0, 120.0, 2800.0, 18000.0 })
        {
            for (double q : { 0.1, 0.4, 1.0, 5.0, 30.0 })
            {
                BiquadSection shortcut;
                shortcut.update (peak, f, q, -3.0, fs);
                // The pair is taken once from the -3 dB design and reused for all seven gains, so
                // the test depends on it holding only what frequency, Q and rate decide.
                const auto sc = SineCosine::of (shortcut);
                for (double g : { -18.0, -5.999, 0.0, -0.0, 0.25, 12.0, 18.0 })
                {
                    // Updates chain on one section, so each must overwrite everything the gain
                    // touches rather than build on the previous gain.
                    updatePeakGain (shortcut, g, sc);
                    BiquadSection full;
                    full.update (peak, f, q, g, fs);
                    EXPECT_EQ (shortcut.b0, full.b0) << fs << " " << f << " " << q << " " << g;
                    EXPECT_EQ (shortcut.b1, full.b1);
                    EXPECT_EQ (shortcut.b2, full.b2);
                    EXPECT_EQ (shortcut.a1, full.a1);
                    EXPECT_EQ (shortcut.a2, full.a2);
                    EXPECT_EQ (shortcut.gainDb, full.gainDb);
                }
            }
        }
    }
}

// The destination's filter state is set by the one sample processed through the low-pass, and it
// must survive the copy.
TEST (DesignShortcuts, CopiedDesignKeepsItsOwnState)
{
    BiquadSection left, right;
    right.update (lowPass, 100.0, 0.707, 0.0, 48000.0);
    right.processSample (0.5);
    const double z1 = right.z1, z2 = right.z2;

    left.update (highShelf, 9000.0, 0.7, 6.0, 48000.0);
    // The destination comes first: the design moves from left into right, and right keeps its z1
    // and z2.
    copyDesign (right, left);
    BiquadSection designed;
    designed.update (highShelf, 9000.0, 0.7, 6.0, 48000.0);
    EXPECT_EQ (right.b0, designed.b0);
    EXPECT_EQ (right.a2, designed.a2);
    EXPECT_EQ (right.type, highShelf);
    EXPECT_EQ (right.gainDb, 6.0);
    EXPECT_EQ (right.z1, z1);
    EXPECT_EQ (right.z2, z2);
}

// The two sections are reused across every frequency and Q, so each update must overwrite every
// compared field. The extremes must also agree: 2 Hz, and 1 MHz, which is above every rate's
// Nyquist.
TEST (DesignShortcuts, BandPassUpdateIsTheGeneralOne)
{
    for (double fs : { 8000.0, 44100.0, 192000.0 })
    {
        BiquadSection fast, general;
        for (double f : { 2.0, 300.0, 2793.4, 5800.0, 1.0e6 })
        {
            for (double q : { 0.05, 1.0, 5.0, 15.0, 40.0 })
            {
                updateBandPass (fast, f, q, fs);
                general.update (bandPass, f, q, 0.0, fs);
                EXPECT_EQ (fast.b0, general.b0) << fs << " " << f << " " << q;
                EXPECT_EQ (fast.b1, general.b1);
                EXPECT_EQ (fast.b2, general.b2);
                EXPECT_EQ (fast.a1, general.a1);
                EXPECT_EQ (fast.a2, general.a2);
                EXPECT_EQ (fast.frequency, general.frequency);
                EXPECT_EQ (fast.q, general.q);
                EXPECT_EQ (fast.gainDb, general.gainDb);
                EXPECT_EQ (fast.type, general.type);
            }
        }
    }
}

TEST (DesignShortcuts, RunsOfFramesGiveTheBitsOfOneFrameAtATime)
{
    // The block entry takes the values once per run and picks the product once; frame by
    // frame, process takes them every frame. Runs of odd lengths, with values that change
    // between runs, over varied material with full-scale bursts: the same bits, the same
    // meter. (The de-esser's block kernel agrees within 1e-6 instead, tested on its own.)
    std::vector<float> left, right;
    vykreference::makeVariedMaterial (44100.0, 1.5, left, right);
    const int runs[] = { 1, 7, 64, 512, 333, 2, 1024 };

    for (int id = 0; id <= 20; ++id)
    {
        if (id == 8)
            continue;
        const auto d = dynamicsCatalog (id);
        auto moved = dynamicstest::defaultsOf (id);
        // Each parameter moves 30% of the way from its default towards its maximum; a default of 0
        // with a maximum of 100 becomes 30.
        for (int i = 0; i < d.parameterCount; ++i)
            moved[static_cast<std::size_t> (i)] += 0.3f * (d.parameters[i].maximum - moved[static_cast<std::size_t> (i)]);

        DynamicsEngine byRuns (id), byFrames (id);
        byRuns.prepare (44100.0);
        byFrames.prepare (44100.0);
        auto runL = left, runR = right, frameL = left, frameR = right;

        std::size_t start = 0;
        for (int r = 0; start < left.size(); ++r)
        {
            // Runs 2, 5, 8 and so on take the moved values, so the settings switch back and forth
            // between runs.
            const auto& values = r % 3 == 2 ? moved : dynamicstest::defaultsOf (id);
            // Lengths cycle through the seven sizes, and the last run is cut to what remains, so
            // every frame is processed exactly once.
            const auto frames = std::min (static_cast<std::size_t> (runs[r % 7]), left.size() - start);
            byRuns.processBlock (runL.data() + start, runR.data() + start, static_cast<int> (frames), values.data());
            for (std::size_t n = start; n < start + frames; ++n)
                byFrames.process (&frameL[n], &frameR[n], values.data());
            // Checking the meter after each run finds a divergence at the run where it starts.
            ASSERT_EQ (byRuns.gainReductionDb(), byFrames.gainReductionDb()) << "product " << id << ", run " << r;
            start += frames;
        }
        // memcmp compares raw bits, so a -0.0 against a 0.0, or two NaN with different bits, count
        // as a mismatch.
        EXPECT_EQ (0, std::memcmp (runL.data(), frameL.data(), left.size() * sizeof (float))) << "product " << id;
        EXPECT_EQ (0, std::memcmp (runR.data(), frameR.data(), right.size() * sizeof (float))) << "product " << id;
    }
}

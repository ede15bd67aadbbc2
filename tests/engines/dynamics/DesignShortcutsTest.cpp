// The engine's shortcuts in filter design give the very coefficients of a full design.
#include "engines/dynamics/FilterDesign.h"

#include <gtest/gtest.h>

using namespace vyksuite;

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
                const auto sc = SineCosine::of (shortcut);
                for (double g : { -18.0, -5.999, 0.0, -0.0, 0.25, 12.0, 18.0 })
                {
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

TEST (DesignShortcuts, CopiedDesignKeepsItsOwnState)
{
    BiquadSection left, right;
    right.update (lowPass, 100.0, 0.707, 0.0, 48000.0);
    right.processSample (0.5);
    const double z1 = right.z1, z2 = right.z2;

    left.update (highShelf, 9000.0, 0.7, 6.0, 48000.0);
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

// The engine takes shortcuts (cached coefficients, envelope bounds, the last gain) that
// must not change a single bit of its output: it is compared with the literal arithmetic.
#include "engines/dynamics/DynamicsEngine.h"
#include "reference/LiteralDeEsser.h"
#include "reference/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{
std::uint32_t bits (float x)
{
    std::uint32_t b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

/** Parameter values for frame n: steady stretches, steps and slow automation. */
std::array<float, 32> valuesAt (std::size_t n, double rate)
{
    const double t = static_cast<double> (n) / rate;
    const int phase = static_cast<int> (t / 0.5) % 6;
    std::array<float, 32> v { 6500.0f, -24.0f, 9.0f, 0.0f, 1.0f, 70.0f, 100.0f };
    switch (phase)
    {
        case 1: v[1] = -40.0f; v[2] = 24.0f; break;
        case 2: v[1] = static_cast<float> (-60.0 + 50.0 * (t - 1.0)); v[2] = 1.5f; v[5] = 10.0f; break;
        case 3: v[0] = static_cast<float> (2000.0 + 10000.0 * (t - 1.5) * 2.0); v[4] = 3.0f; v[3] = 0.3f; break;
        case 4: v[6] = 40.0f; v[2] = 0.0f; v[5] = 300.0f; break;
        case 5: v[1] = 0.0f; v[2] = 2.0f; v[4] = 0.4f; v[3] = static_cast<float> (t - 2.5); break;
        default: break;
    }
    return v;
}
} // namespace

TEST (DeEsserFastPath, BitIdenticalToTheLiteralArithmetic)
{
    for (double rate : { 44100.0, 48000.0, 96000.0, 8000.0 })
    {
        std::vector<float> left, right;
        vykreference::makeSpeechLikeMaterial (left, right, rate, 3.0);

        // Hostile frames: NaN and infinity early, enormous values near the end (the
        // detector takes seconds to release from those).
        left[1000] = std::numeric_limits<float>::quiet_NaN();
        right[2000] = std::numeric_limits<float>::infinity();
        const std::size_t late = left.size() - static_cast<std::size_t> (rate / 20);
        for (std::size_t n = late; n < late + 10; ++n)
            left[n] = right[n] = (n % 2 == 0 ? 1.0f : -1.0f) * 3.0e38f;

        vyksuite::DynamicsEngine engine (8);
        vykreference::LiteralDeEsserEngine literal;
        engine.prepare (rate);
        literal.prepare (rate);

        // The material must visit every regime of the gain computer.
        int unreduced = 0, limited = 0, inKneeOrSlope = 0;

        for (std::size_t n = 0; n < left.size(); ++n)
        {
            const auto v = valuesAt (n, rate);
            float l = left[n], r = right[n];
            float rl = left[n], rr = right[n];
            engine.process (&l, &r, v.data());
            literal.process (rl, rr, v.data());
            ASSERT_EQ (bits (l), bits (rl)) << "rate " << rate << " frame " << n;
            ASSERT_EQ (bits (r), bits (rr)) << "rate " << rate << " frame " << n;
            ASSERT_EQ (bits (engine.gainReductionDb()), bits (literal.reduction)) << "rate " << rate << " frame " << n;

            if (literal.reduction == 0.0f)
                ++unreduced;
            else if (literal.reduction == std::min (std::max (v[2], 0.0f), 24.0f))
                ++limited;
            else
                ++inKneeOrSlope;
        }
        EXPECT_GT (unreduced, 1000) << rate;
        EXPECT_GT (limited, 1000) << rate;
        EXPECT_GT (inKneeOrSlope, 1000) << rate;
    }
}

// The block kernel against the literal arithmetic and the per-frame path: runs of every size
// with the settings held still for each run (as the processor hands them), over material that
// visits every regime of the gain computer and the hostile frames above. Agreement within
// 1e-6 per sample and 1e-4 dB in the reduction; the state carries between the two paths.
TEST (DeEsserFastPath, BlockKernelAgreesWithTheLiteralArithmetic)
{
    float most = 0.0f, mostReduction = 0.0f;
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const int run : { 1, 7, 64, 512, 4096 })
        {
            std::vector<float> left, right;
            vykreference::makeSpeechLikeMaterial (left, right, rate, 3.0, 21u);
            left[1000] = std::numeric_limits<float>::quiet_NaN();
            right[2000] = std::numeric_limits<float>::infinity();

            vyksuite::DynamicsEngine engine (8);
            vykreference::LiteralDeEsserEngine literal;
            engine.prepare (rate);
            literal.prepare (rate);

            for (std::size_t start = 0; start < left.size(); start += static_cast<std::size_t> (run))
            {
                const int frames = static_cast<int> (std::min<std::size_t> (static_cast<std::size_t> (run), left.size() - start));
                const auto v = valuesAt (start, rate);
                std::vector<float> l (left.begin() + static_cast<std::ptrdiff_t> (start), left.begin() + static_cast<std::ptrdiff_t> (start) + frames);
                std::vector<float> r (right.begin() + static_cast<std::ptrdiff_t> (start), right.begin() + static_cast<std::ptrdiff_t> (start) + frames);
                // Every third run goes frame by frame, so the two paths hand the state over.
                if ((start / static_cast<std::size_t> (run)) % 3 == 2)
                    for (int n = 0; n < frames; ++n)
                        engine.process (&l[static_cast<std::size_t> (n)], &r[static_cast<std::size_t> (n)], v.data());
                else
                    engine.processBlock (l.data(), r.data(), frames, v.data());

                for (int n = 0; n < frames; ++n)
                {
                    float rl = left[start + static_cast<std::size_t> (n)], rr = right[start + static_cast<std::size_t> (n)];
                    literal.process (rl, rr, v.data());
                    most = std::max ({ most, std::abs (l[static_cast<std::size_t> (n)] - rl), std::abs (r[static_cast<std::size_t> (n)] - rr) });
                }
                mostReduction = std::max (mostReduction, std::abs (engine.gainReductionDb() - literal.reduction));
            }
        }
    EXPECT_LE (most, 1.0e-6f);
    EXPECT_LE (mostReduction, 1.0e-4f);
    std::printf ("block kernel: largest difference %.3g per sample, %.3g dB in the reduction\n", static_cast<double> (most),
                 static_cast<double> (mostReduction));
}

// Regression tests for the faults of the plain arithmetic that the time engine mends: NaN
// stuck after a huge finite input, product 46's inexact identity, product 48's ring index,
// and the flanger's sweep.
#include "TimeTestSupport.h"
#include "reference/TestSignals.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

using namespace vyktimetest;

namespace
{
bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; }

struct Burst
{
    int frames;
    float left, right;
};
} // namespace

// A finite sample near FLT_MAX overflowed a sum, the infinity was stored in a line or a
// filter memory, and the next interpolated read made NaN that circulated: the product was
// silent, dry signal included, until the next prepare.
TEST (TimeMends, HugeFiniteInputNeverSticksNaN)
{
    const double rate = 48000.0;
    const Burst bursts[] = { { 1, 3.0e38f, -3.0e38f }, { 20, 3.0e38f, 3.0e38f }, { 4, 3.0e38f, 3.0e38f },
                             { 2400, FLT_MAX, -FLT_MAX }, { 480, 1.0e38f, -1.0e38f } };
    for (int id = 31; id <= 48; ++id)
    {
        for (const auto& burst : bursts)
        {
            for (const float mix : { 0.0f, -1.0f })
            {
                // mix -1 stands for the product's default mix.
                auto values = valuesFor (id);
                if (mix >= 0.0f)
                    values[static_cast<std::size_t> (vyksuite::timeCatalog (id).parameterCount - 1)] = mix;

                vyksuite::TimeEngine engine (id), byBlock (id);
                engine.prepare (rate);
                byBlock.prepare (rate);
                const auto delay = static_cast<std::size_t> (engine.latencySamples());
                vykreference::Noise noise (3u);
                std::vector<float> inL, inR;
                const int frames = burst.frames + static_cast<int> (3.0 * rate);
                for (int n = 0; n < frames; ++n)
                {
                    const bool inBurst = n < burst.frames;
                    inL.push_back (inBurst ? burst.left : 0.3f * noise.next());
                    inR.push_back (inBurst ? burst.right : 0.3f * noise.next());
                }

                // The block entry (the processor's path, through the run kernels) overflows
                // and recovers exactly as one frame at a time does.
                std::vector<float> blockL = inL, blockR = inR;
                for (int start = 0; start < frames; start += 512)
                    byBlock.processBlock (blockL.data() + start, blockR.data() + start, std::min (512, frames - start), values.data());

                for (int n = 0; n < frames; ++n)
                {
                    float l = inL[static_cast<std::size_t> (n)], r = inR[static_cast<std::size_t> (n)];
                    engine.process (&l, &r, values.data());
                    ASSERT_TRUE (sameBits (l, blockL[static_cast<std::size_t> (n)]) && sameBits (r, blockR[static_cast<std::size_t> (n)]))
                        << "product " << id << " burst of " << burst.frames << " frame " << n << ": block entry " << blockL[static_cast<std::size_t> (n)]
                        << ", one frame at a time " << l;

                    // The last second: at mix 0 the (delayed) input exactly, otherwise finite.
                    if (n < frames - static_cast<int> (rate))
                        continue;
                    const auto k = static_cast<std::size_t> (n) - delay;
                    if (mix == 0.0f)
                    {
                        ASSERT_TRUE (sameBits (l, inL[k]) && sameBits (r, inR[k]))
                            << "product " << id << " burst of " << burst.frames << " frame " << n << ": " << l << ", " << r;
                    }
                    else
                    {
                        ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << "product " << id << " burst of " << burst.frames << " frame " << n;
                    }
                }
            }
        }
    }
}

// In float the mid/side round trip lost the last bit of a third of all frames and the
// smaller channel of (1, 1e-8).
TEST (TimeMends, StereoWidthAtUnityReturnsTheInputBitForBit)
{
    const auto values = valuesFor (46, { { "width", 1.0f }, { "bassmono", 0.0f }, { "rotation", 0.0f }, { "output", 0.0f }, { "mix", 1.0f } });
    vyksuite::TimeEngine engine (46);
    engine.prepare (44100.0);

    vykreference::Noise noise (21u);
    std::vector<std::pair<float, float>> frames = { { 1.0f, 1.0e-8f }, { 1.0e-8f, 1.0f }, { -1.0f, 1.0e-8f }, { 0.1f, 0.3f }, { 1.0f, -1.0f } };
    for (int n = 0; n < 20000; ++n)
    {
        const float scale = std::pow (10.0f, -3.0f * (0.5f + 0.5f * noise.next()));
        frames.emplace_back (scale * noise.next(), noise.next());
    }
    for (const auto& [x, y] : frames)
    {
        float l = x, r = y;
        engine.process (&l, &r, values.data());
        ASSERT_TRUE (sameBits (l, x)) << x << ", " << y << " gave " << l;
        ASSERT_TRUE (sameBits (r, y)) << x << ", " << y << " gave " << r;
    }
}

// "(P - j) mod 129" is the non-negative residue; C++ % on a negative number would index the
// ring at -127. With no shift the wet signal is the input 64 samples late, through every
// wrap of the ring.
TEST (TimeMends, ShifterRingIndexWrapsToTheNonNegativeResidue)
{
    const auto values = valuesFor (48, { { "shift", 0.0f }, { "fine", 0.0f }, { "ring", 0.0f }, { "output", 0.0f }, { "mix", 1.0f } });
    Stereo input { std::vector<float> (3000), std::vector<float> (3000) };
    vykreference::Noise noise (8u);
    for (std::size_t n = 0; n < input.left.size(); ++n)
    {
        input.left[n] = noise.next();
        input.right[n] = noise.next();
    }
    const auto out = run (48, 48000.0, values, input, input.left.size());
    for (std::size_t n = 64; n < out.left.size(); ++n)
    {
        ASSERT_EQ (out.left[n], input.left[n - 64]) << n;
        ASSERT_EQ (out.right[n], input.right[n - 64]) << n;
    }
}

// With through zero, offset -5 ms and depth 5 ms the tap sweeps 2 to 12 ms behind the input
// (10 ms before to the very instant of the latency-aligned dry signal), not 2 to 22 ms.
TEST (TimeMends, FlangerSweepsItsTapTwoToTwelveMsBehindTheInput)
{
    const double rate = 48000.0;
    const auto values = valuesFor (42, { { "delay", -5.0f }, { "depth", 5.0f }, { "feedback", 0.0f }, { "throughzero", 1.0f },
                                         { "rate", 0.02f }, { "polarity", 1.0f }, { "mix", 1.0f } });
    // At 0.02 Hz the phase reaches a quarter (the longest tap) after 12.5 s and three
    // quarters (the shortest) after 37.5 s; an impulse there shows where the tap lies.
    for (const auto& [when, behindMs] : { std::pair { 12.5, 12.0 }, std::pair { 37.5, 2.0 } })
    {
        const auto start = static_cast<std::size_t> (when * rate) - 1;
        vyksuite::TimeEngine probe (42);
        probe.prepare (rate);
        std::vector<float> out (start + 2000);
        for (std::size_t n = 0; n < out.size(); ++n)
        {
            float l = n == start ? 1.0f : 0.0f, r = 0.0f;
            probe.process (&l, &r, values.data());
            out[n] = l;
        }
        const double centre = centreOf (out, start, out.size()) - static_cast<double> (start);
        EXPECT_NEAR (centre, behindMs * 0.001 * rate, 1.0) << when;
    }
}

// One table over the family's sixteen products and an id it does not know: hostile samples
// (NaN, ±inf, ±FLT_MAX, 1e38), every parameter thrown between its extremes, sample rates from
// 0 and NaN up to 384 kHz. Clean input always gives finite, bounded output; after hostile
// input the product recovers; the block entry never allocates or locks.
#include "ColourTestSupport.h"
#include "realtime/AllocationAndLockCounter.h"
#include "reference/ColourSignals.h"

#include <gtest/gtest.h>

#include <limits>

using vyksuite::ColourEngine;
using namespace colourtest;

namespace
{
constexpr float hostile[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max(),
                              -std::numeric_limits<float>::max(), 1.0e38f, -1.0e38f };

/** Values for a stretch k of the sweep: all minima, all maxima, then each parameter alone at
    an extreme while the others alternate, and now and then NaN and out-of-range values. */
std::array<float, 32> extremes (const vyksuite::ProductDescriptor& d, int k)
{
    std::array<float, 32> v {};
    for (int i = 0; i < d.parameterCount; ++i)
    {
        const auto& p = d.parameters[i];
        const bool high = k == 1 || (k > 1 && ((i + k) % 2 == 0));
        v[static_cast<std::size_t> (i)] = high ? p.maximum : p.minimum;
        if (k % 7 == 5 && i == k % d.parameterCount)
            v[static_cast<std::size_t> (i)] = std::numeric_limits<float>::quiet_NaN();
        if (k % 7 == 6 && i == k % d.parameterCount)
            v[static_cast<std::size_t> (i)] = 1.0e30f;
    }
    return v;
}

struct Counts
{
    long allocations = 0, locks = 0;
};

/** processBlock over a signal in blocks of 256, counting allocations and locks. */
void runBlocks (ColourEngine& engine, std::vector<float>& left, std::vector<float>& right, const float* values, Counts& counts)
{
    for (std::size_t start = 0; start < left.size(); start += 256)
    {
        const int frames = static_cast<int> (std::min<std::size_t> (256, left.size() - start));
        vyktest::armCounting();
        engine.processBlock (left.data() + start, right.data() + start, frames, values);
        const auto c = vyktest::disarmCounting();
        counts.allocations += c.allocations;
        counts.locks += c.locks;
    }
}
} // namespace

TEST (ColourRobustness, EveryProductStaysSoundUnderHostileInputValuesAndRates)
{
    std::vector<int> ids (products.begin(), products.end());
    ids.push_back (99);  // an id the family does not know

    for (const int id : ids)
    {
        const auto descriptor = vyksuite::colourCatalog (id);
        for (const double rate : { 8000.0, 44100.0, 384000.0, 0.0, std::numeric_limits<double>::quiet_NaN() })
        {
            ColourEngine engine (id);
            engine.prepare (rate);
            const double fs = engine.getSampleRate();
            std::vector<float> left, right;
            vykreference::makeColourMaterial (left, right, fs, 0.05 * 12 + 1.0, static_cast<std::uint32_t> (id));
            const auto stretch = static_cast<std::size_t> (0.05 * fs);
            Counts counts;

            // Clean input through every corner of the parameter space: finite and bounded.
            for (int k = 0; k < 12; ++k)
            {
                const auto values = extremes (descriptor, k);
                std::vector<float> l (left.begin() + static_cast<long> (k * stretch), left.begin() + static_cast<long> ((k + 1) * stretch));
                std::vector<float> r (right.begin() + static_cast<long> (k * stretch), right.begin() + static_cast<long> ((k + 1) * stretch));
                runBlocks (engine, l, r, values.data(), counts);
                for (std::size_t n = 0; n < l.size(); ++n)
                {
                    ASSERT_TRUE (std::isfinite (l[n]) && std::isfinite (r[n])) << id << " at " << rate << " stretch " << k << " frame " << n;
                    ASSERT_LT (std::max (std::abs (l[n]), std::abs (r[n])), 200.0f) << id << " at " << rate << " stretch " << k;
                }
            }

            // Hostile samples scattered through music, with the values still at extremes.
            vykreference::Noise noise (static_cast<std::uint32_t> (id * 31));
            std::vector<float> l = left, r = right;
            for (std::size_t n = 0; n < stretch * 4; n += 1 + static_cast<std::size_t> (100.0f * (0.5f + 0.5f * noise.next())))
            {
                l[n] = hostile[n % 7];
                r[n] = hostile[(n / 3) % 7];
            }
            l.resize (stretch * 4);
            r.resize (stretch * 4);
            const auto wild = extremes (descriptor, 1);
            runBlocks (engine, l, r, wild.data(), counts);

            // Then clean music at the defaults: after half a second the product is itself again.
            const auto defaults = defaultsOf (id);
            std::vector<float> cleanL (left.end() - static_cast<long> (fs), left.end());
            std::vector<float> cleanR (right.end() - static_cast<long> (fs), right.end());
            const auto input = cleanL;
            runBlocks (engine, cleanL, cleanR, defaults.data(), counts);
            const auto half = cleanL.size() / 2;
            for (std::size_t n = half; n < cleanL.size(); ++n)
            {
                ASSERT_TRUE (std::isfinite (cleanL[n]) && std::isfinite (cleanR[n])) << id << " at " << rate << " frame " << n;
                ASSERT_LT (std::max (std::abs (cleanL[n]), std::abs (cleanR[n])), 50.0f) << id << " at " << rate << " frame " << n;
            }
            if (rms (input, half, input.size()) > 1.0e-3)
            {
                EXPECT_GT (rms (cleanL, half, cleanL.size()), 1.0e-4) << id << " at " << rate << ": silent after recovery";
            }

            EXPECT_EQ (counts.allocations, 0) << id << " at " << rate;
            EXPECT_EQ (counts.locks, 0) << id << " at " << rate;
        }
    }
}

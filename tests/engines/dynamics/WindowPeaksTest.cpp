// The limiter's window maxima against a plain search of the ring, written in the limiter's
// order: rings of many lengths (a block, a frame more or less, the limiter's at 8, 48 and
// 384 kHz), windows of every length, held for a while or changed on every frame, loud and
// quiet stretches, repeated peaks and silence.
#include "engines/dynamics/WindowPeaks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
float plainMaximum (const std::vector<float>& ring, std::size_t first, std::size_t count)
{
    float m = 0.0f;
    for (std::size_t k = 0; k < count; ++k)
        m = std::max (m, ring[(first + k) % ring.size()]);
    return m;
}
} // namespace

TEST (WindowPeaks, EveryWindowGivesTheLargestPeakInIt)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<float> level (0.0f, 1.0f);
    for (const std::size_t size : { 1u, 2u, 16u, 17u, 31u, 33u, 34u, 48u, 81u, 100u, 481u, 3841u })
    {
        vyksuite::WindowPeaks peaks;
        peaks.prepare (size);
        std::vector<float> ring (size, 0.0f);

        // Every window length in turn, each held for a few ring turns, then lengths that
        // change on every frame or now and then.
        std::vector<std::size_t> counts;
        const std::size_t step = size > 100 ? size / 37 : 1;
        for (std::size_t count = 1; count <= size; count += step)
            counts.insert (counts.end(), 2 * size + 20, count);
        counts.insert (counts.end(), 2 * size + 20, size);
        for (std::size_t n = 0; n < 20 * size + 200; ++n)
            counts.push_back (n % 50 < 25 ? 1 + random() % size : (n % 7 == 0 ? 1 + random() % size : counts.back()));

        for (std::size_t n = 0; n < counts.size(); ++n)
        {
            const std::size_t w = n % size;
            const float peak = (n / 29) % 5 == 0 ? 0.0f : ((n / 3) % 4 == 0 ? 0.5f : level (random) * level (random));
            ring[w] = peak;
            const float found = peaks.writeAndFind (w, peak, counts[n]);
            ASSERT_EQ (found, plainMaximum (ring, (w + 1) % size, counts[n])) << "ring " << size << ", frame " << n << ", window " << counts[n];
        }
    }
}

TEST (WindowPeaks, WritesOutOfTurnStillFindTheLargestPeak)
{
    // The limiter writes in turn from a fresh prepare; a write elsewhere (a caller that
    // skipped frames) starts the kept maxima afresh instead of reading stale ones.
    std::mt19937 random (11);
    std::uniform_real_distribution<float> level (0.0f, 1.0f);
    const std::size_t size = 481;
    vyksuite::WindowPeaks peaks;
    peaks.prepare (size);
    std::vector<float> ring (size, 0.0f);
    std::size_t w = 0;
    for (int n = 0; n < 20000; ++n)
    {
        w = n % 997 == 0 ? random() % size : (w + 1) % size;
        const float peak = level (random);
        ring[w] = peak;
        const std::size_t count = n % 3000 < 1500 ? 300 : 1 + random() % size;
        ASSERT_EQ (peaks.writeAndFind (w, peak, count), plainMaximum (ring, (w + 1) % size, count)) << n;
    }
}

TEST (WindowPeaks, RunsGiveTheLargestPeakOfEachWindow)
{
    // The limiter's block entry writes stretches of peaks at once, with the window held over
    // each: every run length, short and long windows, a window that changes between runs.
    std::mt19937 random (5);
    std::uniform_real_distribution<float> level (0.0f, 1.0f);
    for (const std::size_t size : { 17u, 81u, 481u })
    {
        vyksuite::WindowPeaks peaks;
        peaks.prepare (size);
        std::vector<float> ring (size, 0.0f);
        std::size_t w = 0;
        for (int run = 0; run < 3000; ++run)
        {
            const std::size_t length = 1 + random() % 130;
            const std::size_t count = run % 40 < 30 ? size / 2 + 1 : 1 + random() % size;
            std::vector<float> values (length), expected (length);
            for (std::size_t n = 0; n < length; ++n)
            {
                values[n] = run % 9 == 0 ? 0.0f : level (random) * level (random);
                const std::size_t place = (w + n) % size;
                ring[place] = values[n];
                expected[n] = plainMaximum (ring, (place + 1) % size, count);
            }
            peaks.writeAndFindRun (w, values.data(), length, count);
            ASSERT_EQ (values, expected) << "ring " << size << ", run " << run;
            w = (w + length) % size;
        }
    }
}

#pragma once

// The pitch tracker and the note-to-scale search of the pitch products, written literally:
// plain sums over the analysis buffer for every lag, the scale candidates tried one by one.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace vykreference::colour
{
/** PitchTracker: a 1024-sample buffer of the mono input decimated to about 8 kHz, analysed
    every 128 decimated samples. */
struct LiteralPitchTracker
{
    std::array<float, 1024> buffer {};
    int writePosition = 0;
    int decimationCounter = 0;
    int decimationFactor = 6;
    int hopCounter = 0;
    double sampleRate = 48000.0;
    float f = 0.0f;

    void prepare (double fs)
    {
        sampleRate = fs;
        decimationFactor = std::max (1, static_cast<int> (fs / 8000.0));
        buffer.fill (0.0f);
        writePosition = 0;
        decimationCounter = 0;
        hopCounter = 0;
        f = 0.0f;
    }

    /** Step 1 of the frame. */
    void input (float xL, float xR)
    {
        decimationCounter += 1;
        if (decimationCounter >= decimationFactor)
        {
            decimationCounter = 0;
            buffer[static_cast<std::size_t> (writePosition % 1024)] = (xL + xR) * 0.5f;
            writePosition = (writePosition + 1) % 1024;
            hopCounter += 1;
            if (hopCounter > 127)
            {
                hopCounter = 0;
                analyse();
            }
        }
    }

    /** x_k with k = 0 the newest sample, k = 1 the one before... */
    double x (int k) const { return static_cast<double> (buffer[static_cast<std::size_t> (((writePosition - 1 - k) % 1024 + 1024) % 1024)]); }

    /** The vertex of the parabola through three correlations, as an offset from the middle. */
    static double parabola (double before, double at, double after)
    {
        const double denominator = before - 2.0 * at + after;
        if (! (denominator < 0.0))
            return 0.0;
        double d = 0.5 * (before - after) / denominator;
        if (d > 0.5)
            d = 0.5;
        if (d < -0.5)
            d = -0.5;
        return d;
    }

    void analyse()
    {
        const double r = sampleRate / static_cast<double> (decimationFactor);
        double energy = 0.0;
        for (int k = 0; k < 512; ++k)
            energy += x (k) * x (k);
        if (energy < 1.0e-4)
        {
            f = 0.0f;
            return;
        }
        const int lowest = std::max (2, static_cast<int> (r / 1000.0));
        const int highest = std::min (400, static_cast<int> (r / 65.0));
        if (lowest > highest)
        {
            f = 0.0f;
            return;
        }

        std::array<float, 402> c {};
        float best = 0.0f;
        int bestLag = 0;
        for (int l = lowest; l <= highest; ++l)
        {
            double cross = 0.0, own = 0.0, lagged = 0.0;
            for (int k = 0; k < 512; ++k)
            {
                cross += x (k) * x (k + l);
                own += x (k) * x (k);
                lagged += x (k + l) * x (k + l);
            }
            const double product = own * lagged;
            c[static_cast<std::size_t> (l)] = static_cast<float> (product > 1.0e-20 ? cross / std::sqrt (product) : cross / 1.0e-10);
            const float current = c[static_cast<std::size_t> (l)];
            if (current > best)
            {
                best = current;
                bestLag = l;
            }
            if (l >= lowest + 2)
            {
                const float previous = c[static_cast<std::size_t> (l - 1)];
                if (previous > c[static_cast<std::size_t> (l - 2)] && previous > 0.88f && current < previous)
                {
                    const double d = parabola (c[static_cast<std::size_t> (l - 2)], previous, current);
                    f = static_cast<float> (r / (static_cast<double> (l - 1) + d));
                    return;
                }
            }
        }
        if (best > 0.7f && bestLag > 0)
        {
            double d = 0.0;
            if (bestLag > lowest && bestLag < highest)
                d = parabola (c[static_cast<std::size_t> (bestLag - 1)], best, c[static_cast<std::size_t> (bestLag + 1)]);
            f = static_cast<float> (r / (static_cast<double> (bestLag) + d));
        }
        else
        {
            f = 0.0f;
        }
    }
};

/** The target note of step 4: chromatic rounds; otherwise the nearest note of the scale
    among k + j, j from roundf(n) − k − 7 to roundf(n) − k + 7, the first on a tie. */
inline float quantiseToScale (float n, float key, float scale)
{
    const float k = std::round (key);
    const float s = std::round (scale);
    if (s == 0.0f)
        return std::round (n);
    static constexpr int major[] = { 0, 2, 4, 5, 7, 9, 11 };
    static constexpr int minor[] = { 0, 2, 3, 5, 7, 8, 10 };
    const int* table = s == 1.0f ? major : minor;
    float target = std::round (n);
    float distance = 1000.0f;
    const int first = static_cast<int> (std::round (n) - k) - 7;
    for (int j = first; j <= first + 14; ++j)
    {
        const int pitchClass = ((j % 12) + 12) % 12;
        bool inScale = false;
        for (int i = 0; i < 7; ++i)
            inScale = inScale || table[i] == pitchClass;
        const float candidate = k + static_cast<float> (j);
        if (inScale && std::abs (candidate - n) < distance)
        {
            distance = std::abs (candidate - n);
            target = candidate;
        }
    }
    return target;
}
} // namespace vykreference::colour

/*
 * Decimates the mono input into a ring of 1024 samples by keeping every decimationFactor-th frame,
 * and each hop analyse looks for the period by normalised autocorrelation. It copies the newest
 * samples reversed into recent and scores each lag of the range into correlations. It takes the
 * first clear peak, or else the highest one, refined by a parabola.
 */
#include "PitchTracker.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VYK_COLOUR_SSE2 1
#endif

namespace vyksuite::colour
{
void PitchTracker::prepare (double sampleRate) noexcept
{
    // At 48 kHz the factor is 6 and the rate 8000; at 44.1 kHz the factor is 5 and the rate 8820.
    decimationFactor = std::max (1, static_cast<int> (sampleRate / 8000.0));
    rate = sampleRate / static_cast<double> (decimationFactor);
    buffer.fill (0.0f);
    writePosition = 0;
    decimationCounter = 0;
    hopCounter = 0;
    detected = 0.0f;
}

double PitchTracker::parabolicOffset (double before, double at, double after) noexcept
{
    const double bend = before - 2.0 * at + after;
    // The negated test makes a NaN bend give 0 too. Example: 0.8, 1.0, 0.9 bend by −0.3 and give
    // 0.5·(−0.1)/(−0.3) ≈ 0.17, towards the higher neighbour.
    if (! (bend < 0.0))
        return 0.0;
    return std::clamp (0.5 * (before - after) / bend, -0.5, 0.5);
}

namespace
{
/** Σ a[m]·b[m] and Σ b[m]² over n values (a multiple of 4), in four partial sums each so the
    additions do not wait for one another; two lanes at a time where SSE2 is there. */
inline void correlate (const double* a, const double* b, int n, double& cross, double& energy) noexcept
{
#if VYK_COLOUR_SSE2
    __m128d c0 = _mm_setzero_pd(), c1 = _mm_setzero_pd(), e0 = _mm_setzero_pd(), e1 = _mm_setzero_pd();
    for (int m = 0; m < n; m += 4)
    {
        const __m128d a0 = _mm_loadu_pd (a + m), a1 = _mm_loadu_pd (a + m + 2);
        const __m128d b0 = _mm_loadu_pd (b + m), b1 = _mm_loadu_pd (b + m + 2);
        c0 = _mm_add_pd (c0, _mm_mul_pd (a0, b0));
        c1 = _mm_add_pd (c1, _mm_mul_pd (a1, b1));
        e0 = _mm_add_pd (e0, _mm_mul_pd (b0, b0));
        e1 = _mm_add_pd (e1, _mm_mul_pd (b1, b1));
    }
    double c[4], e[4];
    _mm_storeu_pd (c, c0);
    _mm_storeu_pd (c + 2, c1);
    _mm_storeu_pd (e, e0);
    _mm_storeu_pd (e + 2, e1);
#else
    double c[4] = {}, e[4] = {};
    for (int m = 0; m < n; m += 4)
    {
        for (int j = 0; j < 4; ++j)
        {
            c[j] += a[m + j] * b[m + j];
            e[j] += b[m + j] * b[m + j];
        }
    }
#endif
    cross = (c[0] + c[2]) + (c[1] + c[3]);
    energy = (e[0] + e[2]) + (e[1] + e[3]);
}
} // namespace

void PitchTracker::analyse() noexcept
{
    // At rate 8000 the lags run from 8 to 123, periods of 1 kHz down to about 65 Hz; the maxLag
    // bound keeps highest inside the scratch arrays.
    const int lowest = std::max (2, static_cast<int> (rate / 1000.0));
    const int highest = std::min (maxLag, static_cast<int> (rate / 65.0));

    // The newest samples, newest first, so each lag reads a contiguous run.
    const int span = windowSize + std::max (highest, 0);
    // span is at most windowSize + maxLag, the size of recent, and below bufferSize. The mask
    // wraps negative positions because bufferSize is a power of two.
    for (int m = 0; m < span; ++m)
        recent[static_cast<std::size_t> (m)] = static_cast<double> (buffer[static_cast<std::size_t> ((writePosition - 1 - m) & (bufferSize - 1))]);

    double energy = 0.0, unused = 0.0;
    // Only the energy of the newest window is wanted here; the cross sum is discarded.
    correlate (recent.data(), recent.data(), windowSize, unused, energy);
    if (energy < 1.0e-4 || lowest > highest)
    {
        detected = 0.0f;
        return;
    }

    float best = 0.0f;
    int bestLag = 0;
    for (int lag = lowest; lag <= highest; ++lag)
    {
        double cross = 0.0, lagged = 0.0;
        correlate (recent.data(), recent.data() + lag, windowSize, cross, lagged);
        const double norm = energy * lagged;
        // The cross sum over the geometric mean of both windows' energies; a near-zero product
        // divides by 1e-10 instead.
        const auto c = static_cast<float> (cross / (norm > 1.0e-20 ? std::sqrt (norm) : 1.0e-10));
        correlations[static_cast<std::size_t> (lag)] = c;
        if (c > best)
        {
            best = c;
            bestLag = lag;
        }

        // The first clear peak wins over a higher one at a multiple of the period.
        if (lag >= lowest + 2)
        {
            const float previous = correlations[static_cast<std::size_t> (lag - 1)];
            const float beforePrevious = correlations[static_cast<std::size_t> (lag - 2)];
            // Example: 0.85, 0.93 and 0.90 at lags 40 to 42 stop the search at lag 41 with an
            // offset of about 0.23, about 194 Hz at rate 8000.
            if (previous > beforePrevious && previous > 0.88f && c < previous)
            {
                const double offset = parabolicOffset (beforePrevious, previous, c);
                detected = static_cast<float> (rate / (static_cast<double> (lag - 1) + offset));
                return;
            }
        }
    }

    // Without a clear early peak, the highest correlation counts only above 0.7; otherwise there
    // is no pitch.
    if (best > 0.7f && bestLag > 0)
    {
        // Both neighbours exist only inside the range.
        double offset = 0.0;
        if (bestLag > lowest && bestLag < highest)
            offset = parabolicOffset (correlations[static_cast<std::size_t> (bestLag - 1)], best,
                                      correlations[static_cast<std::size_t> (bestLag + 1)]);
        detected = static_cast<float> (rate / (static_cast<double> (bestLag) + offset));
    }
    else
    {
        detected = 0.0f;
    }
}
} // namespace vyksuite::colour

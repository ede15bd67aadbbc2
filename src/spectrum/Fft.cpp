/*
 * Builds the tables for one power-of-two size once, then reuses them on every call. The
 * constructor lists the index pairs that the bit reversal exchanges and the twiddles of every
 * stage. forward applies those exchanges, then log2 n butterfly stages, in place.
 */
#include "Fft.h"

#include <cmath>
#include <utility>

namespace vykspectrum
{
Fft::Fft (int size) : n (size)
{
    int bits = 0;
    // For a power of two, bits ends as log2 n: 11 for n = 2048.
    while ((1 << bits) < n)
        ++bits;
    for (int i = 0; i < n; ++i)
    {
        int j = 0;
        for (int b = 0; b < bits; ++b)
            j |= ((i >> b) & 1) << (bits - 1 - b);
        // Keeping only i < j stores each exchange once, since a second swap would undo it; an
        // index equal to its own reversal stays put.
        if (i < j)
        {
            swaps.push_back (i);
            swaps.push_back (j);
        }
    }

    // Twiddles are computed in double and rounded once, so that no stage inherits the
    // rounding of a recurrence.
    twiddleRe.resize (static_cast<std::size_t> (n > 1 ? n - 1 : 1));
    twiddleIm.resize (twiddleRe.size());
    constexpr double pi = 3.141592653589793;
    // Stages of half-size 1, 2, 4 .. n/2 need 1 + 2 + .. + n/2 = n - 1 entries, so stage h starts
    // at h - 1; for n = 2048 that is 2047 entries.
    for (int half = 1; half < n; half *= 2)
    {
        for (int k = 0; k < half; ++k)
        {
            const double angle = -pi * static_cast<double> (k) / static_cast<double> (half);
            twiddleRe[static_cast<std::size_t> (half - 1 + k)] = static_cast<float> (std::cos (angle));
            twiddleIm[static_cast<std::size_t> (half - 1 + k)] = static_cast<float> (std::sin (angle));
        }
    }
}

void Fft::forward (float* re, float* im) const noexcept
{
    for (std::size_t s = 0; s < swaps.size(); s += 2)
    {
        const auto i = static_cast<std::size_t> (swaps[s]);
        const auto j = static_cast<std::size_t> (swaps[s + 1]);
        std::swap (re[i], re[j]);
        std::swap (im[i], im[j]);
    }

    for (int half = 1; half < n; half *= 2)
    {
        const float* wr = twiddleRe.data() + (half - 1);
        const float* wi = twiddleIm.data() + (half - 1);
        for (int start = 0; start < n; start += 2 * half)
        {
            float* ar = re + start;
            float* ai = im + start;
            float* br = ar + half;
            float* bi = ai + half;
            // The upper element times its twiddle gives t, and the pair becomes (a + t, a - t);
            // the stage of half-size h merges transforms of length h into length 2h.
            for (int k = 0; k < half; ++k)
            {
                const float tr = br[k] * wr[k] - bi[k] * wi[k];
                const float ti = br[k] * wi[k] + bi[k] * wr[k];
                br[k] = ar[k] - tr;
                bi[k] = ai[k] - ti;
                ar[k] += tr;
                ai[k] += ti;
            }
        }
    }
}
} // namespace vykspectrum

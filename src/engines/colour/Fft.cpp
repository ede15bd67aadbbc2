/*
 * Builds the bit-reversal swap list and the per-stage twiddle tables once for a size, which must
 * be a power of two. forward reorders both arrays by those swaps, then runs radix-2 butterflies
 * stage by stage. inverse reuses forward by conjugating before and after. Neither transform
 * scales, so forward followed by inverse multiplies the data by n.
 */
#include "Fft.h"

#include "OnePole.h"

#include <cmath>
#include <utility>

namespace vyksuite::colour
{
Fft::Fft (int size) : n (size)
{
    // bits is log2 n; n = 8 gives 3.
    int bits = 0;
    while ((1 << bits) < n)
        ++bits;
    for (int i = 0; i < n; ++i)
    {
        int j = 0;
        for (int b = 0; b < bits; ++b)
            j |= ((i >> b) & 1) << (bits - 1 - b);
        // Keeping only i < j stores each pair once; a second copy would swap it back. For n = 8
        // the pairs are (1, 4) and (3, 6).
        if (i < j)
        {
            swaps.push_back (i);
            swaps.push_back (j);
        }
    }

    // Stages with half = 1, 2, 4, … take n − 1 entries in all. A size of 1 still gets one entry.
    twiddleRe.resize (static_cast<std::size_t> (n > 1 ? n - 1 : 1));
    twiddleIm.resize (twiddleRe.size());
    for (int half = 1; half < n; half *= 2)
    {
        for (int k = 0; k < half; ++k)
        {
            // −πk/half is −2πk/(2·half), the twiddle of a stage whose butterflies span 2·half.
            const double angle = -pi * static_cast<double> (k) / static_cast<double> (half);
            twiddleRe[static_cast<std::size_t> (half - 1 + k)] = std::cos (angle);
            twiddleIm[static_cast<std::size_t> (half - 1 + k)] = std::sin (angle);
        }
    }
}

void Fft::forward (double* re, double* im) const noexcept
{
    for (std::size_t s = 0; s < swaps.size(); s += 2)
    {
        const auto i = static_cast<std::size_t> (swaps[s]);
        const auto j = static_cast<std::size_t> (swaps[s + 1]);
        std::swap (re[i], re[j]);
        std::swap (im[i], im[j]);
    }

    // The first stage has the twiddle 1.
    for (int a = 0; a < n; a += 2)
    {
        const double tr = re[a + 1], ti = im[a + 1];
        re[a + 1] = re[a] - tr;
        im[a + 1] = im[a] - ti;
        re[a] += tr;
        im[a] += ti;
    }

    // Starts at half = 2 because the loop above has done the first stage.
    for (int half = 2; half < n; half *= 2)
    {
        const double* wr = twiddleRe.data() + (half - 1);
        const double* wi = twiddleIm.data() + (half - 1);
        for (int start = 0; start < n; start += 2 * half)
        {
            double* ar = re + start;
            double* ai = im + start;
            double* br = ar + half;
            double* bi = ai + half;
            for (int k = 0; k < half; ++k)
            {
                // t = b·w as a complex product, then the butterfly gives a − t and a + t.
                const double tr = br[k] * wr[k] - bi[k] * wi[k];
                const double ti = br[k] * wi[k] + bi[k] * wr[k];
                br[k] = ar[k] - tr;
                bi[k] = ai[k] - ti;
                ar[k] += tr;
                ai[k] += ti;
            }
        }
    }
}

void Fft::inverse (double* re, double* im) const noexcept
{
    // The inverse is the conjugate of the forward transform of the conjugate.
    for (int k = 0; k < n; ++k)
        im[k] = -im[k];
    forward (re, im);
    for (int k = 0; k < n; ++k)
        im[k] = -im[k];
}
} // namespace vyksuite::colour

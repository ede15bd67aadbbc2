#pragma once

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace vyksuite
{
/** An in-place complex FFT of a fixed power-of-two size on separate real and imaginary
    arrays: the bit-reversal permutation, then radix-2 butterflies (decimation in time) with
    each stage's twiddles stored contiguously, so the butterflies of a stage run over
    consecutive memory. Unscaled: a full-scale sine of n samples peaks at n / 2. The cabinet's
    convolution runs it in double, the spectrum analyser in float. */
template <typename Sample>
class Fft
{
public:
    /** size must be a power of two of at least 2; the tables are built here, never later. */
    explicit Fft (int size) : n (size)
    {
        int bits = 0;
        while ((1 << bits) < n)
            ++bits;
        for (int i = 0; i < n; ++i)
        {
            int j = 0;
            for (int b = 0; b < bits; ++b)
                j |= ((i >> b) & 1) << (bits - 1 - b);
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
        for (int half = 1; half < n; half *= 2)
        {
            for (int k = 0; k < half; ++k)
            {
                const double angle = -pi * static_cast<double> (k) / static_cast<double> (half);
                twiddleRe[static_cast<std::size_t> (half - 1 + k)] = static_cast<Sample> (std::cos (angle));
                twiddleIm[static_cast<std::size_t> (half - 1 + k)] = static_cast<Sample> (std::sin (angle));
            }
        }
    }

    int size() const noexcept { return n; }

    /** X[k] = sum over j of x[j] e^(-2 pi i j k / n), in place. */
    void forward (Sample* re, Sample* im) const noexcept
    {
        for (std::size_t s = 0; s < swaps.size(); s += 2)
        {
            const auto i = static_cast<std::size_t> (swaps[s]);
            const auto j = static_cast<std::size_t> (swaps[s + 1]);
            std::swap (re[i], re[j]);
            std::swap (im[i], im[j]);
        }

        // The first stage has the twiddle 1.
        for (int a = 0; a + 1 < n; a += 2)
        {
            const Sample tr = re[a + 1], ti = im[a + 1];
            re[a + 1] = re[a] - tr;
            im[a + 1] = im[a] - ti;
            re[a] += tr;
            im[a] += ti;
        }

        for (int half = 2; half < n; half *= 2)
        {
            const Sample* wr = twiddleRe.data() + (half - 1);
            const Sample* wi = twiddleIm.data() + (half - 1);
            for (int start = 0; start < n; start += 2 * half)
            {
                Sample* ar = re + start;
                Sample* ai = im + start;
                Sample* br = ar + half;
                Sample* bi = ai + half;
                for (int k = 0; k < half; ++k)
                {
                    const Sample tr = br[k] * wr[k] - bi[k] * wi[k];
                    const Sample ti = br[k] * wi[k] + bi[k] * wr[k];
                    br[k] = ar[k] - tr;
                    bi[k] = ai[k] - ti;
                    ar[k] += tr;
                    ai[k] += ti;
                }
            }
        }
    }

    /** x[j] = sum over k of X[k] e^(+2 pi i j k / n), without the 1 / n: the conjugate of
        the forward transform of the conjugate. */
    void inverse (Sample* re, Sample* im) const noexcept
    {
        for (int k = 0; k < n; ++k)
            im[k] = -im[k];
        forward (re, im);
        for (int k = 0; k < n; ++k)
            im[k] = -im[k];
    }

private:
    int n;
    std::vector<int> swaps;                    ///< pairs (i, j), i < j, exchanged by the bit reversal
    std::vector<Sample> twiddleRe, twiddleIm;  ///< the stage of half-size h at offset h - 1
};
} // namespace vyksuite

#pragma once

#include <vector>

namespace vykspectrum
{
/** An in-place complex FFT of a fixed power-of-two size in single precision, on separate
    real and imaginary arrays: the bit-reversal permutation, then radix-2 butterflies with
    each stage's twiddles stored contiguously. The analyser's transform; unscaled, so a
    full-scale sine of n samples peaks at n / 2 before windowing. */
class Fft
{
public:
    /** size must be a power of two of at least 2; the tables are built here, never later. */
    explicit Fft (int size);

    int size() const noexcept { return n; }

    /** X[k] = sum over j of x[j] e^(-2 pi i j k / n), in place. */
    void forward (float* re, float* im) const noexcept;

private:
    int n;
    std::vector<int> swaps;                  ///< pairs (i, j), i < j, exchanged by the bit reversal
    std::vector<float> twiddleRe, twiddleIm;  ///< the stage of half-size h at offset h - 1
};
} // namespace vykspectrum

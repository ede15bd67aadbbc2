#pragma once

#include <vector>

namespace vyksuite::colour
{
/** An in-place complex FFT of a fixed power-of-two size in double precision, on separate
    real and imaginary arrays. Radix 2, decimation in time, with each stage's twiddles stored
    contiguously so the butterflies of a stage run over consecutive memory. */
class Fft
{
public:
    explicit Fft (int size);

    int size() const noexcept { return n; }

    /** X[k] = Σ x[j]·e^(−2πi·jk/n). */
    void forward (double* re, double* im) const noexcept;

    /** x[j] = Σ X[k]·e^(+2πi·jk/n), without the 1/n. */
    void inverse (double* re, double* im) const noexcept;

private:
    int n;
    std::vector<int> swaps;            ///< pairs (i, j), i < j, exchanged by the bit reversal
    std::vector<double> twiddleRe, twiddleIm;  ///< stage with half-size h at offset h − 1
};
} // namespace vyksuite::colour

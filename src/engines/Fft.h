#pragma once

#include <vector>

namespace vyksuite
{
/** An in-place complex FFT of a fixed power-of-two size on separate real and imaginary
    arrays: radix-4 stages in the self-sorting (Stockham) order, which needs no bit-reversal
    permutation, and one radix-2 stage at the end when the size is not a power of four. Each
    stage runs over consecutive memory, several butterflies side by side (four doubles at
    once where the processor has AVX2). Unscaled: a full-scale sine of n samples peaks at
    n / 2. The cabinet's convolution runs it in double, the spectrum analyser in float.

    The stages alternate between the caller's arrays and a scratch pair owned by the object,
    so one object serves one thread at a time. Nothing allocates after construction. */
template <typename Sample>
class Fft
{
public:
    /** size must be a power of two of at least 2; the tables are built here, never later. */
    explicit Fft (int size);

    int size() const noexcept { return n; }

    /** X[k] = sum over j of x[j] e^(-2 pi i j k / n), in place. */
    void forward (Sample* re, Sample* im) const noexcept;

    /** x[j] = sum over k of X[k] e^(+2 pi i j k / n), without the 1 / n: the forward
        transform with the real and imaginary parts exchanged on the way in and out. */
    void inverse (Sample* re, Sample* im) const noexcept;

    /** The same transforms from one pair of arrays into another (the input is kept); the
        two pairs must not overlap. */
    void forward (const Sample* inRe, const Sample* inIm, Sample* outRe, Sample* outIm) const noexcept;
    void inverse (const Sample* inRe, const Sample* inIm, Sample* outRe, Sample* outIm) const noexcept;

private:
    void transform (const Sample* inRe, const Sample* inIm, Sample* outRe, Sample* outIm) const noexcept;

    int n;
    /** Per radix-4 stage of length L (n, n/4, ... down to 4): W^p, W^2p and W^3p for
        p = 0 .. L/4 - 1, W = e^(-2 pi i / L), each computed in double and rounded once. */
    std::vector<Sample> twiddleRe, twiddleIm;
    mutable std::vector<Sample> scratchRe, scratchIm;
};

extern template class Fft<float>;
extern template class Fft<double>;
} // namespace vyksuite

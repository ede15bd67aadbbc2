#include "Fft.h"

#include "WideVectors.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

// The 32-byte vectors below only ever live inside the wide form, where everything is inlined:
// no value of theirs crosses a call, so the baseline's calling convention does not matter.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace vyksuite
{
namespace
{
template <typename Sample, int lanes>
struct Vectors;

template <>
struct Vectors<double, 4>
{
    typedef double Vec __attribute__ ((vector_size (32)));
};

template <>
struct Vectors<double, 2>
{
    typedef double Vec __attribute__ ((vector_size (16)));
};

template <>
struct Vectors<float, 4>
{
    typedef float Vec __attribute__ ((vector_size (16)));
};

template <typename V>
struct Outputs
{
    V y0r, y0i, y1r, y1i, y2r, y2i, y3r, y3i;
};

/** One radix-4 butterfly of the forward transform (or several side by side, when V is a
    vector): the four outputs, the last three turned by their twiddles (unless these are all
    1, which the first butterfly of every stage's block has). */
template <bool unitTwiddles = false, typename V, typename W>
VYK_ALWAYS_INLINE Outputs<V> butterfly (V ar, V ai, V br, V bi, V cr, V ci, V dr, V di,
                                        W w1r, W w1i, W w2r, W w2i, W w3r, W w3i) noexcept
{
    const V apcR = ar + cr, apcI = ai + ci, amcR = ar - cr, amcI = ai - ci;
    const V bpdR = br + dr, bpdI = bi + di;
    const V jbmdR = di - bi, jbmdI = br - dr;  // i (b - d)
    const V e1r = amcR - jbmdR, e1i = amcI - jbmdI;
    const V e2r = apcR - bpdR, e2i = apcI - bpdI;
    const V e3r = amcR + jbmdR, e3i = amcI + jbmdI;
    if constexpr (unitTwiddles)
        return { apcR + bpdR, apcI + bpdI, e1r, e1i, e2r, e2i, e3r, e3i };
    return { apcR + bpdR, apcI + bpdI,
             w1r * e1r - w1i * e1i, w1r * e1i + w1i * e1r,
             w2r * e2r - w2i * e2i, w2r * e2i + w2i * e2r,
             w3r * e3r - w3i * e3i, w3r * e3i + w3i * e3r };
}

template <typename Sample, int lanes>
struct Stages
{
    using Vec = typename Vectors<Sample, lanes>::Vec;

    static VYK_ALWAYS_INLINE Vec load (const Sample* p) noexcept
    {
        Vec v;
        std::memcpy (&v, p, sizeof v);
        return v;
    }

    static VYK_ALWAYS_INLINE void store (Sample* p, Vec v) noexcept { std::memcpy (p, &v, sizeof v); }

    /** y_k holds output k of consecutive butterflies; memory takes outputs 0 to 3 of the
        first butterfly, then those of the next. */
    static VYK_ALWAYS_INLINE void storeInterleaved (Sample* out, Vec y0, Vec y1, Vec y2, Vec y3) noexcept
    {
        if constexpr (lanes == 2)
        {
            store (out, __builtin_shufflevector (y0, y1, 0, 2));
            store (out + 2, __builtin_shufflevector (y2, y3, 0, 2));
            store (out + 4, __builtin_shufflevector (y0, y1, 1, 3));
            store (out + 6, __builtin_shufflevector (y2, y3, 1, 3));
        }
        else
        {
            static_assert (lanes == 4);
            const Vec t0 = __builtin_shufflevector (y0, y2, 0, 4, 1, 5);
            const Vec t1 = __builtin_shufflevector (y0, y2, 2, 6, 3, 7);
            const Vec t2 = __builtin_shufflevector (y1, y3, 0, 4, 1, 5);
            const Vec t3 = __builtin_shufflevector (y1, y3, 2, 6, 3, 7);
            store (out, __builtin_shufflevector (t0, t2, 0, 4, 1, 5));
            store (out + 4, __builtin_shufflevector (t0, t2, 2, 6, 3, 7));
            store (out + 8, __builtin_shufflevector (t1, t3, 0, 4, 1, 5));
            store (out + 12, __builtin_shufflevector (t1, t3, 2, 6, 3, 7));
        }
    }

    /** One radix-4 stage of a sub-transform length L with stride s: inputs x[q + s (p + j L/4)],
        outputs y[q + s (4 p + k)], for p below L/4 and q below s. */
    static VYK_ALWAYS_INLINE void radix4 (int length, int s, const Sample* __restrict xr, const Sample* __restrict xi,
                                          Sample* __restrict yr, Sample* __restrict yi, const Sample* __restrict wr,
                                          const Sample* __restrict wi) noexcept
    {
        const int quarter = length / 4;
        if (s == 1 && quarter % lanes == 0)
        {
            // The first stage: side by side over p, the outputs interleaved on the way out.
            for (int p = 0; p < quarter; p += lanes)
            {
                const auto b = butterfly (load (xr + p), load (xi + p), load (xr + p + quarter), load (xi + p + quarter),
                                          load (xr + p + 2 * quarter), load (xi + p + 2 * quarter), load (xr + p + 3 * quarter),
                                          load (xi + p + 3 * quarter), load (wr + p), load (wi + p), load (wr + p + quarter),
                                          load (wi + p + quarter), load (wr + p + 2 * quarter), load (wi + p + 2 * quarter));
                storeInterleaved (yr + 4 * p, b.y0r, b.y1r, b.y2r, b.y3r);
                storeInterleaved (yi + 4 * p, b.y0i, b.y1i, b.y2i, b.y3i);
            }
            return;
        }

        column<true> (0, quarter, s, xr, xi, yr, yi, wr, wi);
        for (int p = 1; p < quarter; ++p)
            column<false> (p, quarter, s, xr, xi, yr, yi, wr, wi);
    }

    /** The butterflies of one p of a stage, side by side over q. */
    template <bool unitTwiddles>
    static VYK_ALWAYS_INLINE void column (int p, int quarter, int s, const Sample* __restrict xr, const Sample* __restrict xi,
                                          Sample* __restrict yr, Sample* __restrict yi, const Sample* __restrict wr,
                                          const Sample* __restrict wi) noexcept
    {
        const Sample w1r = wr[p], w1i = wi[p];
        const Sample w2r = wr[p + quarter], w2i = wi[p + quarter];
        const Sample w3r = wr[p + 2 * quarter], w3i = wi[p + 2 * quarter];
        const Sample* ar = xr + s * p;
        const Sample* ai = xi + s * p;
        const Sample* br = ar + s * quarter;
        const Sample* bi = ai + s * quarter;
        const Sample* cr = br + s * quarter;
        const Sample* ci = bi + s * quarter;
        const Sample* dr = cr + s * quarter;
        const Sample* di = ci + s * quarter;
        Sample* outR = yr + 4 * s * p;
        Sample* outI = yi + 4 * s * p;
        int q = 0;
        if (s % lanes == 0)
        {
            for (; q < s; q += lanes)
            {
                const auto b = butterfly<unitTwiddles> (load (ar + q), load (ai + q), load (br + q), load (bi + q), load (cr + q),
                                                        load (ci + q), load (dr + q), load (di + q), w1r, w1i, w2r, w2i, w3r, w3i);
                store (outR + q, b.y0r);
                store (outI + q, b.y0i);
                store (outR + q + s, b.y1r);
                store (outI + q + s, b.y1i);
                store (outR + q + 2 * s, b.y2r);
                store (outI + q + 2 * s, b.y2i);
                store (outR + q + 3 * s, b.y3r);
                store (outI + q + 3 * s, b.y3i);
            }
        }
        for (; q < s; ++q)
        {
            const auto b = butterfly<unitTwiddles> (ar[q], ai[q], br[q], bi[q], cr[q], ci[q], dr[q], di[q], w1r, w1i, w2r, w2i, w3r, w3i);
            outR[q] = b.y0r;
            outI[q] = b.y0i;
            outR[q + s] = b.y1r;
            outI[q + s] = b.y1i;
            outR[q + 2 * s] = b.y2r;
            outI[q + 2 * s] = b.y2i;
            outR[q + 3 * s] = b.y3r;
            outI[q + 3 * s] = b.y3i;
        }
    }

    /** From (inR, inI) to (outR, outI), which are either the very same arrays or apart.
        The stages alternate between the output and the scratch, starting so that the last
        radix-4 stage writes the output: only the in-place transform of an odd count of
        radix-4 stages ends in the scratch and copies back. */
    static VYK_ALWAYS_INLINE void transform (int n, const Sample* inR, const Sample* inI, Sample* outR, Sample* outI,
                                             Sample* scratchR, Sample* scratchI, const Sample* wr, const Sample* wi) noexcept
    {
        int radix4Stages = 0;
        for (int length = n; length >= 4; length /= 4)
            ++radix4Stages;
        bool toOutput = radix4Stages % 2 == 1 && inR != outR;

        const Sample* xr = inR;
        const Sample* xi = inI;
        int length = n, stride = 1;
        for (; length >= 4; length /= 4, stride *= 4)
        {
            Sample* yr = toOutput ? outR : scratchR;
            Sample* yi = toOutput ? outI : scratchI;
            radix4 (length, stride, xr, xi, yr, yi, wr, wi);
            wr += 3 * (length / 4);
            wi += 3 * (length / 4);
            xr = yr;
            xi = yi;
            toOutput = ! toOutput;
        }
        if (xr != outR)
        {
            std::copy (xr, xr + n, outR);
            std::copy (xi, xi + n, outI);
        }
        if (length == 2)
        {
            // The last stage of a size that is not a power of four: twiddles of 1, in place.
            for (int q = 0; q < stride; ++q)
            {
                const Sample ar = outR[q], ai = outI[q], br = outR[q + stride], bi = outI[q + stride];
                outR[q] = ar + br;
                outI[q] = ai + bi;
                outR[q + stride] = ar - br;
                outI[q + stride] = ai - bi;
            }
        }
    }
};

template <typename Sample>
VYK_WIDE_VECTORS void transformWide (int n, const Sample* inR, const Sample* inI, Sample* outR, Sample* outI, Sample* scratchR,
                                     Sample* scratchI, const Sample* wr, const Sample* wi) noexcept
{
    Stages<Sample, 4>::transform (n, inR, inI, outR, outI, scratchR, scratchI, wr, wi);
}

template <typename Sample>
void transformBaseline (int n, const Sample* inR, const Sample* inI, Sample* outR, Sample* outI, Sample* scratchR, Sample* scratchI,
                        const Sample* wr, const Sample* wi) noexcept
{
    Stages<Sample, 16 / sizeof (Sample)>::transform (n, inR, inI, outR, outI, scratchR, scratchI, wr, wi);
}
} // namespace

template <typename Sample>
Fft<Sample>::Fft (int size) : n (size)
{
    constexpr double pi = 3.141592653589793;
    scratchRe.assign (static_cast<std::size_t> (n), Sample {});
    scratchIm.assign (static_cast<std::size_t> (n), Sample {});
    for (int length = n; length >= 4; length /= 4)
    {
        const int quarter = length / 4;
        for (int k = 1; k <= 3; ++k)
        {
            for (int p = 0; p < quarter; ++p)
            {
                const double angle = -2.0 * pi * static_cast<double> (k * p) / static_cast<double> (length);
                twiddleRe.push_back (static_cast<Sample> (std::cos (angle)));
                twiddleIm.push_back (static_cast<Sample> (std::sin (angle)));
            }
        }
    }
}

template <typename Sample>
void Fft<Sample>::forward (Sample* re, Sample* im) const noexcept
{
    transform (re, im, re, im);
}

template <typename Sample>
void Fft<Sample>::inverse (Sample* re, Sample* im) const noexcept
{
    transform (im, re, im, re);
}

template <typename Sample>
void Fft<Sample>::forward (const Sample* inRe, const Sample* inIm, Sample* outRe, Sample* outIm) const noexcept
{
    transform (inRe, inIm, outRe, outIm);
}

template <typename Sample>
void Fft<Sample>::inverse (const Sample* inRe, const Sample* inIm, Sample* outRe, Sample* outIm) const noexcept
{
    transform (inIm, inRe, outIm, outRe);
}

template <typename Sample>
void Fft<Sample>::transform (const Sample* inRe, const Sample* inIm, Sample* outRe, Sample* outIm) const noexcept
{
    if (wideVectors())
        transformWide (n, inRe, inIm, outRe, outIm, scratchRe.data(), scratchIm.data(), twiddleRe.data(), twiddleIm.data());
    else
        transformBaseline (n, inRe, inIm, outRe, outIm, scratchRe.data(), scratchIm.data(), twiddleRe.data(), twiddleIm.data());
}

template class Fft<float>;
template class Fft<double>;
} // namespace vyksuite

// The per-product transfer curves. Every float operation is the one the curve's formula
// names, in its order; only the tanh of the sub-samples comes from the eight-lane kernel.
#include "ShapeCurves.h"

#include "FastTanh.h"
#include "OnePole.h"

#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
// The four-lane SSE2 helpers below are compiled only where this is defined; elsewhere plain loops
// evaluate the same expressions lane by lane.
#define VYK_COLOUR_SSE2 1
#endif

namespace vyksuite::colour
{
// Every product first takes v[0] through dbToGain as its drive and keeps its square root; each
// case then adds the constants its curve in shapeLanes reads, and a case may override the drive.
ShapeCurve makeShapeCurve (ProductId id, const float* v) noexcept
{
    ShapeCurve c;
    c.gain = dbToGain (v[0]);
    c.rootGain = std::sqrt (c.gain);

    switch (id)
    {
        case 21:
            c.curve = Curve::multitrackTape;
            // The offset and its tanh are kept together so shapeLanes can subtract tanh(offset):
            // at s = 0 the result is tanh(offset) − tanh(offset) = 0. With v[2] = 0.5 the offset
            // is 0.1.
            c.offset = 0.2f * v[2];
            c.offsetShape = tanhLane (c.offset);
            break;
        case 22:
            c.curve = Curve::masterTape;
            c.factor = v[3];
            // The output is tanh(g·s·v[3]) / (v[3]·√g), so near zero its slope is g·v[3] /
            // (v[3]·√g) = √g whatever the softness.
            c.divisor = v[3] * c.rootGain;
            break;
        case 23:
            c.curve = Curve::cassette;
            c.factor = 1.0f + v[1];
            break;
        case 24:
            c.curve = Curve::tube;
            c.offset = v[1];
            c.offsetShape = tanhLane (v[1]);
            break;
        case 25:
        case 54: c.curve = Curve::plainTanh; break;
        case 26:
            // The console drives with its third value; the first is its input gain.
            c.curve = Curve::console;
            // rootGain is recomputed with the gain so that the arctangent's divisor follows the
            // third value's drive.
            c.gain = dbToGain (v[2]);
            c.rootGain = std::sqrt (c.gain);
            break;
        case 27:
            c.curve = Curve::diode;
            c.factor = v[1];
            break;
        case 28:
            c.curve = Curve::cascadedFuzz;
            c.offset = v[1];
            // Zero input passes through both stages as tanh(3·tanh(v[1])), the value subtracted
            // afterwards.
            c.offsetShape = tanhLane (3.0f * tanhLane (v[1]));
            break;
        case 29:
            c.curve = Curve::wavefold;
            c.fold = v[0];
            c.factor = v[1];
            c.offset = v[2];
            break;
        case 52:
            c.curve = Curve::guitarPreamp;
            // Scaled after rootGain was taken, so only the drive into the first tanh shrinks.
            c.gain = 0.4f * c.gain;
            break;
        // Unknown ids keep every other field at its default, and the sub-samples pass through
        // unchanged.
        default: c.curve = Curve::identity; break;
    }
    return c;
}

namespace
{
// Four sub-samples for each of the two channels.
constexpr int lanes = 8;
constexpr float tanhOfBias52 = 0.07982977f;  // tanh(0.08), as the preamp's second stage uses it

// The float steps around the tanh kernel, on all eight lanes: the same operations in the same
// order lane by lane, four lanes at a time where SSE2 is there.
#if VYK_COLOUR_SSE2
template <typename Step>
inline void eachQuad (const float* x, float* y, Step step) noexcept
{
    // Unaligned loads and stores accept any float pointer; two quads cover the eight lanes.
    _mm_storeu_ps (y, step (_mm_loadu_ps (x)));
    _mm_storeu_ps (y + 4, step (_mm_loadu_ps (x + 4)));
}

/** y = m·x + k */
inline void mulAdd (const float* x, float m, float k, float* y) noexcept
{
    const __m128 vm = _mm_set1_ps (m), vk = _mm_set1_ps (k);
    eachQuad (x, y, [&] (__m128 v) { return _mm_add_ps (_mm_mul_ps (vm, v), vk); });
}

/** y = (m·x)·n */
inline void mulMul (const float* x, float m, float n, float* y) noexcept
{
    const __m128 vm = _mm_set1_ps (m), vn = _mm_set1_ps (n);
    eachQuad (x, y, [&] (__m128 v) { return _mm_mul_ps (_mm_mul_ps (vm, v), vn); });
}

/** y = (x − k)/d */
inline void subDiv (const float* x, float k, float d, float* y) noexcept
{
    const __m128 vk = _mm_set1_ps (k), vd = _mm_set1_ps (d);
    eachQuad (x, y, [&] (__m128 v) { return _mm_div_ps (_mm_sub_ps (v, vk), vd); });
}

/** y = (x − k)·m */
inline void subMul (const float* x, float k, float m, float* y) noexcept
{
    const __m128 vk = _mm_set1_ps (k), vm = _mm_set1_ps (m);
    eachQuad (x, y, [&] (__m128 v) { return _mm_mul_ps (_mm_sub_ps (v, vk), vm); });
}
#else
inline void mulAdd (const float* x, float m, float k, float* y) noexcept
{
    for (int i = 0; i < lanes; ++i)
        y[i] = m * x[i] + k;
}

inline void mulMul (const float* x, float m, float n, float* y) noexcept
{
    for (int i = 0; i < lanes; ++i)
        y[i] = m * x[i] * n;
}

inline void subDiv (const float* x, float k, float d, float* y) noexcept
{
    for (int i = 0; i < lanes; ++i)
        y[i] = (x[i] - k) / d;
}

inline void subMul (const float* x, float k, float m, float* y) noexcept
{
    for (int i = 0; i < lanes; ++i)
        y[i] = (x[i] - k) * m;
}
#endif
} // namespace

void shapeLanes (const ShapeCurve& c, const float* s, float* y) noexcept
{
    float a[lanes], t[lanes];

    switch (c.curve)
    {
        case Curve::identity:
            for (int i = 0; i < lanes; ++i)
                y[i] = s[i];
            return;

        case Curve::multitrackTape:
        case Curve::tube:
            // Example with g = 4, rootGain = 2 and offset 0: s = 0.1 gives tanh(0.4) ≈ 0.380, then
            // 0.190.
            mulAdd (s, c.gain, c.offset, a);  // g·s + offset
            tanhLanes (a, t);
            subDiv (t, c.offsetShape, c.rootGain, y);
            return;

        case Curve::masterTape:
            mulMul (s, c.gain, c.factor, a);  // g·s·softness
            tanhLanes (a, t);
            subDiv (t, 0.0f, c.divisor, y);   // t − 0 is t
            return;

        case Curve::cassette:
            mulMul (s, c.gain, c.factor, a);  // g·s·(1 + age)
            tanhLanes (a, t);
            subDiv (t, 0.0f, c.rootGain, y);
            return;

        case Curve::plainTanh:
            mulMul (s, c.gain, 1.0f, a);
            tanhLanes (a, t);
            subDiv (t, 0.0f, c.rootGain, y);
            return;

        case Curve::console:
            // Arctangent of the drive, divided by √g; with g = 4, s = 0.25 gives atan(1)/2 ≈
            // 0.393.
            for (int i = 0; i < lanes; ++i)
                y[i] = std::atan (c.gain * s[i]) / c.rootGain;
            return;

        case Curve::diode:
            for (int i = 0; i < lanes; ++i)
            {
                const float d = c.gain * s[i];
                // Both halves start with slope 1 at d = 0; the positive one approaches 1 and the
                // negative one approaches −factor. With factor 0.5, d = −2 gives −0.5·(1 − e^−4) ≈
                // −0.491.
                const float shaped = d >= 0.0f ? 1.0f - std::exp (-d) : -c.factor * (1.0f - std::exp (d / c.factor));
                y[i] = shaped / c.rootGain;
            }
            return;

        case Curve::cascadedFuzz:
            mulAdd (s, c.gain, c.offset, a);
            tanhLanes (a, t);
            mulMul (t, 3.0f, 1.0f, a);
            tanhLanes (a, t);
            subMul (t, c.offsetShape, 0.55f, y);
            return;

        case Curve::wavefold:
            for (int i = 0; i < lanes; ++i)
            {
                // Negative arguments are scaled by the symmetry factor, so the fold is uneven
                // whenever that factor differs from 1.
                float fold = c.fold * (s[i] + c.offset);
                if (fold < 0.0f)
                    fold = fold * c.factor;
                // asin(sin(π/2·x))·2/π is a triangle wave of x: unchanged for |x| ≤ 1 and folded
                // back beyond; x = 1.5 gives asin(sin(3π/4))·2/π = 0.5.
                y[i] = std::asin (std::sin (1.5707964f * fold)) * 0.63661975f;
            }
            return;

        case Curve::guitarPreamp:
            mulMul (s, c.gain, 1.0f, a);  // (0.4·g)·s
            tanhLanes (a, t);
            // Second stage: tanh(2t + 0.08), whose bias makes it bend its two halves differently.
            mulAdd (t, 2.0f, 0.08f, a);
            tanhLanes (a, t);
            // tanh(0.08) is what the second stage gives for silence, so subtracting it keeps zero
            // at zero before the 1.5 drive into the third tanh.
            subMul (t, tanhOfBias52, 1.5f, a);
            tanhLanes (a, t);
            subMul (t, 0.0f, 0.55f, y);
            return;
    }
}
} // namespace vyksuite::colour

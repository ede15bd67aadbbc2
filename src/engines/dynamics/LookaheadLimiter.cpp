// The look-ahead limiter (9): the audio is delayed by a fixed 10 ms in a ring, the ring's
// block maxima give the largest input peak in the window from the frame leaving the ring up
// to the Lookahead time after it, and the gain drops at once to what keeps that
// window under the ceiling, recovering with the Release time.
#include "DynamicsEngine.h"
#include "Envelope.h"
#include "GainComputer.h"
#include "../WideVectors.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace vyksuite
{
namespace
{
/** x within [-c, c]; a NaN gives 0, so nothing passes the clamp unbounded. */
inline float clampToCeiling (float x, float c) noexcept
{
    if (x > c)
        return c;
    if (x < -c)
        return -c;
    return x == x ? x : 0.0f;
}

/** The gain that keeps a window peak m under the ceiling c after the input gain. A window at
    or below the ceiling (most of the time) gives a quotient of at least 1: the target is 1
    without the division. */
inline float limiterTarget (float m, float inputGain, float c) noexcept
{
    float q = m * inputGain;
    if (! (q > 1.0e-20f))
        q = 1.0e-20f;
    return q <= c ? 1.0f : std::min (c / q, 1.0f);
}

/** The gain's step towards its target. No attack time: the window already saw the peak
    coming. A gain on its target stays there (the settling step would give it back), without
    a step to wait for. */
inline float limiterGainStep (float g, float target, float release) noexcept
{
    if (g > target)
        return target;
    return g != target ? settlingStep (g, target, release) : g;
}

/** A channel's output from its delayed sample d and the gain g. A driven sample beyond
    float's range meets a gain of 0; the limited sample is then the clamped one, not 0 times
    infinity. The dry part is the delayed input, so dry and wet stay aligned. */
inline float limiterOutput (float d, float g, float inputGain, float mix, float c) noexcept
{
    float y = (d * inputGain) * g;
    if (! std::isfinite (y))
        y = std::copysign (c, d);
    return clampToCeiling (d + (y - d) * mix, c);
}

// The passes over a stretch work on eight floats at a time: one AVX2 register in the wide
// form, two SSE registers in the baseline. Plain IEEE operations lane by lane in both, so
// both give the bits of the frame above. The helpers are always inlined, so how a 32-byte
// vector would be passed between functions of the two forms never matters.
#pragma GCC diagnostic ignored "-Wpsabi"
using Float8 = float __attribute__ ((vector_size (32)));
using Mask8 = std::int32_t __attribute__ ((vector_size (32)));
constexpr int lanes = 8;

VYK_ALWAYS_INLINE Float8 load8 (const float* p) noexcept
{
    Float8 v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

VYK_ALWAYS_INLINE void store8 (float* p, Float8 v) noexcept { std::memcpy (p, &v, sizeof v); }
VYK_ALWAYS_INLINE Float8 all8 (float v) noexcept { return Float8 {} + v; }
VYK_ALWAYS_INLINE Mask8 bitsOf (Float8 v) noexcept { return std::bit_cast<Mask8> (v); }
VYK_ALWAYS_INLINE Float8 fromBits (Mask8 m) noexcept { return std::bit_cast<Float8> (m); }
VYK_ALWAYS_INLINE Float8 magnitude (Float8 v) noexcept { return fromBits (bitsOf (v) & 0x7fffffff); }
VYK_ALWAYS_INLINE Float8 choose8 (Mask8 condition, Float8 a, Float8 b) noexcept
{
    return fromBits ((bitsOf (a) & condition) | (bitsOf (b) & ~condition));
}

/** The passes of a stretch before and after the gain, on whole groups of eight frames; the
    rest of a stretch goes through the scalar forms below. */
struct LimiterPasses
{
    /** cleanWithPeaks, eight frames at a time. */
    static VYK_ALWAYS_INLINE void clean (float* left, float* right, float* peaks, int groups) noexcept
    {
        const Float8 largest = all8 (std::numeric_limits<float>::max());
        for (int n = 0; n < groups * lanes; n += lanes)
        {
            const Float8 l = fromBits (bitsOf (load8 (left + n)) & (magnitude (load8 (left + n)) <= largest));
            const Float8 r = fromBits (bitsOf (load8 (right + n)) & (magnitude (load8 (right + n)) <= largest));
            store8 (left + n, l);
            store8 (right + n, r);
            const Float8 ml = magnitude (l), mr = magnitude (r);
            store8 (peaks + n, choose8 (ml < mr, mr, ml));
        }
    }

    /** limiterTarget, eight at a time. */
    static VYK_ALWAYS_INLINE void targets (float* m, int groups, float inputGain, float c) noexcept
    {
        const Float8 one = all8 (1.0f), least = all8 (1.0e-20f), ceiling = all8 (c);
        for (int n = 0; n < groups * lanes; n += lanes)
        {
            Float8 q = load8 (m + n) * inputGain;
            q = choose8 (q > least, q, least);
            const Float8 quotient = ceiling / q;
            store8 (m + n, choose8 (q <= ceiling, one, choose8 (one < quotient, one, quotient)));
        }
    }

    /** limiterOutput, eight at a time. */
    static VYK_ALWAYS_INLINE void outputs (float* out, const float* d, const float* g, int groups, float inputGain, float mix, float c) noexcept
    {
        const Float8 ceiling = all8 (c), floor = all8 (-c), largest = all8 (std::numeric_limits<float>::max());
        for (int n = 0; n < groups * lanes; n += lanes)
        {
            const Float8 dry = load8 (d + n);
            Float8 y = (dry * inputGain) * load8 (g + n);
            y = choose8 (magnitude (y) <= largest, y, fromBits ((bitsOf (dry) & static_cast<std::int32_t> (0x80000000u)) | bitsOf (ceiling)));
            Float8 x = dry + (y - dry) * mix;
            x = choose8 (x > ceiling, ceiling, x);
            x = choose8 (x < floor, floor, x);
            store8 (out + n, fromBits (bitsOf (x) & (x == x)));
        }
    }
};

VYK_WIDE_VECTORS void cleanWide (float* l, float* r, float* p, int groups) noexcept { LimiterPasses::clean (l, r, p, groups); }
VYK_WIDE_VECTORS void targetsWide (float* m, int groups, float inputGain, float c) noexcept { LimiterPasses::targets (m, groups, inputGain, c); }
VYK_WIDE_VECTORS void outputsWide (float* out, const float* d, const float* g, int groups, float inputGain, float mix, float c) noexcept
{
    LimiterPasses::outputs (out, d, g, groups, inputGain, mix, c);
}
void cleanBaseline (float* l, float* r, float* p, int groups) noexcept { LimiterPasses::clean (l, r, p, groups); }
void targetsBaseline (float* m, int groups, float inputGain, float c) noexcept { LimiterPasses::targets (m, groups, inputGain, c); }
void outputsBaseline (float* out, const float* d, const float* g, int groups, float inputGain, float mix, float c) noexcept
{
    LimiterPasses::outputs (out, d, g, groups, inputGain, mix, c);
}

/** Replaces samples that are not finite by 0 in both channels, and writes each frame's peak:
    the larger magnitude of its two samples. */
void cleanWithPeaks (float* left, float* right, float* peaks, int length, bool wide) noexcept
{
    const int groups = length / lanes;
    (wide ? cleanWide : cleanBaseline) (left, right, peaks, groups);
    for (int n = groups * lanes; n < length; ++n)
    {
        left[n] = std::isfinite (left[n]) ? left[n] : 0.0f;
        right[n] = std::isfinite (right[n]) ? right[n] : 0.0f;
        peaks[n] = std::max (std::abs (left[n]), std::abs (right[n]));
    }
}

/** Each window peak in m becomes its target gain. */
void limiterTargets (float* m, int length, float inputGain, float c, bool wide) noexcept
{
    const int groups = length / lanes;
    (wide ? targetsWide : targetsBaseline) (m, groups, inputGain, c);
    for (int n = groups * lanes; n < length; ++n)
        m[n] = limiterTarget (m[n], inputGain, c);
}

/** One channel's outputs from its delayed samples d and the gains g, in place of its input. */
void limiterOutputs (float* out, const float* d, const float* g, int length, float inputGain, float mix, float c, bool wide) noexcept
{
    const int groups = length / lanes;
    (wide ? outputsWide : outputsBaseline) (out, d, g, groups, inputGain, mix, c);
    for (int n = groups * lanes; n < length; ++n)
        out[n] = limiterOutput (d[n], g[n], inputGain, mix, c);
}

} // namespace

float DynamicsEngine::limiterReductionDb() const noexcept
{
    // At unity gain (most of the time) the level is exactly 0 dB without its logarithm.
    const float g = gains[0];
    if (g < 1.0e-12f)
        return 240.0f;
    if (g == 1.0f)
        return 0.0f;
    const float level = 20.0f * std::log10 (g);
    return level < 0.0f ? -level : 0.0f;
}

void DynamicsEngine::prepareLookahead()
{
    // 10 ms rounded up to a whole sample; the rate is bounded, so the sizes are too.
    maxLookaheadSamples = static_cast<std::int32_t> (std::ceil (0.01 * sampleRate));
    const auto frames = static_cast<std::size_t> (maxLookaheadSamples) + 1;
    lookaheadRing.assign (frames, { 0.0f, 0.0f });
    windowPeaks.prepare (frames);
}

void DynamicsEngine::takeLimiterValues (const float* p) noexcept
{
    auto& v = limiterValues;
    v.ceiling = dbToGain (p[0]);
    v.release = stepCoefficient (p[2], sampleRate);
    v.inputGain = dbToGain (p[3]);
    v.mix = 0.01f * p[4];  // first, so that 100 % is exactly wet

    const double frames = std::round (static_cast<double> (p[1]) * sampleRate * 0.001);
    v.window = static_cast<std::size_t> (std::clamp (frames, 1.0, static_cast<double> (std::max (maxLookaheadSamples, 1))));
}

inline __attribute__ ((always_inline)) void DynamicsEngine::limiterFrame (const float* p, bool changed, float xL, float xR, float& outL, float& outR) noexcept
{
    auto& v = limiterValues;
    if (changed)
        takeLimiterValues (p);
    const float c = v.ceiling;

    // Before any prepare there is no delay line: the output is only held at the ceiling.
    if (lookaheadRing.empty())
    {
        outL = clampToCeiling (xL, c);
        outR = clampToCeiling (xR, c);
        return;
    }

    const std::size_t size = lookaheadRing.size();

    // Write the frame (before the input gain) and its peak. The oldest frame leaves the
    // ring now; the window covers it and the frames after it.
    const std::size_t w = ringWrite;
    lookaheadRing[w] = { xL, xR };
    const float m = windowPeaks.writeAndFind (w, std::max (std::abs (xL), std::abs (xR)), v.window + 1);
    const std::size_t r = w + 1 == size ? 0 : w + 1;
    const auto [dL, dR] = lookaheadRing[r];

    float& g = gains[0];
    g = limiterGainStep (g, limiterTarget (m, v.inputGain, c), v.release);
    outL = limiterOutput (dL, g, v.inputGain, v.mix, c);
    outR = limiterOutput (dR, g, v.inputGain, v.mix, c);

    ringWrite = r;
    ++frameCounter;
}

void DynamicsEngine::processLimiter (const float* p, bool changed, float xL, float xR, float& outL, float& outR) noexcept
{
    limiterFrame (p, changed, xL, xR, outL, outR);
}

void DynamicsEngine::processLimiterBlock (float* left, float* right, int frames, bool parametersChanged) noexcept
{
    const float* p = parameters.data();
    if (lookaheadRing.size() < 2)
    {
        for (int n = 0; n < frames; ++n)
        {
            const float xL = std::isfinite (left[n]) ? left[n] : 0.0f;
            const float xR = std::isfinite (right[n]) ? right[n] : 0.0f;
            limiterFrame (p, parametersChanged && n == 0, xL, xR, left[n], right[n]);
        }
        return;
    }
    if (parametersChanged)
        takeLimiterValues (p);

    // The frame above in three passes over stretches of frames: the ring and the window's
    // peaks; the gain, the one step that waits on the frame before; the output. The same
    // operations on the same values, so the same bits.
    const auto& v = limiterValues;
    const float c = v.ceiling, inputGain = v.inputGain, mix = v.mix;
    const std::size_t size = lookaheadRing.size();
    const std::size_t count = v.window + 1;
    float g = gains[0];
    const bool wide = wideVectors();

    // A stretch reads the frames that leave the ring before it writes its own: it is shorter
    // than the ring (81 frames at the lowest rate).
    constexpr int longest = 128;
    const int stretch = static_cast<int> (std::min<std::size_t> (longest, size - 1));
    alignas (32) float delayedL[longest], delayedR[longest], gain[longest];
    for (int start = 0; start < frames; start += stretch)
    {
        const int length = std::min (stretch, frames - start);
        float* const xL = left + start;
        float* const xR = right + start;

        // The frames leaving the ring, from the place after the first write on; then the
        // stretch's own frames, cleaned, in their places; in at most two pieces each.
        const std::size_t first = ringWrite;
        auto* const ring = lookaheadRing.data();
        const auto span = static_cast<std::size_t> (length);
        const std::size_t read = first + 1 == size ? 0 : first + 1;
        const std::size_t readPiece = std::min (span, size - read);
        for (std::size_t n = 0; n < readPiece; ++n)
        {
            delayedL[n] = ring[read + n][0];
            delayedR[n] = ring[read + n][1];
        }
        for (std::size_t n = readPiece; n < span; ++n)
        {
            delayedL[n] = ring[n - readPiece][0];
            delayedR[n] = ring[n - readPiece][1];
        }
        cleanWithPeaks (xL, xR, gain, length, wide);  // the frames' peaks, then their windows', then their gains
        const std::size_t writePiece = std::min (span, size - first);
        for (std::size_t n = 0; n < writePiece; ++n)
            ring[first + n] = { xL[n], xR[n] };
        for (std::size_t n = writePiece; n < span; ++n)
            ring[n - writePiece] = { xL[n], xR[n] };
        const std::size_t w = (first + span) % size;
        windowPeaks.writeAndFindRun (first, gain, span, count);
        ringWrite = w;
        frameCounter += static_cast<std::uint64_t> (length);

        limiterTargets (gain, length, inputGain, c, wide);
        for (int n = 0; n < length; ++n)
        {
            g = limiterGainStep (g, gain[n], v.release);
            gain[n] = g;
        }
        limiterOutputs (xL, delayedL, gain, length, inputGain, mix, c, wide);
        limiterOutputs (xR, delayedR, gain, length, inputGain, mix, c, wide);
    }
    gains[0] = g;
}
} // namespace vyksuite

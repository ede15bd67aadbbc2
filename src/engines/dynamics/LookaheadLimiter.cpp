// The look-ahead limiter (9): the audio is delayed by a fixed 10 ms in a ring, the ring's
// block maxima give the largest input peak in the window from the frame leaving the ring up
// to the Lookahead time after it, and the gain drops at once to what keeps that
// window under the ceiling, recovering with the Release time.
#include "DynamicsEngine.h"
#include "Envelope.h"
#include "GainComputer.h"

#include <algorithm>
#include <cmath>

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

inline __attribute__ ((always_inline)) void DynamicsEngine::limiterFrame (const float* p, bool changed, float xL, float xR, float& outL, float& outR) noexcept
{
    auto& v = limiterValues;
    if (changed)
    {
        v.ceiling = dbToGain (p[0]);
        v.release = stepCoefficient (p[2], sampleRate);
        v.inputGain = dbToGain (p[3]);
        v.mix = 0.01f * p[4];  // first, so that 100 % is exactly wet

        const double frames = std::round (static_cast<double> (p[1]) * sampleRate * 0.001);
        v.window = static_cast<std::size_t> (std::clamp (frames, 1.0, static_cast<double> (std::max (maxLookaheadSamples, 1))));
    }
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

    float q = m * v.inputGain;
    if (! (q > 1.0e-20f))
        q = 1.0e-20f;
    // A window at or below the ceiling (most of the time) gives a quotient of at least 1:
    // the target is 1 without the division.
    const float target = q <= c ? 1.0f : std::min (c / q, 1.0f);

    // No attack time: the window already saw the peak coming. A gain on its target stays
    // there (the settling step would give it back), without a step to wait for.
    float& g = gains[0];
    if (g > target)
        g = target;
    else if (g != target)
        g = settlingStep (g, target, v.release);

    // A driven sample beyond float's range meets a gain of 0; the limited sample is then
    // the clamped one, not 0 times infinity.
    float yL = (dL * v.inputGain) * g;
    float yR = (dR * v.inputGain) * g;
    if (! std::isfinite (yL))
        yL = std::copysign (c, dL);
    if (! std::isfinite (yR))
        yR = std::copysign (c, dR);

    // The dry part is the delayed input, so dry and wet stay aligned.
    outL = clampToCeiling (dL + (yL - dL) * v.mix, c);
    outR = clampToCeiling (dR + (yR - dR) * v.mix, c);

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
    for (int n = 0; n < frames; ++n)
    {
        const float xL = std::isfinite (left[n]) ? left[n] : 0.0f;
        const float xR = std::isfinite (right[n]) ? right[n] : 0.0f;
        limiterFrame (p, parametersChanged && n == 0, xL, xR, left[n], right[n]);
    }
}
} // namespace vyksuite

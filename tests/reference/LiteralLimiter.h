#pragma once

// Product 9, literally: the 10 ms ring, and the window peak found by looking at every frame
// of the window, so the engine's kept window maxima are checked against the plain
// definition.

#include "LiteralDynamicsState.h"

namespace vykreference
{
inline float literalCeilingClamp (float o, float c)
{
    if (o > c)
        return c;
    if (o < -c)
        return -c;
    return std::isnan (o) ? 0.0f : o;
}

inline void literalPrepareLimiter (LiteralDynamicsState& s)
{
    s.maxLookaheadSamples = static_cast<int> (std::ceil (0.01 * s.fs));
    s.ring.assign (static_cast<std::size_t> (s.maxLookaheadSamples + 1), { 0.0f, 0.0f });
}

/** Writes the output itself and sets the meter. */
inline void literalLimiter (LiteralDynamicsState& s, const float* p, float xL, float xR, float& outL, float& outR)
{
    const float ceiling = p[0], lookahead = p[1], release = p[2], input = p[3], mix = p[4];
    const float c = literalDbToGain (ceiling);

    if (s.ring.empty())
    {
        outL = literalCeilingClamp (xL, c);
        outR = literalCeilingClamp (xR, c);
        return;
    }

    const std::size_t N = s.ring.size();
    const std::size_t w = static_cast<std::size_t> (s.frameCounter % N);
    s.ring[w] = { xL, xR };

    const std::size_t r = (w + 1) % N;
    const float dL = s.ring[r][0], dR = s.ring[r][1];

    const double exact = static_cast<double> (lookahead) * s.fs * 0.001;
    long k = static_cast<long> (std::round (exact));
    k = std::clamp (k, 1L, static_cast<long> (s.maxLookaheadSamples));

    // The window: the frame leaving now and the k frames after it.
    float m = 0.0f;
    for (long j = 0; j <= k; ++j)
    {
        const auto& frame = s.ring[(r + static_cast<std::size_t> (j)) % N];
        m = std::max (m, std::max (std::abs (frame[0]), std::abs (frame[1])));
    }

    const float i = literalDbToGain (input);
    float q = m * i;
    if (! (q > 1.0e-20f))
        q = 1.0e-20f;
    const float t = std::min (c / q, 1.0f);

    float& g = s.gains[0];
    if (g > t)
        g = t;
    else
        literalStepNoFlush (g, t, release, s.fs);

    float yL = (dL * i) * g;
    float yR = (dR * i) * g;
    if (! std::isfinite (yL))
        yL = dL < 0.0f ? -c : c;
    if (! std::isfinite (yR))
        yR = dR < 0.0f ? -c : c;

    const float m100 = 0.01f * mix;
    outL = literalCeilingClamp (dL + (yL - dL) * m100, c);
    outR = literalCeilingClamp (dR + (yR - dR) * m100, c);

    if (g < 1.0e-12f)
    {
        s.reductionDb = 240.0f;
    }
    else
    {
        const float v = 20.0f * std::log10 (g);
        s.reductionDb = v < 0.0f ? -v : 0.0f;
    }
    s.frameCounter += 1;
}
} // namespace vykreference

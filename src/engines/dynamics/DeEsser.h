#pragma once

// The de-esser: a band-pass isolates the sibilance band on each channel, one detector
// follows the louder band, an 8:1 soft-knee gain computer limited by the range turns the
// band down, and Listen cross-fades to the band itself. Defined inline: it runs once per
// frame inside the engine's frame.

#include "DynamicsEngine.h"
#include "Envelope.h"
#include "GainComputer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vyksuite
{
namespace deesser
{
constexpr float attackMs = 0.25f;
constexpr float slope = 0.875f;  // 8:1
constexpr float kneeDb = 6.0f;
} // namespace deesser

/** a if the condition holds, else b, without a branch: attack and release alternate too
    irregularly for a branch predictor. */
inline float select (bool condition, float a, float b) noexcept
{
    std::uint32_t x, y;
    std::memcpy (&x, &a, sizeof x);
    std::memcpy (&y, &b, sizeof y);
    const std::uint32_t mask = 0 - static_cast<std::uint32_t> (condition);
    const std::uint32_t chosen = (x & mask) | (y & ~mask);
    float result;
    std::memcpy (&result, &chosen, sizeof result);
    return result;
}

/** The de-esser's reduction in dB for an envelope: level, overshoot over the threshold,
    8:1 soft knee of 6 dB, limited by the range. The plain computation, step by step. */
float deEsserReduction (float envelope, float thresholdDb, float rangeDb) noexcept;

/** Derives the envelope bounds of the cache for a threshold and range. */
void deriveDeEsserBounds (DeEsserCache& cache, float thresholdDb, float rangeDb) noexcept;

/** The reduction for an envelope, taking the shortcuts the cached bounds allow. The bounds
    are derived once threshold and range have held still for a frame, so automation costs
    no more than the plain computation. */
inline float cachedDeEsserReduction (DeEsserCache& cache, float envelope, float thresholdDb, float rangeDb) noexcept
{
    if (cache.boundsValid && thresholdDb == cache.boundsThreshold && rangeDb == cache.boundsRange)
    {
        if (envelope <= cache.belowKnee)
            return std::min (0.0f, rangeDb);
        if (envelope >= cache.atRange)
            return rangeDb;
        return deEsserReduction (envelope, thresholdDb, rangeDb);
    }

    if (thresholdDb == cache.lastThreshold && rangeDb == cache.lastRange)
        deriveDeEsserBounds (cache, thresholdDb, rangeDb);
    else
        cache.boundsValid = false;

    cache.lastThreshold = thresholdDb;
    cache.lastRange = rangeDb;
    return deEsserReduction (envelope, thresholdDb, rangeDb);
}

inline void DynamicsEngine::designDeEsser (const float* p, bool parametersChanged) noexcept
{
    // Designs and coefficients only change with the parameters (or a prepare, which marks
    // the parameters as changed).
    if (parametersChanged)
    {
        const float frequency = p[0], width = p[4], release = p[5];
        auto& band = filters[0];
        auto& cache = deEsserCache;
        band.left.update (bandPass, frequency, width, 0.0, sampleRate);
        band.right.update (bandPass, frequency, width, 0.0, sampleRate);
        cache.attackCoefficient = static_cast<float> (cache.attack.get (deesser::attackMs, sampleRate));
        cache.releaseCoefficient = static_cast<float> (cache.release.get (release, sampleRate));
    }
}

inline DynamicsEngine::Wet DynamicsEngine::processDeEsser (const float* p, bool parametersChanged, float xL, float xR) noexcept
{
    const float threshold = p[1];
    const float range = p[2];
    const float listen = p[3];
    const float mix = p[6];

    auto& band = filters[0];
    auto& cache = deEsserCache;
    designDeEsser (p, parametersChanged);

    const float bL = static_cast<float> (band.left.processSample (static_cast<double> (xL)));
    const float bR = static_cast<float> (band.right.processSample (static_cast<double> (xR)));
    band.left.clearIfNotFinite();
    band.right.clearIfNotFinite();

    // One detector for both channels, fed by the louder band.
    const float detector = std::max (std::abs (bL), std::abs (bR));
    float& envelope = envelopes[0];
    const float k = select (detector > envelope, cache.attackCoefficient, cache.releaseCoefficient);
    envelope = flushDenormal (envelope - k * (detector - envelope));

    // An overflowing band would leave the detector at infinity and then NaN for good.
    if (! std::isfinite (envelope))
        envelope = 0.0f;

    const float reduction = cachedDeEsserReduction (cache, envelope, threshold, range);
    if (reduction != cache.lastReduction)
    {
        cache.lastReduction = reduction;
        cache.lastGain = reductionToGain (reduction);
    }
    const float share = 1.0f - cache.lastGain;

    // Only the band component is scaled; the rest of the input passes unchanged.
    float wL = xL - share * bL;
    float wR = xR - share * bR;
    wL = wL + (bL - wL) * listen;
    wR = wR + (bR - wR) * listen;

    return { wL, wR, 0.01f * mix, reduction };
}
} // namespace vyksuite

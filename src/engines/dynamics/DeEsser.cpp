// The de-esser: a band-pass isolates the sibilance band on each channel, one detector
// follows the louder band, an 8:1 soft-knee gain computer limited by the range turns the
// band down, and Listen cross-fades to the band itself.
#include "DynamicsEngine.h"
#include "GainComputer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vyksuite
{
namespace
{
constexpr float attackMs = 0.25f;
constexpr float slope = 0.875f;  // 8:1
constexpr float kneeDb = 6.0f;

// Distance in dB kept between a bound and the level where the gain computer changes
// branch; far above the rounding error of the level computation.
constexpr double boundMarginDb = 0.01;

/** Overshoot above the threshold at which the soft knee first reaches the range. */
double overshootReachingRange (double rangeDb)
{
    const double kneeTop = 0.5 * kneeDb * slope;  // reduction at the top of the knee
    if (rangeDb >= kneeTop)
        return rangeDb / slope;
    return std::sqrt (2.0 * kneeDb * rangeDb / slope) - 0.5 * kneeDb;
}

void deriveBounds (DeEsserCache& cache, float thresholdDb, float rangeDb)
{
    cache.boundsThreshold = thresholdDb;
    cache.boundsRange = rangeDb;
    cache.belowKnee = static_cast<float> (std::pow (10.0, (thresholdDb - 0.5 * kneeDb - boundMarginDb) / 20.0));
    cache.atRange = rangeDb > 0.0f
                        ? static_cast<float> (std::pow (10.0, (thresholdDb + overshootReachingRange (rangeDb) + boundMarginDb) / 20.0))
                        : std::numeric_limits<float>::infinity();
    cache.boundsValid = true;
}

/** The reduction for an envelope, taking the shortcuts the cached bounds allow. The bounds
    are derived once threshold and range have held still for a frame, so automation costs
    no more than the plain computation. */
float cachedReduction (DeEsserCache& cache, float envelope, float thresholdDb, float rangeDb) noexcept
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
        deriveBounds (cache, thresholdDb, rangeDb);
    else
        cache.boundsValid = false;

    cache.lastThreshold = thresholdDb;
    cache.lastRange = rangeDb;
    return deEsserReduction (envelope, thresholdDb, rangeDb);
}
} // namespace

float deEsserReduction (float envelope, float thresholdDb, float rangeDb) noexcept
{
    const float overshoot = levelDb (envelope) - thresholdDb;
    return std::min (softKneeReduction (overshoot, slope, kneeDb), rangeDb);
}

DynamicsEngine::Wet DynamicsEngine::processDeEsser (const float* p, float xL, float xR) noexcept
{
    const float frequency = p[0];
    const float threshold = p[1];
    const float range = p[2];
    const float listen = p[3];
    const float width = p[4];
    const float release = p[5];
    const float mix = p[6];

    auto& band = filters[0];
    band.left.update (bandPass, frequency, width, 0.0, sampleRate);
    band.right.update (bandPass, frequency, width, 0.0, sampleRate);
    const float bL = static_cast<float> (band.left.processSample (static_cast<double> (xL)));
    const float bR = static_cast<float> (band.right.processSample (static_cast<double> (xR)));
    band.left.clearIfNotFinite();
    band.right.clearIfNotFinite();

    // One detector for both channels, fed by the louder band.
    const float detector = std::max (std::abs (bL), std::abs (bR));
    float& envelope = envelopes[0];
    const double k = detector > envelope ? deEsserCache.attack.get (attackMs, sampleRate)
                                         : deEsserCache.release.get (release, sampleRate);
    envelope = flushDenormal (envelopeStep (envelope, detector, k));

    // An overflowing band would leave the detector at infinity and then NaN for good.
    if (! std::isfinite (envelope))
        envelope = 0.0f;

    const float reduction = cachedReduction (deEsserCache, envelope, threshold, range);

    if (reduction != deEsserCache.lastReduction)
    {
        deEsserCache.lastReduction = reduction;
        deEsserCache.lastGain = reductionToGain (reduction);
    }
    const float share = 1.0f - deEsserCache.lastGain;

    // Only the band component is scaled; the rest of the input passes unchanged.
    float wL = xL - share * bL;
    float wR = xR - share * bR;
    wL = wL + (bL - wL) * listen;
    wR = wR + (bR - wR) * listen;

    return { wL, wR, 0.01f * mix, reduction };
}
} // namespace vyksuite

// The de-esser's colder paths: the plain gain computer and the derivation of the envelope
// bounds that let the per-frame code skip it.
#include "DeEsser.h"

#include <limits>

namespace vyksuite
{
namespace
{
// Distance in dB kept between a bound and the level where the gain computer changes
// branch; far above the rounding error of the level computation.
constexpr double boundMarginDb = 0.01;

/** Overshoot above the threshold at which the soft knee first reaches the range. */
double overshootReachingRange (double rangeDb)
{
    using namespace deesser;
    const double kneeTop = 0.5 * kneeDb * slope;  // reduction at the top of the knee
    if (rangeDb >= kneeTop)
        return rangeDb / slope;
    return std::sqrt (2.0 * kneeDb * rangeDb / slope) - 0.5 * kneeDb;
}
} // namespace

float deEsserReduction (float envelope, float thresholdDb, float rangeDb) noexcept
{
    const float overshoot = levelDb (envelope) - thresholdDb;
    return std::min (softKneeReduction (overshoot, deesser::slope, deesser::kneeDb), rangeDb);
}

void deriveDeEsserBounds (DeEsserCache& cache, float thresholdDb, float rangeDb) noexcept
{
    cache.boundsThreshold = thresholdDb;
    cache.boundsRange = rangeDb;
    cache.belowKnee = static_cast<float> (std::pow (10.0, (thresholdDb - 0.5 * deesser::kneeDb - boundMarginDb) / 20.0));
    cache.atRange = rangeDb > 0.0f
                        ? static_cast<float> (std::pow (10.0, (thresholdDb + overshootReachingRange (rangeDb) + boundMarginDb) / 20.0))
                        : std::numeric_limits<float>::infinity();
    cache.boundsValid = true;
}
} // namespace vyksuite

#pragma once

#include <cmath>

namespace vyksuite
{
/** Detector and envelope states below this magnitude are flushed to exactly 0, so silence
    never leaves denormal numbers behind. */
inline float flushDenormal (float v) noexcept
{
    return std::abs (v) < 1.0e-25f ? 0.0f : v;
}

/** The time constant actually used: at least 0.001 ms (compared in float). */
inline float envelopeTimeMs (float timeMs) noexcept
{
    return timeMs > 0.001f ? timeMs : 0.001f;
}

/** The per-sample step coefficient k of a one-pole with the given time constant; the state
    moves towards its target by the fraction -k per sample. */
inline double envelopeCoefficient (float timeMs, double sampleRate) noexcept
{
    const double t = envelopeTimeMs (timeMs);
    return std::expm1 (-1.0 / ((t * sampleRate) * 0.001));
}

/** One step of the state towards the target with a precomputed coefficient (in float). */
inline float envelopeStep (float state, float target, double coefficient) noexcept
{
    return state - static_cast<float> (coefficient) * (target - state);
}

/** One envelope step with a time constant in milliseconds, then the denormal flush. */
inline void smoothingStep (float& state, float target, float timeMs, double sampleRate) noexcept
{
    state = flushDenormal (envelopeStep (state, target, envelopeCoefficient (timeMs, sampleRate)));
}

/** Remembers the coefficient of the last time constant and sample rate, so a detector whose
    attack and release rarely change computes its exponentials only when they do. The
    coefficient is the very value envelopeCoefficient gives. */
class EnvelopeCoefficientCache
{
public:
    double get (float timeMs, double sampleRate) noexcept
    {
        const float t = envelopeTimeMs (timeMs);
        if (t != cachedTime || sampleRate != cachedRate)
        {
            cachedTime = t;
            cachedRate = sampleRate;
            cachedCoefficient = envelopeCoefficient (t, sampleRate);
        }
        return cachedCoefficient;
    }

    void reset() noexcept { *this = EnvelopeCoefficientCache {}; }

private:
    float cachedTime = -1.0f;
    double cachedRate = -1.0;
    double cachedCoefficient = 0.0;
};
} // namespace vyksuite

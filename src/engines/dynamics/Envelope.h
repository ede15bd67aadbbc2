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

/** The coefficient of a time constant as the float step uses it. */
inline float stepCoefficient (float timeMs, double sampleRate) noexcept
{
    return static_cast<float> (envelopeCoefficient (timeMs, sampleRate));
}

/** One step towards the target with a float coefficient. In float the plain update stalls
    a little short of its target; once a step no longer moves the state, the target is
    taken, so a settled smoother sits exactly on it. */
inline float settlingStep (float state, float target, float coefficient) noexcept
{
    float next = state - coefficient * (target - state);
    if (next == state)
    {
        // A branch that is almost never taken, kept a branch (the empty statement stops the
        // compiler turning it into a conditional move): as a move through an integer register
        // it would lengthen every detector's chain from one frame to the next.
        asm volatile ("");
        next = target;
    }
    return next;
}

/** A detector step: the settling step, then the denormal flush. */
inline void detectorStep (float& state, float target, float coefficient) noexcept
{
    state = flushDenormal (settlingStep (state, target, coefficient));
}

/** One envelope step with a time constant in milliseconds (settling on its target), then
    the denormal flush. */
inline void smoothingStep (float& state, float target, float timeMs, double sampleRate) noexcept
{
    detectorStep (state, target, stepCoefficient (timeMs, sampleRate));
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

#pragma once

#include <cmath>

namespace vyksuite
{
/** Coefficient of the one-pole band split at the given frequency. */
inline float onePoleCoefficient (double frequency, double sampleRate) noexcept
{
    return static_cast<float> (1.0 - std::exp (-6.283185307179586 * frequency / sampleRate));
}

/** One step of the one-pole low band; the complement x - state carries everything above. */
inline float onePoleLowStep (float& state, float x, float coefficient) noexcept
{
    state = state + (x - state) * coefficient;
    return state;
}
} // namespace vyksuite

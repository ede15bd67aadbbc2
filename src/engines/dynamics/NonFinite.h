#pragma once

namespace vyksuite
{
/** Puts a state back to its initial value when it is no longer finite. Huge but finite
    input can overflow a detector, gain or filter state; left alone, it would hold the
    product in infinity or NaN until the next prepare. */
inline void restartIfNotFinite (float& state, float initial) noexcept
{
    // The difference of a finite number with itself is 0; of infinity or NaN, NaN.
    if (state - state != 0.0f)
        state = initial;
}

inline void restartIfNotFinite (double& state, double initial) noexcept
{
    if (state - state != 0.0)
        state = initial;
}
} // namespace vyksuite

#pragma once

#include "../Lanes.h"

#include <bit>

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

/** Both lanes at once, for states whose initial value is 0: a lane that is no longer
    finite becomes 0, the other keeps its bits. */
inline void restartIfNotFinite (Double2& state) noexcept
{
    const Int2 finite = (state - state) == both (0.0);
    state = std::bit_cast<Double2> (std::bit_cast<Int2> (state) & finite);
}
} // namespace vyksuite

#pragma once

namespace vyksuite::colour
{
/** The hyperbolic tangent of eight floats at once, for the oversampled shaper, where the
    library's tanhf would cost most of the frame. Computed in double from e^(−2|x|) − 1 (an
    argument reduction by ln2 and a degree-9 polynomial, relative error below 2e-13), so each
    result is the float nearest to tanh(x) but for vanishingly rare ties, where the library's
    tanhf is off by up to 2 ulp in places. NaN stays NaN, ±inf gives ±1. */
void tanhLanes (const float* x, float* y) noexcept;

/** The same arithmetic for one value, in plain scalar code: the definition the lanes follow,
    used where fewer than eight values need it. */
float tanhLane (float x) noexcept;
} // namespace vyksuite::colour

#pragma once

#include <cmath>

namespace vyksuite
{
/** tanh(k x) / k: unity slope for small signals, limiting at +-1/k. */
inline float saturate (float x, float k) noexcept
{
    return std::tanh (k * x) / k;
}

inline double saturate (double x, double k) noexcept
{
    return std::tanh (k * x) / k;
}

/** Runs a nonlinear stage twice per sample, on the midpoint with the previous input and on
    the sample itself, through a gentle output smoother; returns the smoother after the
    second sub-step and remembers the input for the next call. */
template <typename Stage>
double oversampleTwice (float x, float& previousInput, double& decimator, Stage&& stage) noexcept
{
    const double midpoint = (static_cast<double> (previousInput) + static_cast<double> (x)) * 0.5;
    decimator = decimator + 0.65 * (stage (midpoint) - decimator);
    decimator = decimator + 0.65 * (stage (static_cast<double> (x)) - decimator);
    previousInput = x;
    return decimator;
}
} // namespace vyksuite

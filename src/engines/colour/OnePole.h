#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace vyksuite::colour
{
inline constexpr double pi = 3.141592653589793;

/** The family's one-pole low-pass coefficient for a corner frequency: 1 − e^(−2π·f/fs) with
    the corner held between 5 Hz and 0.45·fs, computed in double and used in float. */
inline float onePoleCoefficient (double frequency, double sampleRate) noexcept
{
    const double f = std::min (std::max (frequency, 5.0), 0.45 * sampleRate);
    return static_cast<float> (1.0 - std::exp (-2.0 * pi * f / sampleRate));
}

/** One step of a one-pole low-pass. A state that has decayed below 1e-20 is flushed, so a
    silent input never leaves the filter crawling through denormals. */
inline float onePoleStep (float& state, float x, float coefficient) noexcept
{
    state = state + coefficient * (x - state);
    if (std::abs (state) < 1.0e-20f)
        state = 0.0f;
    return state;
}

/** dB to a linear gain, in float as every colour product computes it. */
inline float dbToGain (float db) noexcept
{
    return std::pow (10.0f, 0.05f * db);
}

/** The output DC blocker: a first-order high-pass with its pole at 0.995. */
struct DcBlocker
{
    float previousInput = 0.0f;
    float previousOutput = 0.0f;

    float process (float x) noexcept
    {
        const float y = x - previousInput + 0.995f * previousOutput;
        previousInput = x;
        previousOutput = y;
        return y;
    }
};

/** One step of the family's xorshift noise generator; the value used is state·2^−31 − 1. */
inline std::uint32_t xorshiftStep (std::uint32_t state) noexcept
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

inline float noiseValue (std::uint32_t state) noexcept
{
    return static_cast<float> (static_cast<double> (state) * (1.0 / 2147483648.0)) - 1.0f;
}

/** The fractional part x − floor(x) of a phase that has moved less than one period out of
    [0, 1), without a call to floor. */
inline double wrapPhase (double x) noexcept
{
    if (x < 0.0)
        return x + 1.0;
    if (x >= 1.0)
        return x - 1.0;
    return x;
}

/** Reads a delay line at a fractional delay behind writePosition, linearly interpolated.
    The position is kept in double: in float a line of 46000 samples would quantise it to
    a few thousandths of a sample, which wow and glides would hear as zipper noise. */
struct DelayLinePosition
{
    std::size_t index;  ///< the sample before the read position
    float fraction;     ///< how far past it, 0 to 1
};

/** Where readDelayLine reads: the place delay samples behind writePosition. */
inline DelayLinePosition delayLinePosition (std::size_t length, std::size_t writePosition, double delay) noexcept
{
    double r = static_cast<double> (writePosition) - delay;
    while (r < 0.0)
        r += static_cast<double> (length);
    // r lies in [0, length) here: its integer part is its floor and needs no division to wrap.
    auto i = static_cast<std::size_t> (r);
    const auto fraction = static_cast<float> (r - static_cast<double> (i));
    if (i >= length)
        i -= length;
    return { i, fraction };
}

inline float readDelayLine (const float* line, std::size_t length, std::size_t writePosition, double delay) noexcept
{
    const auto [i, fraction] = delayLinePosition (length, writePosition, delay);
    const auto next = i + 1 == length ? 0 : i + 1;
    return line[i] + fraction * (line[next] - line[i]);
}
} // namespace vyksuite::colour

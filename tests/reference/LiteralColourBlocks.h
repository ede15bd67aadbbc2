#pragma once

// The colour family's shared building blocks written literally: every coefficient computed
// where it is used, every transcendental function from the standard library, in the order
// the formulas give them. The engine's caches and eight-lane kernels are checked against
// these.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vykreference::colour
{
constexpr double pi = 3.141592653589793;

/** onePoleLowPass(state, x, f): k = e^(−2π·f'/fs), f' = f held to [5, 0.45·fs];
    state += (1 − k)·(x − state) in float; flushed below 1e-20. */
inline float onePoleLowPass (double fs, float& state, float x, double f)
{
    const double corner = std::min (std::max (f, 5.0), 0.45 * fs);
    const double k = std::exp (-2.0 * pi * corner / fs);
    state = state + static_cast<float> (1.0 - k) * (x - state);
    if (std::abs (state) < 1.0e-20f)
        state = 0.0f;
    return state;
}

/** x rounded to float and back. Through a volatile: GCC 12 at -O2 and above, vectorising two
    such round trips side by side, drops the rounding. */
inline double roundedToFloat (double x)
{
    volatile float rounded = static_cast<float> (x);
    return static_cast<double> (rounded);
}

inline float dbToGain (float db)
{
    return std::pow (10.0f, 0.05f * db);
}

/** dcBlocker: y = x − x_prev + 0.995·y_prev. */
inline float dcBlocker (float& previousInput, float& previousOutput, float x)
{
    const float y = x - previousInput + 0.995f * previousOutput;
    previousInput = x;
    previousOutput = y;
    return y;
}

/** One xorshift step; the value used is float(state·2^−31) − 1. */
inline std::uint32_t xorshift (std::uint32_t state)
{
    state = state ^ (state << 13);
    state = state ^ (state >> 17);
    state = state ^ (state << 5);
    return state;
}

inline float noiseOf (std::uint32_t state)
{
    return static_cast<float> (static_cast<double> (state) * std::pow (2.0, -31.0)) - 1.0f;
}

/** A line read at position writePosition − delay: while below 0 add the length; integer
    part and fraction; linear interpolation towards the next sample. */
inline float readLine (const std::vector<float>& line, std::size_t writePosition, double delay)
{
    const auto n = static_cast<double> (line.size());
    double r = static_cast<double> (writePosition) - delay;
    while (r < 0.0)
        r += n;
    const auto i = static_cast<std::size_t> (r) % line.size();
    const auto next = (i + 1) % line.size();
    const auto fraction = static_cast<float> (r - std::floor (r));
    return line[i] + fraction * (line[next] - line[i]);
}

/** The hyperbolic tangent in float: the float nearest to tanh(x), through double precision.
    The platform's tanhf only approximates it (glibc's is off by up to 2 ulp in places); the
    engine computes tanh itself, correctly rounded but for rare ties, and is held to this. */
inline float roundedTanh (float x)
{
    return static_cast<float> (std::tanh (static_cast<double> (x)));
}

/** shapeFunction by product, with g = powf(10, 0.05·values[0]) unless noted. */
inline float shapeFunction (int id, float s, const float* values)
{
    const float g = std::pow (10.0f, 0.05f * values[0]);
    switch (id)
    {
        case 21: return (roundedTanh (g * s + 0.2f * values[2]) - roundedTanh (0.2f * values[2])) / std::sqrt (g);
        case 22: return roundedTanh (g * s * values[3]) / (values[3] * std::sqrt (g));
        case 23: return roundedTanh (g * s * (1.0f + values[1])) / std::sqrt (g);
        case 24: return (roundedTanh (g * s + values[1]) - roundedTanh (values[1])) / std::sqrt (g);
        case 25:
        case 54: return roundedTanh (g * s) / std::sqrt (g);
        case 26:
        {
            const float drive = std::pow (10.0f, 0.05f * values[2]);
            return std::atan (drive * s) / std::sqrt (drive);
        }
        case 27:
        {
            const float d = g * s;
            const float y = d >= 0.0f ? 1.0f - std::exp (-d) : -values[1] * (1.0f - std::exp (d / values[1]));
            return y / std::sqrt (g);
        }
        case 28: return (roundedTanh (3.0f * roundedTanh (g * s + values[1])) - roundedTanh (3.0f * roundedTanh (values[1]))) * 0.55f;
        case 29:
        {
            float c = values[0] * (s + values[2]);
            if (c < 0.0f)
                c = c * values[1];
            return std::asin (std::sin (1.5707964f * c)) * 0.63661975f;
        }
        case 52: return roundedTanh ((roundedTanh (2.0f * roundedTanh (0.4f * g * s) + 0.08f) - 0.07982977f) * 1.5f) * 0.55f;
        default: return s;
    }
}

/** OversampledShaper of one channel: previous input p, decimation states a and b. */
struct Shaper
{
    float p = 0.0f, a = 0.0f, b = 0.0f;

    float process (double fs, float x, int id, const float* values)
    {
        float fc = std::max (static_cast<float> (0.42 * fs), 5.0f);
        fc = static_cast<float> (std::min (static_cast<double> (fc), 0.45 * 4.0 * fs));
        const double k = std::exp (-2.0 * pi * static_cast<double> (fc) / (4.0 * fs));
        for (int i = 1; i <= 4; ++i)
        {
            const float s = (static_cast<float> (i) * (x - p)) * 0.25f + p;
            const float y = shapeFunction (id, s, values);
            a = a + static_cast<float> (1.0 - k) * (y - a);
            if (std::abs (a) < 1.0e-20f)
                a = 0.0f;
            b = b + static_cast<float> (1.0 - k) * (a - b);
            if (std::abs (b) < 1.0e-20f)
                b = 0.0f;
        }
        p = x;
        return b;
    }
};

/** A state that is not finite returns to its prepared value, 0. */
inline void restore (float& state)
{
    if (! std::isfinite (state))
        state = 0.0f;
}
} // namespace vykreference::colour

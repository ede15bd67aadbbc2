#pragma once

// The building blocks the instruments share: band-limited oscillators, the voice filter,
// the noise generator and the flush of tiny filter states.

#include <cmath>
#include <cstdint>

namespace vyksuite
{
/** Filter states smaller than this are taken as silence. */
inline float flushTiny (float x) noexcept
{
    return std::abs (x) < 1.0e-25f ? 0.0f : x;
}

/** Equal-power gain of a voice panned to the centre: sqrt ((1 - 0) / 2). */
inline float centrePanGain() noexcept
{
    return std::sqrt (0.5f);
}

/** A phase advanced by less than a cycle, back in 0..1: both candidates are computed and
    one is selected, which loops over voices turn into vector code. */
inline double wrappedPhase (double phase) noexcept
{
    const double lower = phase - 1.0;
    return lower < 0.0 ? phase : lower;
}

/** Advances a phase in cycles by an increment below one cycle. */
inline void advancePhase (double& phase, double increment) noexcept
{
    phase += increment;
    if (phase >= 1.0)
        phase -= 1.0;
}

/** The polynomial step correction around a discontinuity of an oscillator whose phase
    advances by d per sample. */
inline double polyBlep (double x, double d) noexcept
{
    if (x < d)
    {
        const double u = x / d;
        return 2.0 * u - u * u - 1.0;
    }
    if (x > 1.0 - d)
    {
        const double u = (x - 1.0) / d;
        return u * u + 2.0 * u + 1.0;
    }
    return 0.0;
}

/** Phase increment of an oscillator, kept where the step correction stays meaningful. */
inline double oscillatorIncrement (double frequency, double sampleRate) noexcept
{
    const double d = frequency / sampleRate;
    return d < 1.0e-7 ? 1.0e-7 : (d > 0.45 ? 0.45 : d);
}

inline double blepSaw (double phase, double d) noexcept
{
    return (2.0 * phase - 1.0) - polyBlep (phase, d);
}

inline double blepPulse (double phase, double d, double width) noexcept
{
    double shifted = phase - width;
    if (shifted < 0.0)
        shifted += 1.0;
    return (phase < width ? 1.0 : -1.0) + polyBlep (phase, d) - polyBlep (shifted, d);
}

/** The saw and pulse of one oscillator mixed by the shape (0 saw, 1 pulse). */
inline float sawPulseMix (double phase, double d, double width, float shape) noexcept
{
    const auto saw = static_cast<float> (blepSaw (phase, d));
    const auto pulse = static_cast<float> (blepPulse (phase, d, width));
    return saw + (pulse - saw) * shape;
}

/** Coefficients of the voice filter, a trapezoidal state-variable low-pass. */
struct VoiceFilterCoefficients
{
    double g = 0.0;      ///< tan (pi c / sr)
    double k = 2.0;      ///< damping, 2 - 1.85 r
    double scale = 1.0;  ///< 1 / (1 + g (g + k))
};

inline VoiceFilterCoefficients voiceFilterFor (double g, double k) noexcept
{
    return { g, k, 1.0 / (1.0 + g * (g + k)) };
}

/** One sample through the voice filter; the states are the voice's two floats. */
inline float voiceFilterLowPass (float* state, float x, const VoiceFilterCoefficients& c) noexcept
{
    const double s1 = state[0];
    const double s2 = state[1];
    const double band = (s1 + c.g * (static_cast<double> (x) - s2)) * c.scale;
    const double low = s2 + c.g * band;
    state[0] = flushTiny (static_cast<float> (2.0 * band - s1));
    state[1] = flushTiny (static_cast<float> (2.0 * low - s2));
    return static_cast<float> (low);
}

/** The shared white noise: one xorshift step, a value in -1..1. */
inline float nextNoise (std::uint32_t& state) noexcept
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float> (state >> 8) * 1.192093e-07f - 1.0f;
}
} // namespace vyksuite

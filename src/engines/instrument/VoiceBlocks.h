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

/** max (v, 0), as arithmetic rather than a choice (exact: v + |v| is 2v or 0), so that
    loops of it become vector code. */
inline double positivePart (double v) noexcept
{
    return 0.5 * (v + std::abs (v));
}

/** The polynomial step correction around a discontinuity of an oscillator whose phase
    advances by d per sample (inverseD = 1 / d, d at most 0.45): 2u - u^2 - 1 with u = x / d
    just after the step, u^2 + 2u + 1 with u = (x - 1) / d just before it, else 0. Written
    as the difference of two squared positive parts, which is the same polynomial. */
inline double polyBlep (double x, double inverseD) noexcept
{
    const double after = positivePart (1.0 - x * inverseD);
    const double before = positivePart (1.0 + (x - 1.0) * inverseD);
    return before * before - after * after;
}

/** Phase increment of an oscillator (cycles per sample), kept to 1e-7..0.45, where the step
    correction stays meaningful. */
inline double clampedIncrement (double d) noexcept
{
    return d < 1.0e-7 ? 1.0e-7 : (d > 0.45 ? 0.45 : d);
}

inline double oscillatorIncrement (double frequency, double sampleRate) noexcept
{
    return clampedIncrement (frequency / sampleRate);
}

inline double blepSaw (double phase, double inverseD) noexcept
{
    return (2.0 * phase - 1.0) - polyBlep (phase, inverseD);
}

/** +1 below the width, -1 from it on, with both steps corrected. */
inline double blepPulse (double phase, double inverseD, double width) noexcept
{
    // The phase of the falling step, wrapped without a branch; the level from the sign of
    // -(phase - width), which is -0 when they are equal.
    double shifted = phase - width;
    shifted += 0.5 * (1.0 - std::copysign (1.0, shifted));
    return std::copysign (1.0, -(phase - width)) + polyBlep (phase, inverseD) - polyBlep (shifted, inverseD);
}

/** The saw and pulse of one oscillator mixed by the shape (0 saw, 1 pulse). */
inline float sawPulseMix (double phase, double inverseD, double width, float shape) noexcept
{
    const auto saw = static_cast<float> (blepSaw (phase, inverseD));
    const auto pulse = static_cast<float> (blepPulse (phase, inverseD, width));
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

/** Exponential decays e^(-t / tau) of a voice's time t, each advanced by one multiplication
    per frame instead of an exponential. Restarted from the time itself whenever a time
    constant may have changed; values below 1e-30 are taken as 0. */
struct VoiceDecays
{
    static constexpr int maxDecays = 5;

    double value[maxDecays] {};
    double step[maxDecays] {};
    std::uint64_t version = 0;  ///< the settings the time constants belong to; 0: not started

    /** Decay k with time constant tau (seconds) at time t. */
    void restart (int k, double tau, double t, double sampleRate) noexcept;

    /** Decay k at the current frame; then one frame on. */
    double take (int k) noexcept
    {
        const double v = value[k];
        const double next = v * step[k];
        value[k] = next < 1.0e-30 ? 0.0 : next;
        return v;
    }
};

/** The shared white noise: one xorshift step, a value in -1..1. */
inline float nextNoise (std::uint32_t& state) noexcept
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float> (state >> 8) * 1.192093e-07f - 1.0f;
}
} // namespace vyksuite

#pragma once

// The building blocks of the literal instruments: the voice record, the band-limited
// oscillator, the voice filter designed from its cutoff on every sample, the noise and the
// drums' sines. Used by LiteralInstrument.h.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vykreference
{
inline constexpr double literalPi = 3.141592653589793;

struct LiteralVoice
{
    int note = -1;
    int stage = 0;
    int kind = 0;
    bool held = false;
    std::uint64_t start = 0;
    double pitch = 60.0;
    double time = 0.0;
    float velocity = 0.0f;
    float level = 0.0f;
    float feedback = 0.0f;
    float filter[2] {};
    float noiseFilter = 0.0f;
    double phases[6] {};

    void clear()
    {
        *this = LiteralVoice {};
    }
};

inline double literalFrac (double x)
{
    return x - std::floor (x);
}

inline double literalBlep (double x, double d)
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

/** A PolyBLEP oscillator's saw and pulse at a phase; the phase then advances. */
struct LiteralOscillator
{
    double saw, pulse;

    LiteralOscillator (double& phase, double frequency, double width, double sampleRate)
    {
        const double d = std::clamp (frequency / sampleRate, 1.0e-7, 0.45);
        saw = (2.0 * phase - 1.0) - literalBlep (phase, d);
        pulse = (phase < width ? 1.0 : -1.0) + literalBlep (phase, d) - literalBlep (literalFrac (phase - width), d);
        phase = literalFrac (phase + d);
    }

    float mix (float shape) const
    {
        const auto s = static_cast<float> (saw);
        const auto p = static_cast<float> (pulse);
        return s + (p - s) * shape;
    }
};

inline float literalFlush (float x)
{
    return std::abs (x) < 1.0e-25f ? 0.0f : x;
}

/** The voice filter, designed from its cutoff and resonance on every sample. */
inline float literalVoiceFilter (float* state, float x, double cutoff, double resonance, double sampleRate)
{
    const double c = std::clamp (cutoff, 10.0, 0.42 * sampleRate);
    const double g = std::tan (literalPi * c / sampleRate);
    const double k = 2.0 - 1.85 * resonance;
    const double s1 = state[0], s2 = state[1];
    const double band = (s1 + g * (static_cast<double> (x) - s2)) / (1.0 + g * (g + k));
    const double low = s2 + g * band;
    state[0] = literalFlush (static_cast<float> (2.0 * band - s1));
    state[1] = literalFlush (static_cast<float> (2.0 * low - s2));
    return static_cast<float> (low);
}

inline float literalNoise (std::uint32_t& n)
{
    n ^= n << 13;
    n ^= n >> 17;
    n ^= n << 5;
    return static_cast<float> (n >> 8) * 1.192093e-07f - 1.0f;
}

/** A plain sine oscillator at a frequency limited to 0.45 sr: value, then step. */
inline float literalDrumSine (double& phase, double frequency, double sampleRate)
{
    const double limited = std::min (frequency, 0.45 * sampleRate);
    const auto value = static_cast<float> (std::sin (2.0 * literalPi * phase));
    phase = literalFrac (phase + limited / sampleRate);
    return value;
}
} // namespace vykreference

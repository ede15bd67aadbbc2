#pragma once

// The state of the time family and its building blocks, written literally: a delay line with
// the clamped, linearly interpolated read, the damping low-pass with its pole computed from
// the cutoff every time, the decay gain with its power every time. Samples and gains are
// floats; delays, phases and filter poles are doubles.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vykreference::timeliteral
{
constexpr double pi = M_PI;

struct Line
{
    std::vector<float> x;
    int w = 0;

    void resize (int n)
    {
        x.assign (static_cast<std::size_t> (n), 0.0f);
        w = 0;
    }

    int size() const { return static_cast<int> (x.size()); }

    /** Stores the sample (0 for one that is not finite) and advances. */
    void write (float v)
    {
        x[static_cast<std::size_t> (w)] = std::isfinite (v) ? v : 0.0f;
        w = w + 1;
        if (w == size())
            w = 0;
    }

    float read (double d) const
    {
        const int n = size();
        if (! (d >= 1.0))
            d = 1.0;
        if (d > n - 2)
            d = n - 2;
        double r = w - d;
        if (r < 0.0)
            r = r + n;
        if (r >= n)
            return x[0];
        const int i = static_cast<int> (std::floor (r));
        const double f = r - i;
        const int next = (i + 1) % n;
        return static_cast<float> (x[static_cast<std::size_t> (i)] + (x[static_cast<std::size_t> (next)] - x[static_cast<std::size_t> (i)]) * f);
    }
};

/** Every memory of the engine, as listed with its data model. */
struct State
{
    double s = 48000.0;
    Line main[2], aux[2], bank[8], shortLine[12];
    float lp[8] {};
    double lfo = 0.0;
    double second[2] {};
    double rotorSpeed = 0.0, drumPhase = 0.0;
    double clock = 0.0;
    float held[2] {};
    std::uint32_t noise = 1;
    float phaser[2][12] {};
    float phaserOut[2] {};
    float ring[2][129] {};
    int ringWrite = 0;
    float hilbert[129] {};

    double ms (double milliseconds) const { return milliseconds * 0.001 * s; }
};

/** tanh of a float, evaluated in double and rounded to float. */
inline float tanhOf (float x) { return static_cast<float> (std::tanh (static_cast<double> (x))); }

inline float flush (float v) { return std::abs (v) < 1.0e-25f ? 0.0f : v; }

/** The damping low-pass: a = exp(-2 pi min(f, 0.45 s) / s), y += (x - y)(1 - a), flushed. */
inline float lowPass (float& y, float x, double frequency, double s)
{
    const double a = std::exp (-2.0 * pi * std::min (frequency, 0.45 * s) / s);
    y = flush (static_cast<float> (y + (x - y) * (1.0 - a)));
    return y;
}

inline float decayGain (double samples, double seconds, double s)
{
    return static_cast<float> (std::min (0.9995, std::pow (10.0, -3.0 * samples / (seconds * s))));
}

inline void advance (double& phase, double f, double s)
{
    phase = phase + f / s;
    phase = phase - std::floor (phase);
}

inline float allPass (Line& line, double d, float c, float x)
{
    const float u = line.read (d) - c * x;
    line.write (x + c * u);
    return u;
}

inline void widthStage (float a, float b, float width, float& left, float& right)
{
    const float mid = (a + b) / 2.0f;
    const float side = width * (a - b) / 2.0f;
    left = mid + side;
    right = mid - side;
}

/** One frame as the algorithms see it. */
struct Frame
{
    float L, R;           // cleaned inputs
    float dryL, dryR;     // the dry pair (42 and 48 replace it)
    float wetL = 0.0f, wetR = 0.0f;
};
} // namespace vykreference::timeliteral

#pragma once

// The small building blocks every algorithm of the time family is made of. Samples and
// gains are floats; delays, phases and filter coefficients are doubles. What runs on every
// frame takes its sines, cosines, tangents and exponentials from FastMath.h.

#include "../FastMath.h"
#include "DelayLine.h"

#include <algorithm>
#include <cmath>

namespace vyksuite::timeblocks
{
inline constexpr double twoPi = 6.283185307179586476925286766559;
inline constexpr double pi = 3.141592653589793238462643383279;

/** A time in milliseconds as a delay in samples. */
inline double msToSamples (double ms, double rate) noexcept { return ms * 0.001 * rate; }

/** The pole a of the damping low-pass at cutoff f, limited to 0.45 of the rate. */
inline double dampingPole (double frequency, double rate) noexcept
{
    return std::exp (-twoPi * std::min (frequency, 0.45 * rate) / rate);
}

/** Loop gain for a loop of the given length to fall by 60 dB in `seconds`, capped so that
    very short loops still decay. */
inline float decayGain (double loopSamples, double seconds, double rate) noexcept
{
    return static_cast<float> (std::min (0.9995, std::pow (10.0, -3.0 * loopSamples / (seconds * rate))));
}

/** tanh of a float sample, evaluated in double and rounded once. One exponential does it,
    the inline one (within 1e-14 of the library's): the single-precision library tanh costs
    several times as much. */
inline float saturate (float x) noexcept
{
    if (x > 10.0f)
        return 1.0f;  // tanh (10) rounds to 1 in float
    if (x < -10.0f)
        return -1.0f;
    const double d = x;
    if (std::abs (d) < 1.0e-4)
        return static_cast<float> (d - d * d * d / 3.0);  // where e - 1 would cancel
    const double e = fastmath::fastExpInRange (2.0 * d);
    return static_cast<float> ((e - 1.0) / (e + 1.0));
}

/** saturate, bit for bit, with every case computed and one chosen, so that loops of it
    become vector code. (Far beyond 10 the exponential is garbage, and not chosen.) */
inline float saturateSideBySide (float x) noexcept
{
    const double d = x;
    const double small = d - d * d * d / 3.0;
    const double e = fastmath::fastExpInRange (2.0 * d);
    const double large = (e - 1.0) / (e + 1.0);
    double y = choose (std::abs (d) < 1.0e-4, small, large);
    y = choose (x > 10.0f, 1.0, y);
    y = choose (x < -10.0f, -1.0, y);
    return static_cast<float> (y);
}

/** Memories below 1e-25 are dropped, so a decaying tail ends in true silence. */
inline float flush (float x) noexcept { return std::abs (x) < 1.0e-25f ? 0.0f : x; }

/** One step of the damping low-pass, with (1 - a) given; the memory is flushed. */
inline float dampingStep (float& memory, float x, double oneMinusPole) noexcept
{
    memory = flush (static_cast<float> (memory + (x - memory) * oneMinusPole));
    return memory;
}

/** Advances a phase in [0, 1) by f / rate. */
inline double advancePhase (double& phase, double frequency, double rate) noexcept
{
    phase += frequency / rate;
    phase -= std::floor (phase);
    return phase;
}

/** Schroeder all-pass on a delay line: read before write, coefficient c. */
inline float allPass (DelayLine& line, double delaySamples, float c, float x) noexcept
{
    const float u = line.read (delaySamples) - c * x;
    line.write (x + c * u);
    return u;
}

/** The same all-pass at a fixed tap. */
inline float allPass (DelayLine& line, const DelayLine::Tap& tap, float c, float x) noexcept
{
    const float u = line.read (tap) - c * x;
    line.write (x + c * u);
    return u;
}

/** The all-pass at a fixed tap for each of `run` frames, one after the other: out[k] is what
    the frame of x[k] gives (out is not x). The line is read for as many frames at once as
    lie nearer than its tap, then written for them: the whole run when the tap lies further
    back than the run is long, otherwise in pieces. */
inline void allPassRun (DelayLine& line, const DelayLine::Tap& tap, float c, const float* x, float* out, int run) noexcept
{
    const int piece = std::min (run, std::max (1, tap.whole - 1));
    for (int start = 0; start < run; start += piece)
    {
        const int n = std::min (piece, run - start);
        float written[DelayLine::longestRun];
        line.readRun (tap, 0, n, out + start);
        for (int k = 0; k < n; ++k)
        {
            const float u = out[start + k] - c * x[start + k];
            out[start + k] = u;
            written[k] = x[start + k] + c * u;
        }
        line.writeRun (written, n);
    }
}

/** The stereo width stage: the side of the pair scaled by width. */
inline void widthStage (float a, float b, float width, float& left, float& right) noexcept
{
    const float mid = (a + b) / 2.0f;
    const float side = width * (a - b) / 2.0f;
    left = mid + side;
    right = mid - side;
}

/** The width stage on the wet pairs (a[k], b[k]) of a run, each mixed at `mix` with the dry
    pair (left[k], right[k]) it replaces: the end of a frame, for a run. */
inline void widthAndMixRun (float* left, float* right, const float* a, const float* b, float width, float mix, int run) noexcept
{
    for (int k = 0; k < run; ++k)
    {
        float wetL, wetR;
        widthStage (a[k], b[k], width, wetL, wetR);
        left[k] = left[k] + (wetL - left[k]) * mix;
        right[k] = right[k] + (wetR - right[k]) * mix;
    }
}
} // namespace vyksuite::timeblocks

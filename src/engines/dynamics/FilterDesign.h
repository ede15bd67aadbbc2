#pragma once

#include "BiquadSection.h"

#include <algorithm>
#include <cmath>

namespace vyksuite
{
/** Gives a section another section's design (coefficients and key) and keeps its own
    state: the same as designing it with the same request, without computing it twice. */
inline void copyDesign (BiquadSection& to, const BiquadSection& from) noexcept
{
    to.b0 = from.b0;
    to.b1 = from.b1;
    to.b2 = from.b2;
    to.a1 = from.a1;
    to.a2 = from.a2;
    to.frequency = from.frequency;
    to.q = from.q;
    to.gainDb = from.gainDb;
    to.sampleRate = from.sampleRate;
    to.type = from.type;
}

/** The sine and cosine of a section's normalised frequency, as its design computes them. */
struct SineCosine
{
    double s = 0.0, c = 1.0;

    static SineCosine of (const BiquadSection& designed) noexcept
    {
        const double w0 = 6.283185307179586 * designed.frequency / designed.sampleRate;
        return { std::sin (w0), std::cos (w0) };
    }
};

/** Redesigns a bell that update () designed for its frequency, q and rate with another gain:
    the same coefficients update () gives, without the sine and cosine it would compute
    again. The key records the gain; an unchanged gain changes nothing. */
inline void updatePeakGain (BiquadSection& section, double gainDb, const SineCosine& sc) noexcept
{
    if (section.type == peak && gainDb == section.gainDb)
        return;
    section.type = peak;
    section.gainDb = gainDb;

    const double A = std::pow (10.0, gainDb / 40.0);
    const double alpha = sc.s / (2.0 * section.q);
    const double ra0 = 1.0 + alpha / A;
    section.b0 = (1.0 + alpha * A) / ra0;
    section.b1 = (-2.0 * sc.c) / ra0;
    section.b2 = (1.0 - alpha * A) / ra0;
    section.a1 = (-2.0 * sc.c) / ra0;
    section.a2 = (1.0 - alpha / A) / ra0;
}

/** update (bandPass, frequency, q, 0, sampleRate): the same key, clamps and arithmetic,
    without the other responses, for the resonators that are redesigned on every frame. */
inline void updateBandPass (BiquadSection& section, double frequency, double q, double sampleRate) noexcept
{
    double f = std::max (frequency, 5.0);
    f = std::min (f, 0.45 * sampleRate);
    const double qc = std::clamp (q, 0.2, 20.0);
    if (section.type == bandPass && f == section.frequency && qc == section.q && section.gainDb == 0.0 && sampleRate == section.sampleRate)
        return;

    section.type = bandPass;
    section.frequency = f;
    section.q = qc;
    section.gainDb = 0.0;
    section.sampleRate = sampleRate;

    const double w0 = 6.283185307179586 * f / sampleRate;
    const double sine = std::sin (w0);
    const double cosine = std::cos (w0);
    const double alpha = sine / (2.0 * qc);
    const double a0 = 1.0 + alpha;
    section.b0 = alpha / a0;
    section.b1 = 0.0 / a0;
    section.b2 = -alpha / a0;
    section.a1 = (-2.0 * cosine) / a0;
    section.a2 = (1.0 - alpha) / a0;
}

/** One float sample through a section, converted back to float, as every cascade runs. */
inline float runSection (BiquadSection& section, float x) noexcept
{
    return static_cast<float> (section.processSample (static_cast<double> (x)));
}
} // namespace vyksuite

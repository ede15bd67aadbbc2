#pragma once

// The building blocks of the literal dynamics engine: the engine record as plain fields, a
// second-order section designed from scratch on every sample, the envelope step, level
// conversions and the soft-knee gain computer, each written step by step as the arithmetic
// is defined, with no caching and no shortcuts. The literal products are in the files
// beside this one; LiteralDynamics.h puts them together behind the engine's frame.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vykreference
{
enum LiteralFilterType
{
    literalLowPass,
    literalHighPass,
    literalBandPass,
    literalPeak,
    literalLowShelf,
    literalHighShelf
};

/** A transposed direct form II section whose coefficients are computed for every sample. */
struct LiteralSection
{
    double z1 = 0.0, z2 = 0.0;

    static double flush (double v) { return std::abs (v) < 1.0e-25 ? 0.0 : v; }

    double run (double x, LiteralFilterType type, double frequency, double q, double gainDb, double fs)
    {
        double f = std::max (frequency, 5.0);
        f = std::min (f, 0.45 * fs);
        const double qc = std::min (std::max (q, 0.2), 20.0);
        const double w0 = 6.283185307179586 * f / fs;
        const double s = std::sin (w0);
        const double c = std::cos (w0);
        const double A = std::pow (10.0, gainDb / 40.0);
        const double alpha = s / (2.0 * qc);

        double b0 = 0, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
        if (type == literalLowPass)
        {
            b0 = (1.0 - c) / 2.0; b1 = 1.0 - c; b2 = (1.0 - c) / 2.0;
            a0 = 1.0 + alpha; a1 = -2.0 * c; a2 = 1.0 - alpha;
        }
        else if (type == literalHighPass)
        {
            b0 = (1.0 + c) / 2.0; b1 = -(1.0 + c); b2 = (1.0 + c) / 2.0;
            a0 = 1.0 + alpha; a1 = -2.0 * c; a2 = 1.0 - alpha;
        }
        else if (type == literalBandPass)
        {
            b0 = alpha; b1 = 0.0; b2 = -alpha;
            a0 = 1.0 + alpha; a1 = -2.0 * c; a2 = 1.0 - alpha;
        }
        else if (type == literalPeak)
        {
            b0 = 1.0 + alpha * A; b1 = -2.0 * c; b2 = 1.0 - alpha * A;
            a0 = 1.0 + alpha / A; a1 = -2.0 * c; a2 = 1.0 - alpha / A;
        }
        else
        {
            // Shelves: q is the slope S, acting as if held within [0.25, 1].
            const double E = qc < 0.25 ? 3.0 : (qc > 1.0 ? 0.0 : 1.0 / qc - 1.0);
            const double beta = 2.0 * std::sqrt (A) * (s / 2.0) * std::sqrt ((A + 1.0 / A) * E + 2.0);
            if (type == literalLowShelf)
            {
                b0 = A * ((A + 1.0) - (A - 1.0) * c + beta);
                b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * c);
                b2 = A * ((A + 1.0) - (A - 1.0) * c - beta);
                a0 = (A + 1.0) + (A - 1.0) * c + beta;
                a1 = -2.0 * ((A - 1.0) + (A + 1.0) * c);
                a2 = (A + 1.0) + (A - 1.0) * c - beta;
            }
            else
            {
                b0 = A * ((A + 1.0) + (A - 1.0) * c + beta);
                b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c);
                b2 = A * ((A + 1.0) + (A - 1.0) * c - beta);
                a0 = (A + 1.0) - (A - 1.0) * c + beta;
                a1 = 2.0 * ((A - 1.0) - (A + 1.0) * c);
                a2 = (A + 1.0) - (A - 1.0) * c - beta;
            }
        }
        b0 /= a0; b1 /= a0; b2 /= a0; a1 /= a0; a2 /= a0;

        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        z1 = flush (z1);
        z2 = flush (z2);
        return y;
    }

    /** Float in, float out, as every product runs its sections. */
    float runFloat (float x, LiteralFilterType type, double frequency, double q, double gainDb, double fs)
    {
        return static_cast<float> (run (static_cast<double> (x), type, frequency, q, gainDb, fs));
    }

    /** A state that is no longer finite puts the section back to rest. */
    void restartIfNotFinite()
    {
        if (! std::isfinite (z1) || ! std::isfinite (z2))
            z1 = z2 = 0.0;
    }
};

/** The engine record, field by field. */
struct LiteralDynamicsState
{
    double fs = 44100.0;
    double lfoPhase = 0.0;
    int maxLookaheadSamples = 0;
    int holdCounter = 0;
    bool gateOpen = false;
    std::uint64_t frameCounter = 0;
    float reductionDb = 0.0f;
    float feedbackPeak = 0.0f;
    std::array<float, 4> bandGainDb {};
    std::array<std::array<LiteralSection, 2>, 16> filters {};
    std::array<float, 8> envelopes {};
    std::array<float, 8> gains {};
    std::array<float, 4> crossoverStates {};
    std::array<std::array<double, 4>, 2> ladderStages {};
    std::array<float, 2> previousInput {};
    std::array<double, 2> decimatorStates {};
    std::vector<std::array<float, 2>> ring;

    LiteralDynamicsState() { gains.fill (1.0f); }
};

/** One envelope step: the time floored at 0.001 ms (compared in float), the coefficient in
    double, the step in float; a step that no longer moves the state takes the target. */
inline void literalStepNoFlush (float& state, float target, float timeMs, double fs)
{
    const float t = timeMs > 0.001f ? timeMs : 0.001f;
    const double k = std::expm1 (-1.0 / ((static_cast<double> (t) * fs) * 0.001));
    const float next = state - static_cast<float> (k) * (target - state);
    state = next == state ? target : next;
}

inline void literalStep (float& state, float target, float timeMs, double fs)
{
    literalStepNoFlush (state, target, timeMs, fs);
    if (std::abs (state) < 1.0e-25f)
        state = 0.0f;
}

inline float literalLevelDb (float e) { return 20.0f * std::log10 (std::max (e, 1.0e-12f)); }

inline float literalDbToGain (float d) { return std::pow (10.0f, 0.05f * d); }

inline float literalSoftKnee (float o, float slope, float W)
{
    if (W <= 0.0f)
        return slope * std::max (o, 0.0f);
    if (o <= -W / 2.0f)
        return 0.0f;
    if (o < W / 2.0f)
        return slope * (o + W / 2.0f) * (o + W / 2.0f) / (2.0f * W);
    return slope * o;
}

inline void literalRestart (float& v, float initial)
{
    if (! std::isfinite (v))
        v = initial;
}

inline void literalRestart (double& v, double initial)
{
    if (! std::isfinite (v))
        v = initial;
}

/** What a product hands to the frame. */
struct LiteralWet
{
    float left, right, mix, reduction;
};
} // namespace vykreference

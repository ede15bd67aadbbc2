/*
 * Two per-sample stereo effects that take their parameters from a flat array and keep all memory
 * in a shared LiteralDynamicsState. literalLadder follows the input peak to move the cutoff of a
 * four-stage nonlinear ladder, runs each channel twice per sample and smooths the two results down
 * to one. literalVowelFilter sums three band-passed formants whose frequencies glide between five
 * rows of a table under a sine LFO. After computing the sample, both pass their state through a
 * restart step, then return the gained wet pair with the mix percentage turned into a fraction.
 */
#pragma once

// Products 19 and 20, literally: the twice-oversampled nonlinear ladder and the vowel
// resonators.

#include "LiteralDynamicsState.h"

namespace vykreference
{
inline LiteralWet literalLadder (LiteralDynamicsState& s, const float* p, float xL, float xR)
{
    const float cutoff = p[0], resonance = p[1], drive = p[2], tracking = p[3], response = p[4], output = p[5], mix = p[6];
    const float peakIn = std::max (std::abs (xL), std::abs (xR));

    float& e = s.envelopes[0];
    // The envelope moves with coefficient response while the peak rises and with three times
    // response while it falls.
    literalStep (e, peakIn, peakIn > e ? response : 3.0f * response, s.fs);

    // Tracking is counted in octaves at full envelope: cutoff 1000, tracking 2 and envelope 0.5
    // give 2^1 × 1000 = 2000 Hz, which is then held between 20 Hz and 0.4 fs.
    const float octaves = tracking * std::clamp (e, 0.0f, 1.0f);
    double fc = static_cast<double> (std::pow (2.0f, octaves) * cutoff);
    fc = std::max (fc, 20.0);
    fc = std::min (fc, 0.4 * s.fs);

    // The warp uses 2 fs because each sample is processed twice. G is the one-pole gain, k the
    // resonance feedback, and D divides the input to the first tanh by 1 + kG⁴.
    const double g = std::tan (3.141592653589793 * fc / (2.0 * s.fs));
    const double G = g / (1.0 + g);
    const double k = 3.95 * static_cast<double> (resonance);
    const double d = static_cast<double> (literalDbToGain (drive));
    const double c = 1.0 + 0.5 * static_cast<double> (resonance);
    const double D = 1.0 + k * (G * G * G * G);

    const float x[2] = { xL, xR };
    float out[2];
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        auto& st = s.ladderStages[ch];
        double& z = s.decimatorStates[ch];
        float& q = s.previousInput[ch];
        // The first sub-sample is the midpoint of the previous and current inputs and the second
        // is the current input; both are scaled by the drive gain.
        const double u[2] = { (static_cast<double> (q + x[ch]) * 0.5) * d, static_cast<double> (x[ch]) * d };
        for (double input : u)
        {
            // Estimate of the weighted stage states that is fed back and subtracted from the input
            // before saturation.
            const double S = k * ((G * G * G) * st[0] + (G * G) * st[1] + G * st[2] + st[3]) / (1.0 + g);
            const double v = std::tanh ((input - S) / D);
            double a = v;
            for (int n = 0; n < 4; ++n)
            {
                // Each stage moves by G times the difference between the saturated input and its
                // saturated state, then stores y + t as its next state.
                const double t = G * (std::tanh (a) - std::tanh (st[static_cast<std::size_t> (n)]));
                const double y = st[static_cast<std::size_t> (n)] + t;
                st[static_cast<std::size_t> (n)] = y + t;
                a = y;
            }
            // One-pole smoothing runs on both sub-samples, but only the value after the second is
            // output, scaled by 1 + 0.5 × resonance.
            z = z + 0.65 * (a - z);
        }
        out[ch] = static_cast<float> (z * c);
        // Saved so the next call can form its midpoint.
        q = x[ch];
    }

    literalRestart (s.envelopes[0], 0.0f);
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        for (auto& v : s.ladderStages[ch])
            literalRestart (v, 0.0);
        literalRestart (s.decimatorStates[ch], 0.0);
        literalRestart (s.previousInput[ch], 0.0f);
    }
    return { out[0] * literalDbToGain (output), out[1] * literalDbToGain (output), 0.01f * mix, 0.0f };
}

inline LiteralWet literalVowelFilter (LiteralDynamicsState& s, const float* p, float xL, float xR)
{
    const float vowel = p[0], morph = p[1], rate = p[2], depth = p[3], resonance = p[4], shift = p[5], output = p[6], mix = p[7];
    const float T[5][3] = {
        { 800, 1150, 2900 }, { 400, 1700, 2600 }, { 300, 2200, 3000 }, { 500, 800, 2600 }, { 350, 650, 2400 },
    };
    const float weights[3] = { 1.0f, 0.7f, 0.4f };

    // Position from 0 to 4 along the five vowel rows; outside that range it sticks to the first or
    // last row with no blend. Example: 1.25 gives rows 1 and 2 with phi 0.25, and exactly 4 gives
    // row 4 twice.
    const float pos = (vowel + morph) + static_cast<float> (std::sin (s.lfoPhase)) * depth;
    int i, j;
    float phi;
    if (pos < 0.0f)
    {
        i = j = 0;
        phi = 0.0f;
    }
    else if (pos > 4.0f)
    {
        i = j = 4;
        phi = 0.0f;
    }
    else
    {
        i = static_cast<int> (pos);
        j = std::min (i + 1, 4);
        phi = pos - static_cast<float> (i);
    }

    const float shiftRatio = std::pow (2.0f, shift / 12.0f);
    float sumL = 0.0f, sumR = 0.0f;
    for (int n = 0; n < 3; ++n)
    {
        // Interpolation happens in the log domain, so halfway between 400 and 300 Hz gives about
        // 346 Hz, not 350; the result is then transposed by shift semitones.
        const float f = std::exp ((1.0f - phi) * std::log (T[i][n]) + phi * std::log (T[j][n])) * shiftRatio;
        const float yL = s.filters[static_cast<std::size_t> (n)][0].runFloat (xL, literalBandPass, f, resonance, 0.0, s.fs);
        const float yR = s.filters[static_cast<std::size_t> (n)][1].runFloat (xR, literalBandPass, f, resonance, 0.0, s.fs);
        sumL += weights[n] * yL;
        sumR += weights[n] * yR;
    }

    // The LFO phase is in radians and is wrapped by at most one cycle per call.
    s.lfoPhase = s.lfoPhase + 6.283185307179586 * static_cast<double> (rate) / s.fs;
    if (s.lfoPhase >= 6.283185307179586)
        s.lfoPhase -= 6.283185307179586;

    for (std::size_t n = 0; n < 3; ++n)
        for (auto& section : s.filters[n])
            section.restartIfNotFinite();
    return { sumL * literalDbToGain (output), sumR * literalDbToGain (output), 0.01f * mix, 0.0f };
}
} // namespace vykreference

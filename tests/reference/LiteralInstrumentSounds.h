/*
 * One sample-generating function per enveloped product, each called once per frame after the
 * envelope has run. The voice's note, phases, feedback, filter state and elapsed time carry their
 * memory between calls. Parameters are read by fixed index, the frequency arrives already bent and
 * capped, and some functions take the shared LFO phase in cycles. Those that write P set a pan
 * position that the caller turns into equal-power gains. The FM and pitch-drop functions advance
 * their phases in two half-steps per call and average the two results.
 */
#pragma once

// The sound of each enveloped instrument, literally: every sine, exponential, power and
// tangent computed by the standard library on every sample. Used by LiteralInstrument.h.

#include "LiteralInstrumentVoices.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vykreference
{
/** The polyphonic subtractive synthesiser (55). */
inline float literalPolySynth (LiteralVoice& v, const float* p, double f, double lfo, double sr, float& P)
{
    // Vibrato in semitones of depth p[13]; the detune p[6] is in cents split evenly, so 10 puts
    // the oscillators 5 cents below and 5 above.
    const double V = std::pow (2.0, std::sin (2.0 * literalPi * lfo) * p[13] / 12.0);
    const double D = std::pow (2.0, p[6] / 2400.0);
    const LiteralOscillator one (v.phases[0], f * V / D, p[7], sr);
    const LiteralOscillator two (v.phases[1], f * V * D, p[7], sr);
    // Each oscillator blends saw into pulse by p[5], with pulse width p[7], and the two are
    // averaged.
    const float x = (one.mix (p[5]) + two.mix (p[5])) / 2.0f;
    // Cutoff rises (note − 60) × p[11] / 12 octaves with the key plus p[10] octaves at full
    // envelope level: note 72 with p[11] = 1 adds one octave.
    const double cutoff = p[8] * std::pow (2.0, (v.note - 60) * static_cast<double> (p[11]) / 12.0 + static_cast<double> (v.level) * p[10]);
    // Pan spreads by note modulo 7: note 60 gives 4/3 − 1 ≈ 0.33 before scaling by p[14] × 0.7.
    P = (static_cast<float> (v.note % 7) / 3.0f - 1.0f) * p[14] * 0.7f;
    return literalVoiceFilter (v.filter, x, cutoff, p[9], sr);
}

/** The monophonic lead and bass (56). */
inline float literalMonoSynth (LiteralVoice& v, const float* p, double f, double sr)
{
    const LiteralOscillator main (v.phases[0], f, p[6], sr);
    // The sub is a square one octave down, mixed at p[7] and divided by 1 + p[7] so the blend
    // keeps its scale; tanh then applies drive p[12].
    const LiteralOscillator sub (v.phases[1], f / 2.0, 0.5, sr);
    const float mix = (main.mix (p[5]) + static_cast<float> (sub.pulse) * p[7]) / (1.0f + p[7]);
    const auto s0 = static_cast<float> (std::tanh (static_cast<double> (mix * (1.0f + p[12]))));
    const double cutoff = p[8] * std::pow (2.0, static_cast<double> (v.level) * p[10]);
    return literalVoiceFilter (v.filter, s0, cutoff, p[9], sr);
}

/** The four-operator FM synthesiser (57). */
inline float literalFmSynth (LiteralVoice& v, const float* p, double f, double sr)
{
    // Modulation scale starts at 1 and decays towards p[15] with time constant p[14] seconds.
    const double m = p[15] + (1.0 - p[15]) * std::exp (-v.time / p[14]);
    const double ratio[4] = { p[5], p[6], p[7], p[8] };
    double frequency[4];
    // Phases step by frequency / (2 sr) twice per call, so the 0.8 sr cap is 0.4 of the doubled
    // rate.
    for (int k = 0; k < 4; ++k)
        frequency[k] = std::min (ratio[k] * f, 0.8 * sr);

    float out[2];
    for (int sub = 0; sub < 2; ++sub)
    {
        const double a1 = 2.0 * literalPi * v.phases[0];
        const double a2 = 2.0 * literalPi * v.phases[1];
        const double a3 = 2.0 * literalPi * v.phases[2];
        const double a4 = 2.0 * literalPi * v.phases[3];
        // Serial chain op4 → op3 → op2 → op1 with op4 fed back from its previous half-step.
        const auto op4 = static_cast<float> (std::sin (a4 + static_cast<double> (p[12]) * v.feedback));
        const auto op3 = static_cast<float> (std::sin (a3 + p[11] * m * op4));
        const auto op2 = static_cast<float> (std::sin (a2 + p[10] * m * op3));
        const auto chain = static_cast<float> (std::sin (a1 + p[9] * m * op2));
        const auto sin2 = static_cast<float> (std::sin (a2));
        // Alternative routing: op1 modulated by a plain op2 sine, averaged with op3; p[13] blends
        // from the chain towards it.
        const auto pair = static_cast<float> (std::sin (a1 + p[9] * m * sin2));
        out[sub] = chain + ((pair + op3) / 2.0f - chain) * p[13];
        v.feedback = op4;
        for (int k = 0; k < 4; ++k)
            v.phases[k] = literalFrac (v.phases[k] + frequency[k] / (2.0 * sr));
    }
    return (out[0] + out[1]) / 2.0f;
}

/** The spectral wavetable synthesiser (58). */
inline float literalSpectralSynth (LiteralVoice& v, const float* p, double f, double lfo, double sr, const std::vector<float>& tables)
{
    // Table level grows with log2 of how far 128 harmonics would pass 0.45 sr. At 48 kHz, 337.5 Hz
    // gives 128 × 337.5 = 43200 = 2 × 21600, so L = 2; adjacent levels are crossfaded.
    double L = 128.0 * f > 0.45 * sr ? std::log2 (128.0 * f / (0.45 * sr)) + 1.0 : 1.0;
    L = std::clamp (L, 0.0, 7.0);
    const int l0 = static_cast<int> (std::floor (L));
    const int l1 = std::min (l0 + 1, 7);
    const auto lMix = static_cast<float> (L - l0);

    // Family index is capped at 1 so F + 1 stays within the table, and the remainder of p[5]
    // blends the two families.
    const int F = std::min (static_cast<int> (std::floor (p[5])), 1);
    const float fMix = p[5] - static_cast<float> (F);

    // Frame position is p[6] plus LFO depth p[11], clamped to [0, 1]. It is then bent by exponent
    // 2^(2 p[7] − 1), which is linear at p[7] = 0.5, and mapped onto frames 0 to 2.
    double q = std::clamp (p[6] + std::sin (2.0 * literalPi * lfo) * p[11], 0.0, 1.0);
    q = std::pow (q, std::pow (2.0, 2.0 * p[7] - 1.0));
    const int Q = std::min (static_cast<int> (std::floor (2.0 * q)), 1);
    const auto qMix = static_cast<float> (2.0 * q - Q);

    auto read = [&] (int family, int frame, int level) {
        // Each table holds 1025 values, so n + 1 stays valid for phases in [0, 1); tables are laid
        // out family, frame, level.
        const float* table = tables.data() + ((family * 3 + frame) * 8 + level) * 1025;
        const double x = v.phases[0] * 1024.0;
        const int n = static_cast<int> (std::floor (x));
        const auto fraction = static_cast<float> (x - n);
        return table[n] + (table[n + 1] - table[n]) * fraction;
    };
    auto levelMix = [&] (int family, int frame) {
        const float a = read (family, frame, l0);
        return a + (read (family, frame, l1) - a) * lMix;
    };
    auto frameMix = [&] (int family) {
        const float a = levelMix (family, Q);
        return a + (levelMix (family, Q + 1) - a) * qMix;
    };
    const float a = frameMix (F);
    const float value = a + (frameMix (F + 1) - a) * fMix;

    // Phase advances after the read; the filter uses the fixed cutoff p[8] and resonance p[9].
    v.phases[0] = literalFrac (v.phases[0] + f / sr);
    return literalVoiceFilter (v.filter, value, p[8], p[9], sr);
}

/** The electric piano (59). */
inline float literalElectricPiano (LiteralVoice& v, const float* p, double f, double lfo, double sr, float& P)
{
    const double ratio[4] = { 1.0, 2.0, 3.98, 7.03 };
    const double t = v.time;
    const auto sin1 = static_cast<float> (std::sin (2.0 * literalPi * v.phases[1]));
    float sum = 0.0f;
    for (int k = 0; k < 4; ++k)
    {
        // Partial k is stretched by 1 + k² × p[7]. Partials reaching 0.45 sr are silenced, though
        // their phase still advances at the capped rate.
        double fk = (1.0 + k * k * static_cast<double> (p[7])) * ratio[k] * f;
        const bool silent = fk >= 0.45 * sr;
        fk = std::min (fk, 0.45 * sr);
        const double a = 2.0 * literalPi * v.phases[k];
        float partial = 0.0f;
        // The fundamental is phase-modulated by the second partial's sine, with a depth set by
        // p[6] and velocity that dies as exp(−6t).
        if (k == 0)
            partial = static_cast<float> (std::sin (a + std::exp (-6.0 * t) * 2.0 * p[6] * v.velocity * sin1));
        else
            partial = static_cast<float> (std::sin (a)) * p[6] * p[5] / static_cast<float> (k + 1);
        // Higher partials decay faster, with time constant p[2] / (1 + 1.8k).
        if (! silent)
            sum += partial * static_cast<float> (std::exp (-(1.0 + 1.8 * k) * t / p[2]));
        v.phases[k] = literalFrac (v.phases[k] + fk / sr);
    }
    const auto lfoSine = static_cast<float> (std::sin (2.0 * literalPi * lfo));
    // Drive p[10] through tanh, divided by 0.5 p[10] + 1. Tremolo p[9] maps the LFO sine onto [0,
    // 1] and subtracts that share of the level.
    const auto shaped = static_cast<float> (std::tanh (static_cast<double> ((p[10] + 1.0f) * sum)));
    // Pan follows the key: note 120 gives 0.25, note 0 gives −0.25.
    P = static_cast<float> (v.note - 60) * 0.25f / 60.0f;
    return shaped / (0.5f * p[10] + 1.0f) * (1.0f - (0.5f * lfoSine + 0.5f) * p[9]);
}

/** The tonewheel organ (60), from the wheels' outputs of this frame. */
inline float literalOrgan (LiteralVoice& v, const float* p, double lfo, const float* wheelOutput, float& P)
{
    // Offsets index the wheel array, where index note + 12 is the key's own pitch, so 0 is an
    // octave below and 24 an octave above.
    const int offsets[9] = { 0, 19, 12, 24, 31, 36, 40, 43, 48 };
    auto W = [&] (int j) { return wheelOutput[v.note + j]; };
    float sum = 0.0f;
    for (int i = 0; i < 9; ++i)
    {
        const float x = p[5 + i];
        // Drawbar x scales by 3 dB per step from 1 at x = 8. Values below 1 are also multiplied by
        // x, so 0 is silent.
        auto b = static_cast<float> (std::pow (10.0, (x - 8.0) * 0.15));
        if (x < 1.0f)
            b *= x;
        sum += b * W (offsets[i]);
    }
    // Percussion reads offset 31 when p[15] is 2.5 or more, otherwise 24, and decays with time
    // constant p[16].
    const float percussion = p[14] * W (p[15] >= 2.5f ? 31 : 24) * static_cast<float> (std::exp (-v.time / p[16]));
    // Leakage p[17] comes from offset 13, one semitone above the key's wheel.
    const float leakage = p[17] * W (13);
    P = p[19] * 0.7f * static_cast<float> (std::sin (2.0 * literalPi * lfo));
    return 0.23f * (sum + percussion + leakage);
}

/** The pitch-drop bass (62). */
inline float literalPitchDropBass (LiteralVoice& v, const float* p, double f, double sr, std::uint32_t& noise)
{
    const double t = v.time;
    // The pitch offset in semitones starts at p[5] + p[6] and settles to p[5] with time constant
    // p[7]. Elapsed time stays fixed for both half-steps.
    const double fDrop = std::min (f * std::pow (2.0, (p[5] + p[6] * std::exp (-t / p[7])) / 12.0), 0.44 * sr);
    float out[2];
    for (int sub = 0; sub < 2; ++sub)
    {
        const auto x = static_cast<float> (std::sin (2.0 * literalPi * v.phases[0]));
        v.phases[0] = literalFrac (v.phases[0] + fDrop / (2.0 * sr));
        const float u = literalNoise (noise);
        // The noise click fades with a 4 ms time constant at level p[10], then tanh applies drive
        // p[9] to click plus sine.
        const float click = u * p[10] * static_cast<float> (std::exp (-t / 0.004));
        out[sub] = static_cast<float> (std::tanh (static_cast<double> ((p[9] + 1.0f) * (click + x))));
    }
    return (out[0] + out[1]) * 0.5f;
}
} // namespace vykreference

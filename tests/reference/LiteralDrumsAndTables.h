/*
 * Produces one drum sample per call for a voice, with the sound chosen by the voice's kind, and
 * builds the spectral wavetables. Every exponential, power and sine is computed directly rather
 * than read from a table. literalDrum reads the voice's time and note, advances the voice's phase
 * slots and noise filter and the shared noise state, and reports through ends when the voice is
 * done. literalSpectralTables sums literalSpectralAmplitude over harmonics into 72 tables.
 */
#pragma once

// The drum machine's generator and the spectral tables, literally: every exponential
// computed by the standard library on every sample, every table sample summed from its
// harmonics. Used by LiteralInstrument.h.

#include "LiteralInstrumentVoices.h"

#include <vector>

namespace vykreference
{
/** The drum generator: the sample and whether the voice ends after it. */
inline float literalDrum (LiteralVoice& v, const float* p, double sampleRate, std::uint32_t& noise, bool& ends)
{
    const double t = v.time;
    // D scales every decay as (p[4] + 0.5)·p[2]; R is a pitch ratio from p[5] semitones, so a
    // value of 12 gives 2.
    const double D = (p[4] + 0.5) * p[2];
    const double R = std::pow (2.0, p[5] / 12.0);

    const float u = literalNoise (noise);
    // A one-pole low-pass with its cut-off at 10000·p[6] + 900 Hz runs on the noise every sample,
    // whatever the kind; z is the filtered noise and u − z is the part above it.
    v.noiseFilter += (1.0 - std::exp (-2.0 * literalPi * (10000.0 * p[6] + 900.0) / sampleRate)) * (u - v.noiseFilter);
    const float z = v.noiseFilter;

    float s = 0.0f;
    switch (v.kind)
    {
        case 0:
        {
            // Pitch falls from 173·R Hz toward 48·R with a 25 ms constant: at R = 1, t = 25 ms
            // gives 125/e + 48 ≈ 94 Hz.
            const float sine = literalDrumSine (v.phases[0], R * (125.0 * std::exp (-t / 0.025) + 48.0), sampleRate);
            s = (static_cast<float> (std::exp (-t / (0.65 * D))) * (0.8f * p[3] + 0.2f) * sine
                 + static_cast<float> (std::exp (-t / 0.008)) * u * p[6] * 0.18f)
                * p[7];
            break;
        }
        case 1:
        {
            const float sin180 = literalDrumSine (v.phases[0], 180.0 * R, sampleRate);
            const float sin330 = literalDrumSine (v.phases[1], 330.0 * R, sampleRate);
            s = ((0.2f * sin330 + p[3] * sin180) * static_cast<float> (std::exp (-t / (0.17 * D)))
                 + static_cast<float> (std::exp (-t / (0.32 * D))) * (p[6] + 0.3f) * z)
                * p[8];
            break;
        }
        case 2:
        case 3:
        case 6:
        {
            // Kinds 2, 3 and 6 multiply six oscillators at inharmonic ratios of B·R, each in its
            // own phase slot, and differ only in base, decay and level.
            const double ratios[6] = { 1.0, 1.342, 1.791, 2.137, 2.641, 3.173 };
            const double B = v.kind == 6 ? 1290.0 : 3700.0;
            float product = 1.0f;
            for (int k = 0; k < 6; ++k)
                product *= literalDrumSine (v.phases[k], B * R * ratios[k], sampleRate);
            double envelope = 0.0;
            float level = 0.0f;
            if (v.kind == 2)
            {
                envelope = std::exp (-t / (0.09 * D));
                level = p[9];
            }
            else if (v.kind == 3)
            {
                envelope = std::exp (-t / (0.65 * D));
                level = p[9];
            }
            else
            {
                envelope = std::exp (-t / (1.5 * D));
                level = p[12];
            }
            s = static_cast<float> (envelope) * (2.0f * product + 0.6f * (u - z)) * level;
            break;
        }
        case 4:
        {
            // Three bursts at 0, 11 and 23 ms, each decaying over 5 ms, ride on a tail of 0.4
            // whose length is set by D.
            double b = std::exp (-t / 0.005);
            if (t >= 0.011)
                b += std::exp (-(t - 0.011) / 0.005);
            if (t >= 0.023)
                b += std::exp (-(t - 0.023) / 0.005);
            s = static_cast<float> (b + 0.4 * std::exp (-t / (0.25 * D))) * (u - z) * p[10];
            break;
        }
        case 5:
        {
            // Pitch follows the note three semitones up, so note 66 gives 440·R Hz; it starts 1.4
            // times higher and settles over 20 ms.
            const double frequency = 440.0 * std::pow (2.0, (v.note + 3 - 69) / 12.0) * R * (0.4 * std::exp (-t / 0.02) + 1.0);
            const float sin1 = literalDrumSine (v.phases[0], frequency, sampleRate);
            const float sin2 = literalDrumSine (v.phases[1], 1.59 * frequency, sampleRate);
            s = static_cast<float> (std::exp (-t / (0.55 * D))) * (0.2f * sin2 + (0.8f * p[3] + 0.2f) * sin1) * p[11];
            break;
        }
        case 7:
        {
            const float sin540 = literalDrumSine (v.phases[0], 540.0 * R, sampleRate);
            const float sin800 = literalDrumSine (v.phases[1], 800.0 * R, sampleRate);
            const float sin1130 = literalDrumSine (v.phases[2], 1130.0 * R, sampleRate);
            s = (0.2f * sin1130 + sin800 * sin540) * static_cast<float> (std::exp (-t / (0.25 * D))) * p[12];
            break;
        }
        default: break;
    }

    // The voice ends once t passes 15·D but never before 0.1; an unknown kind outputs silence yet
    // still ends.
    ends = t > std::max (15.0 * D, 0.1);
    // A linear fade-in over the first p[1] of time halves the sample at t = p[1]/2. With p[1] = 0
    // the ratio is infinite or NaN, so no scaling happens.
    if (t / p[1] < 1.0)
        s *= static_cast<float> (t / p[1]);
    return s;
}

/** Harmonic amplitude of the spectral tables. */
inline double literalSpectralAmplitude (int i, int j, int h)
{
    // Family 0 falls as a power law with a cosine ripple; family 1 weights odd harmonics 1 against
    // 0.12 for even ones, with an exponential roll-off; family 2 is a bump around harmonic 5·j + 3
    // over a 0.2 floor.
    if (i == 0)
        return std::pow (1.0 / h, 0.45 * j + 1.2) * (0.35 * std::cos ((0.3 * j + 0.6) * h) + 1.0);
    if (i == 1)
        return (0.4 * std::cos (0.7 * h + j) + 0.6) * (h % 2 == 1 ? 1.0 : 0.12) * std::exp (-static_cast<double> (h) / (14.0 * j + 8.0)) / std::sqrt (static_cast<double> (h));
    return (std::exp (-std::pow ((h - 5.0 * j - 3.0) / 3.0, 2.0)) + 0.2) * std::pow (1.0 / h, 1.1);
}

/** Every spectral table, each sample summed from its harmonics; [i][j][l][n] flattened. */
inline std::vector<float> literalSpectralTables()
{
    std::vector<float> tables (3 * 3 * 8 * 1025);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            // S sums all 128 magnitudes once per (i, j) and divides every level by it, so no table
            // exceeds 1 in magnitude and all levels share one scale.
            double S = 0.0;
            for (int h = 1; h <= 128; ++h)
                S += std::abs (literalSpectralAmplitude (i, j, h));
            for (int l = 0; l < 8; ++l)
            {
                // For example, i = 1, j = 2, l = 3 starts at 43·1025 = 44075.
                float* table = tables.data() + ((i * 3 + j) * 8 + l) * 1025;
                for (int n = 0; n < 1024; ++n)
                {
                    double sum = 0.0;
                    // Level l keeps 128 >> l harmonics, from 128 at l = 0 down to 1 at l = 7.
                    for (int h = 1; h <= (128 >> l); ++h)
                        sum += literalSpectralAmplitude (i, j, h) * std::sin (2.0 * literalPi * h * n / 1024.0);
                    table[n] = static_cast<float> (sum / S);
                }
                // A copy of sample 0 closes the cycle at index 1024.
                table[1024] = table[0];
            }
        }
    return tables;
}
} // namespace vykreference

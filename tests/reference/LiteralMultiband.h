/*
 * Processes one stereo frame for each of two dynamics products and returns a LiteralWet holding
 * left, right, the mix as a fraction and a peak gain figure. The compressor splits each channel
 * into three bands with two one-pole stages and compresses each band from its own stereo envelope.
 * It then sums the bands back together. The bells measure four band-passed levels and use them to
 * set four peak filters, which run in series. Both functions take their rate from s.fs and keep
 * all memories in s between frames.
 */
#pragma once

// Products 10 and 17, literally: the complementary three-band compressor and the four
// dynamic bells.

#include "LiteralDynamicsState.h"

namespace vykreference
{
inline LiteralWet literalThreeBandCompressor (LiteralDynamicsState& s, const float* p, float xL, float xR)
{
    const float lowX = p[0], highX = p[1], ratio = p[5], makeup = p[6], mix = p[7];
    const float thresholds[3] = { p[2], p[3], p[4] };
    const float attacks[3] = { 20.0f, 3.0f, 3.0f };
    const float releases[3] = { 200.0f, 80.0f, 80.0f };

    // This is a one-pole coefficient, 1 − exp(−2π f / fs). For a 200 Hz crossover at 48 kHz it
    // comes to about 0.0258.
    const float cLo = static_cast<float> (1.0 - std::exp (-6.283185307179586 * lowX / s.fs));
    const float cHi = static_cast<float> (1.0 - std::exp (-6.283185307179586 * highX / s.fs));

    auto& st = s.crossoverStates;
    float bandsL[3], bandsR[3];
    {
        // Low is the low-pass of the input, mid is the low-pass of the remainder, and high is what
        // remains, so the three bands sum exactly to the input. Slots 0 and 1 hold left state and
        // slots 2 and 3 hold right state.
        const float low = st[0] + (xL - st[0]) * cLo;
        st[0] = low;
        const float rest = xL - low;
        const float mid = st[1] + (rest - st[1]) * cHi;
        st[1] = mid;
        bandsL[0] = low; bandsL[1] = mid; bandsL[2] = rest - mid;
    }
    {
        const float low = st[2] + (xR - st[2]) * cLo;
        st[2] = low;
        const float rest = xR - low;
        const float mid = st[3] + (rest - st[3]) * cHi;
        st[3] = mid;
        bandsR[0] = low; bandsR[1] = mid; bandsR[2] = rest - mid;
    }

    float accL = 0.0f, accR = 0.0f, largest = 0.0f;
    for (int b = 0; b < 3; ++b)
    {
        // Each band has one detector for both channels, driven by the larger magnitude, so both
        // channels get the same gain.
        const float d = std::max (std::abs (bandsL[b]), std::abs (bandsR[b]));
        float& e = s.envelopes[static_cast<std::size_t> (b)];
        literalStep (e, d, d > e ? attacks[b] : releases[b], s.fs);
        const float o = literalLevelDb (e) - thresholds[b];
        const float r = literalSoftKnee (o, 1.0f - 1.0f / ratio, 6.0f);
        // r is the reduction in dB: r = 6 gives g ≈ 0.50. largest reports the deepest reduction
        // among the bands.
        const float g = std::pow (10.0f, -0.05f * r);
        accL += bandsL[b] * g;
        accR += bandsR[b] * g;
        largest = std::max (largest, r);
    }

    for (int b = 0; b < 3; ++b)
        literalRestart (s.envelopes[static_cast<std::size_t> (b)], 0.0f);
    for (auto& v : st)
        literalRestart (v, 0.0f);
    // The mix arrives in percent, so 50 becomes 0.5.
    return { accL * literalDbToGain (makeup), accR * literalDbToGain (makeup), 0.01f * mix, largest };
}

inline LiteralWet literalDynamicBells (LiteralDynamicsState& s, const float* p, float xL, float xR)
{
    const float scale = p[4], qParam = p[5], threshold = p[6], mix = p[7];
    const float centres[4] = { 120.0f, 600.0f, 2800.0f, 9000.0f };

    float yL = xL, yR = xR, largestCut = 0.0f;
    for (int b = 0; b < 4; ++b)
    {
        const auto i = static_cast<std::size_t> (b);
        // p[4] scales all four centres together: a scale of 1.5 gives 180, 900, 4200 and 13500 Hz.
        const double f = static_cast<double> (scale * centres[b]);

        // The detectors in slots 12 to 15 always read the unprocessed input. The peak filters in
        // slots 0 to 3 are chained instead.
        const float dL = s.filters[12 + i][0].runFloat (xL, literalBandPass, f, qParam, 0.0, s.fs);
        const float dR = s.filters[12 + i][1].runFloat (xR, literalBandPass, f, qParam, 0.0, s.fs);
        const float d = std::max (std::abs (dL), std::abs (dR));

        float& e = s.envelopes[i];
        literalStep (e, d, d > e ? 5.0f : 100.0f, s.fs);
        // The gain rises linearly over 18 dB above the threshold, so 9 dB over gives a = 0.5 and
        // half of p[b].
        const float a = std::clamp ((literalLevelDb (e) - threshold) / 18.0f, 0.0f, 1.0f);
        const float G = a * p[b];
        s.bandGainDb[i] = G;

        yL = s.filters[i][0].runFloat (yL, literalPeak, f, qParam, G, s.fs);
        yR = s.filters[i][1].runFloat (yR, literalPeak, f, qParam, G, s.fs);
        // Only cuts count here; a boost leaves largestCut at 0.
        largestCut = std::max (largestCut, -G);
    }

    for (std::size_t b = 0; b < 4; ++b)
    {
        literalRestart (s.envelopes[b], 0.0f);
        for (auto* slot : { &s.filters[b], &s.filters[12 + b] })
            for (auto& section : *slot)
                section.restartIfNotFinite();
    }
    return { yL, yR, 0.01f * mix, largestCut };
}
} // namespace vykreference

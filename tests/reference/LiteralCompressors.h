/*
 * Each function turns one frame of cleaned dry samples into a wet pair using its product's state
 * in s. It returns LiteralWet as wet left, wet right, the mix percentage scaled to a fraction, and
 * a gain-reduction figure in dB. Envelope times are passed to literalStep together with s.fs. Each
 * function ends by handing its states to literalRestart or restartIfNotFinite with their prepared
 * values.
 */
#pragma once

// Products 2 to 7, literally: the four compressors, the transient shaper and the gate.
// p holds the clamped parameters, xL and xR the sanitised dry samples.

#include "LiteralDynamicsState.h"

namespace vykreference
{
inline LiteralWet literalFeedbackCompressor (LiteralDynamicsState& s, const float* p, float xL, float xR)
{
    const float input = p[0], attack = p[1], release = p[2], ratio = p[3], output = p[4], colour = p[5], mix = p[6];

    const float i = literalDbToGain (input);
    const float uL = i * xL, uR = i * xR;

    // The detector follows last frame's compressed peak, not this frame's input, so the gain
    // responds to its own output.
    float& e = s.envelopes[0];
    const float f = s.feedbackPeak;
    literalStep (e, f, e >= f ? release : attack, s.fs);
    const float L = literalLevelDb (e);

    // The threshold is −18 dB. Example: L = −6 and ratio 4 give y = −36, so r = 36 dB. Anything
    // below −72 is held there, giving g = 10^−3.6.
    const float y = (-18.0f - L) * (ratio - 1.0f);
    float r, g;
    if (y < -72.0f)
    {
        r = 72.0f;
        g = std::pow (10.0f, -3.6f);
    }
    else if (y < 0.0f)
    {
        r = -y;
        g = std::pow (10.0f, 0.05f * y);
    }
    else
    {
        r = 0.0f;
        g = 1.0f;
    }

    const float cL = uL * g, cR = uR * g;
    // Stored before the colour saturation, for the next frame's detector.
    s.feedbackPeak = std::max (std::abs (cL), std::abs (cR));

    const float sL = std::tanh (1.8f * cL) / 1.8f;
    const float sR = std::tanh (1.8f * cR) / 1.8f;
    // colour blends from the clean signal (0) to tanh(1.8·c)/1.8 (1).
    const float bL = cL + (sL - cL) * colour;
    const float bR = cR + (sR - cR) * colour;

    literalRestart (s.envelopes[0], 0.0f);
    literalRestart (s.feedbackPeak, 0.0f);
    return { bL * literalDbToGain (output), bR * literalDbToGain (output), 0.01f * mix, r };
}

inline LiteralWet literalBusCompressor (LiteralDynamicsState& s, const float* p, float xL, float xR)
{
    const float threshold = p[0], ratio = p[1], attack = p[2], release = p[3], scHpf = p[4], knee = p[5], makeup = p[6], mix = p[7];

    // The side-chain high-pass only feeds the detector. The gain is applied to the unfiltered xL
    // and xR.
    const float hL = s.filters[12][0].runFloat (xL, literalHighPass, scHpf, 0.707, 0.0, s.fs);
    const float hR = s.filters[12][1].runFloat (xR, literalHighPass, scHpf, 0.707, 0.0, s.fs);

    const float d = std::max (std::abs (hL), std::abs (hR));
    float& e = s.envelopes[0];
    literalStep (e, d, e >= d ? release : attack, s.fs);

    const float o = literalLevelDb (e) - threshold;
    // A ratio of 4 gives a slope of 0.75. The soft knee turns the overshoot o into the reduction r
    // in dB.
    const float slope = 1.0f - 1.0f / ratio;
    const float r = literalSoftKnee (o, slope, knee);

    const float g = std::pow (10.0f, -0.05f * r);
    const float wL = xL * g * literalDbToGain (makeup);
    const float wR = xR * g * literalDbToGain (makeup);

    s.filters[12][0].restartIfNotFinite();
    s.filters[12][1].restartIfNotFinite();
    literalRestart (s.envelopes[0], 0.0f);
    return { wL, wR, 0.01f * mix, r };
}

/** One channel's twice-oversampled tanh stage of product 4. */
inline double literalWarmthStage (float y, float& prev, double& dec, float warmth)
{
    // kw = 3·warmth + 1, so warmth 0 gives a plain tanh. Two sub-samples are shaped in turn, the
    // midpoint with the previous input and then y. Each is smoothed into dec with a 0.65 step, and
    // only the second is returned.
    const double kw = static_cast<double> (3.0f * warmth + 1.0f);
    const double mid = static_cast<double> (prev + y) * 0.5;
    dec = dec + 0.65 * (std::tanh (mid * kw) / kw - dec);
    dec = dec + 0.65 * (std::tanh (static_cast<double> (y) * kw) / kw - dec);
    prev = y;
    return dec;
}

inline LiteralWet literalVariableMu (LiteralDynamicsState& s, const float* p, float xL, float xR)
{
    const float drive = p[0], threshold = p[1], recovery = p[2], balance = p[3], attack = p[4], warmth = p[5], output = p[6], mix = p[7];

    const float d = literalDbToGain (drive);
    // Balance tilts the channels by half its dB value: left is multiplied by 10^(balance/40) and
    // right divided by it.
    const float b = std::pow (10.0f, 0.05f * 0.5f * balance);
    const float uL = b * d * xL;
    const float uR = (d / b) * xR;

    const float q = 0.5f * (uL * uL + uR * uR);
    float& e1 = s.envelopes[0];
    literalStep (e1, q, e1 < q ? attack : recovery, s.fs);
    const float v = std::sqrt (e1);

    float& e2 = s.envelopes[1];
    // e2 tracks the detected level slowly. A louder history lengthens e3's release through (e2 +
    // 1)·recovery.
    literalStep (e2, v, v > e2 ? 100.0f : 3.0f * recovery, s.fs);

    const float o = 20.0f * std::log10 (std::max (v, 1.0e-12f)) - threshold;
    const float k = o > 0.0f ? std::exp (-o / 18.0f) : 1.0f;
    // The ratio grows with overshoot, from 1.25 at o ≤ 0 towards 5. At o = 18 dB, k = e^(−1) ≈
    // 0.37 and the ratio is about 3.62.
    const float ratio = (1.0f - k) * 3.75f + 1.25f;
    const float slope = 1.0f - 1.0f / ratio;
    const float t = literalSoftKnee (o, slope, 12.0f);

    float& e3 = s.envelopes[2];
    literalStep (e3, t, t > e3 ? attack : (e2 + 1.0f) * recovery, s.fs);
    const float g = std::pow (10.0f, -0.05f * e3);
    const float r = e3;

    const float yL = uL * g, yR = uR * g;
    const double oL = literalWarmthStage (yL, s.previousInput[0], s.decimatorStates[0], warmth);
    const double oR = literalWarmthStage (yR, s.previousInput[1], s.decimatorStates[1], warmth);
    const float wL = static_cast<float> (oL) * literalDbToGain (output);
    const float wR = static_cast<float> (oR) * literalDbToGain (output);

    for (int n = 0; n < 3; ++n)
        literalRestart (s.envelopes[static_cast<std::size_t> (n)], 0.0f);
    for (int ch = 0; ch < 2; ++ch)
    {
        literalRestart (s.previousInput[static_cast<std::size_t> (ch)], 0.0f);
        literalRestart (s.decimatorStates[static_cast<std::size_t> (ch)], 0.0);
    }
    return { wL, wR, 0.01f * mix, r };
}

inline LiteralWet literalParallelCrusher (LiteralDynamicsState& s, const float* p, float xL, float xR)
{
    const float crush = p[0], attack = p[1], sustain = p[2], blend = p[3], tone = p[4], output = p[5];
    const float peakIn = std::max (std::abs (xL), std::abs (xR));

    float& e = s.envelopes[0];
    literalStep (e, peakIn, e >= peakIn ? sustain : attack, s.fs);

    // Example: crush 100 gives a threshold of −48 dB and a ratio of 40 with a 3 dB knee. The gain
    // adds 0.24·crush dB before subtracting r.
    const float T = -12.0f - 0.36f * crush;
    const float R = 4.0f + 0.36f * crush;
    const float slope = 1.0f - 1.0f / R;
    const float o = literalLevelDb (e) - T;
    const float r = literalSoftKnee (o, slope, 3.0f);

    const float g = std::pow (10.0f, 0.05f * (0.24f * crush - r));
    const float sL = std::tanh (1.5f * g * xL) / 1.5f;
    const float sR = std::tanh (1.5f * g * xR) / 1.5f;

    const float tL = s.filters[0][0].runFloat (sL, literalLowPass, tone, 0.707, 0.0, s.fs);
    const float tR = s.filters[0][1].runFloat (sR, literalLowPass, tone, 0.707, 0.0, s.fs);

    s.filters[0][0].restartIfNotFinite();
    s.filters[0][1].restartIfNotFinite();
    literalRestart (s.envelopes[0], 0.0f);
    return { tL * literalDbToGain (output), tR * literalDbToGain (output), 0.01f * blend, r };
}

inline LiteralWet literalTransientShaper (LiteralDynamicsState& s, const float* p, float xL, float xR)
{
    const float attack = p[0], sustain = p[1], sensitivity = p[2], length = p[3], output = p[4], mix = p[5];
    const float peakIn = std::max (std::abs (xL), std::abs (xR));

    float& f = s.envelopes[0];
    // A fast envelope (0.3 ms rise, 20 ms fall) and a slow one (15 ms rise, length fall) both
    // follow the peak.
    literalStep (f, peakIn, peakIn > f ? 0.3f : 20.0f, s.fs);
    float& sl = s.envelopes[1];
    literalStep (sl, peakIn, peakIn > sl ? 15.0f : length, s.fs);

    // n is a floor at 0.25·sensitivity − 55 dB. It keeps the ratios finite when sl is 0.
    const float n = std::pow (10.0f, 0.05f * (0.25f * sensitivity - 55.0f));
    const float a = std::clamp ((f - sl) / (n + sl), 0.0f, 1.0f);
    // b, the sustain share, fades out as sl drops below n, so near silence gets no sustain change.
    const float b = std::clamp ((sl - f) / (n + sl), 0.0f, 1.0f) * std::clamp (sl / n, 0.0f, 1.0f);
    const float G = a * attack + b * sustain;

    const float wL = xL * literalDbToGain (G) * literalDbToGain (output);
    const float wR = xR * literalDbToGain (G) * literalDbToGain (output);

    literalRestart (s.envelopes[0], 0.0f);
    literalRestart (s.envelopes[1], 0.0f);
    // A reduction is reported only when G cuts.
    return { wL, wR, 0.01f * mix, G < 0.0f ? -G : 0.0f };
}

inline LiteralWet literalGate (LiteralDynamicsState& s, const float* p, float xL, float xR)
{
    const float threshold = p[0], range = p[1], hold = p[2], release = p[3], attack = p[4], hysteresis = p[5], expansion = p[6], mix = p[7];
    const float peakIn = std::max (std::abs (xL), std::abs (xR));

    float& e = s.envelopes[0];
    literalStep (e, peakIn, peakIn > e ? 0.1f : 5.0f, s.fs);
    const float L = literalLevelDb (e);

    // Example: a 50 ms hold at 48000 gives 2400 samples.
    const int holdSamples = static_cast<int> (std::trunc (static_cast<double> (hold) * s.fs * 0.001));

    // Attenuation is (expansion − 1) dB per dB below threshold, held to [0, range]. An expansion
    // of 1 never attenuates.
    float a = (expansion - 1.0f) * (threshold - L);
    a = std::max (a, 0.0f);
    a = std::min (a, range);
    const float closedGain = std::pow (10.0f, -0.05f * a);

    float t;
    // At or above threshold the gate opens and reloads the hold. While open, a level within
    // hysteresis of the threshold keeps it open and reloads the hold. Otherwise the hold counts
    // down, and when it runs out the gate closes.
    if (L >= threshold)
    {
        s.gateOpen = true;
        s.holdCounter = holdSamples;
        t = 1.0f;
    }
    else if (s.gateOpen)
    {
        if (L >= threshold - hysteresis)
        {
            s.holdCounter = holdSamples;
            t = 1.0f;
        }
        else if (s.holdCounter > 0)
        {
            s.holdCounter -= 1;
            t = 1.0f;
        }
        else
        {
            s.gateOpen = false;
            t = closedGain;
        }
    }
    else
    {
        t = closedGain;
    }

    float& g = s.gains[0];
    // The gain moves toward its target with the attack time when rising and the release time when
    // falling.
    literalStepNoFlush (g, t, t > g ? attack : release, s.fs);

    // The 1e-12 floor caps the reported reduction at 240 dB.
    const float r = -20.0f * std::log10 (std::max (g, 1.0e-12f));
    literalRestart (s.envelopes[0], 0.0f);
    // The gain's prepared value is 1, the open gate.
    literalRestart (s.gains[0], 1.0f);
    return { xL * g, xR * g, 0.01f * mix, r };
}
} // namespace vykreference

/*
 * Runs product 8 one frame at a time in two layers. LiteralDeEsserProcessor smooths the host's
 * parameters and crossfades bypass, then hands each frame's smoothed values to
 * LiteralDeEsserEngine. The engine clamps those values, splits a band out of each channel with its
 * own LiteralBiquad, follows the louder band with an envelope, and subtracts part of the band by a
 * soft-knee amount. State carries from frame to frame in the biquads, the envelope, the smoothed
 * values and the wet level, so prepare must run before the first block.
 */
#pragma once

// A slow, literal implementation of the whole product-8 path: the processor's cycle
// (parameter smoothing, dry path, bypass crossfade, clean-up) around the de-esser, written
// step by step with no caching or shortcuts: the filter is designed from scratch every
// frame, and every frame computes its exponential, logarithm and power. Tests compare the
// real code against it bit for bit; the benchmarks time it beside the real code.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace vykreference
{
struct LiteralBiquad
{
    double z1 = 0.0, z2 = 0.0;

    // Zeroes state below 1e-25 so a decaying filter settles to exact rest instead of lingering on
    // tiny values.
    static double flush (double v) { return std::abs (v) < 1.0e-25 ? 0.0 : v; }

    double bandPass (double x, double frequency, double q, double fs)
    {
        // The centre is held within [5 Hz, 0.45·fs] and q within [0.2, 20]; at 48 kHz a 30 kHz
        // request becomes 21.6 kHz.
        double f = std::max (frequency, 5.0);
        f = std::min (f, 0.45 * fs);
        const double qc = std::min (std::max (q, 0.2), 20.0);
        const double w0 = 6.283185307179586 * f / fs;
        const double s = std::sin (w0), c = std::cos (w0);
        // With b0 = alpha and b2 = −alpha the response peaks at a gain of one at the centre and
        // falls away on both sides.
        const double alpha = s / (2.0 * qc);
        const double a0 = 1.0 + alpha;
        const double b0 = alpha / a0, b1 = 0.0 / a0, b2 = -alpha / a0;
        const double a1 = (-2.0 * c) / a0, a2 = (1.0 - alpha) / a0;

        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        z1 = flush (z1);
        z2 = flush (z2);
        // A non-finite state restarts the section from rest, so one bad sample cannot spoil every
        // later one.
        if (! std::isfinite (z1) || ! std::isfinite (z2))
            z1 = z2 = 0.0;
        return y;
    }
};

/** Product 8's engine, literally. */
struct LiteralDeEsserEngine
{
    // Bounds and fallbacks, index for index as process uses them: centre Hz, threshold dB,
    // reduction ceiling dB, blend toward the band, q, release ms, mix percent.
    static constexpr float minimum[7] = { 2000.0f, -60.0f, 0.0f, 0.0f, 0.4f, 10.0f, 0.0f };
    static constexpr float maximum[7] = { 12000.0f, 0.0f, 24.0f, 1.0f, 4.0f, 300.0f, 100.0f };
    static constexpr float defaults[7] = { 6500.0f, -24.0f, 9.0f, 0.0f, 1.0f, 70.0f, 100.0f };

    double fs = 44100.0;
    LiteralBiquad left, right;
    float envelope = 0.0f;
    float reduction = 0.0f;

    void prepare (double rate)
    {
        // Only finite rates of at least 8000 are accepted; anything else, NaN included, runs at
        // 44100.
        fs = (std::isfinite (rate) && rate >= 8000.0) ? rate : 44100.0;
        left = {};
        right = {};
        envelope = 0.0f;
        reduction = 0.0f;
    }

    void process (float& outL, float& outR, const float* values)
    {
        float p[7];
        for (int i = 0; i < 7; ++i)
        {
            const float v = values[i];
            p[i] = std::isfinite (v) ? std::min (std::max (v, minimum[i]), maximum[i]) : defaults[i];
        }

        const float xL = std::isfinite (outL) ? outL : 0.0f;
        const float xR = std::isfinite (outR) ? outR : 0.0f;

        const float bL = static_cast<float> (left.bandPass (xL, p[0], p[4], fs));
        const float bR = static_cast<float> (right.bandPass (xR, p[0], p[4], fs));
        const float d = std::max (std::abs (bL), std::abs (bR));

        // A rising detector uses a fixed 0.25 ms and a falling one uses p[5]. At 48 kHz, 0.25 ms
        // spans 12 samples, so k = expm1(−1/12) ≈ −0.080 and the envelope closes about 8% of the
        // gap per sample.
        float t = d > envelope ? 0.25f : p[5];
        t = t > 0.001f ? t : 0.001f;
        const double k = std::expm1 (-1.0 / ((static_cast<double> (t) * fs) * 0.001));
        // Because k is negative, subtracting k·(d − envelope) moves the envelope toward d.
        envelope = envelope - static_cast<float> (k) * (d - envelope);
        if (std::abs (envelope) < 1.0e-25f)
            envelope = 0.0f;
        if (! std::isfinite (envelope))
            envelope = 0.0f;

        // The 1e-12 floor keeps log10 finite on silence, giving −240 dB.
        const float level = 20.0f * std::log10 (std::max (envelope, 1.0e-12f));
        const float o = level - p[1];
        float r;
        // A 6 dB soft knee with slope 0.875 sits around the threshold: o = 0 gives 0.875·9/12 ≈
        // 0.66 dB, and at o = 3 both pieces meet at 2.625 dB.
        if (o <= -3.0f)
            r = 0.0f;
        else if (o < 3.0f)
            r = 0.875f * (o + 3.0f) * (o + 3.0f) / 12.0f;
        else
            r = 0.875f * o;
        r = std::min (r, p[2]);

        const float g = std::pow (10.0f, -0.05f * r);
        // Subtracting a·band leaves the band at gain g; r = 6 dB gives g ≈ 0.50.
        const float a = 1.0f - g;
        float wL = xL - a * bL;
        float wR = xR - a * bR;
        // With p[3] = 1 the output is the band itself instead of the processed signal.
        wL = wL + (bL - wL) * p[3];
        wR = wR + (bR - wR) * p[3];

        // p[6] is a percentage: 100 gives the processed signal alone and 0 gives the input.
        const float m = 0.01f * p[6];
        outL = xL + (wL - xL) * m;
        outR = xR + (wR - xR) * m;
        reduction = r > 0.0f ? r : 0.0f;
    }
};

/** The processor's cycle around the literal engine (latency 0, no MIDI, no FIFO). */
struct LiteralDeEsserProcessor
{
    LiteralDeEsserEngine engine;
    std::array<float, 7> smoothed {};
    float coefficient = 0.001f;
    float wet = 1.0f;
    float inputPeak = 0.0f, outputPeak = 0.0f, gainReduction = 0.0f;

    // Moves s a fraction c toward target; once float rounding stops it moving, it lands exactly on
    // the target, so smoothing always finishes.
    static float step (float s, float target, float c)
    {
        const float next = s + (target - s) * c;
        return next == s ? target : next;
    }

    void prepare (double rate, const float* values, bool bypass)
    {
        // Only non-positive or non-finite rates fall back to 44100 here; the engine adds its own
        // 8000 floor.
        const double fs = (std::isfinite (rate) && rate > 0.0) ? rate : 44100.0;
        engine.prepare (fs);
        for (int i = 0; i < 7; ++i)
            smoothed[static_cast<std::size_t> (i)] = std::isfinite (values[i]) ? values[i] : LiteralDeEsserEngine::defaults[i];
        // This is the coefficient for a 15 ms time constant: at 48 kHz, 1 − exp(−1/720) ≈ 0.00139.
        coefficient = static_cast<float> (1.0 - std::exp (-1.0 / (fs * 0.015)));
        // Starts at the requested bypass state with no fade.
        wet = bypass ? 0.0f : 1.0f;
    }

    /** One block; right may be null for a mono buffer. */
    void processBlock (float* left, float* right, int frames, const float* values, bool bypass)
    {
        // Targets are read once per block, and a NaN from the host means the default.
        float snapshot[7];
        for (int i = 0; i < 7; ++i)
            snapshot[i] = std::isfinite (values[i]) ? values[i] : LiteralDeEsserEngine::defaults[i];
        const float target = bypass ? 0.0f : 1.0f;

        float peakIn = 0.0f, peakOut = 0.0f;
        for (int n = 0; n < frames; ++n)
        {
            for (int i = 0; i < 7; ++i)
                smoothed[static_cast<std::size_t> (i)] = step (smoothed[static_cast<std::size_t> (i)], snapshot[i], coefficient);

            const float xL = left[n];
            // A mono buffer feeds its one sample to both engine inputs.
            const float xR = right != nullptr ? right[n] : xL;
            peakIn = std::max (peakIn, std::max (std::abs (xL), std::abs (xR)));

            float yL = xL, yR = xR;
            engine.process (yL, yR, smoothed.data());

            wet = step (wet, target, coefficient);
            // Latency is zero, so the current input is the dry signal; with wet at 0 the input
            // passes unchanged.
            float outL = (yL - xL) * wet + xL;
            float outR = (yR - xR) * wet + xR;
            outL = std::isfinite (outL) ? outL : 0.0f;
            outR = std::isfinite (outR) ? outR : 0.0f;

            left[n] = outL;
            if (right != nullptr)
                right[n] = outR;
            peakOut = std::max (peakOut, std::max (std::abs (outL), std::abs (outR)));
        }
        inputPeak = peakIn;
        outputPeak = peakOut;
        // Only the last frame's reduction is kept for the block.
        gainReduction = engine.reduction;
    }
};
} // namespace vykreference

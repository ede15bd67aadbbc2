/*
 * Processes one stereo frame per process call: parameters are clamped to the catalog, inputs
 * cleaned, time advanced, and the product id picks one of five paths that fill a wet pair w and a
 * dry pair d; output gain and mix then combine them, and non-finite state is reset to zero. The
 * constructor sizes the delay lines at the default 48000 rate, but only prepare resets the tracker
 * and the per-channel states and builds the procedural cabinet. So the expected order is
 * construction, prepare (setCabinetImpulse before or after it), then process once per frame.
 */
#pragma once

// A slow, literal colour engine: the frame, the products and the mended rules written step
// by step, every coefficient computed where it is used, the cabinet as the direct-form
// convolution. The real engine (caches, eight-lane tanh, partitioned FFT convolution) must
// agree with it within 1e-6 per sample.

#include "LiteralColourBlocks.h"
#include "LiteralPitch.h"
#include "catalog/Catalog.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vykreference
{
struct LiteralColourEngine
{
    int productId;
    vyksuite::ProductDescriptor descriptor;
    int parameterCount;
    double sampleRate = 48000.0;
    int latency = 0;
    double timeSeconds = 0.0;
    // Shared by the noise of products 23 and 30. It must start non-zero, because xorshift maps 0
    // to 0.
    std::uint32_t noiseState = 73919u;
    // Holds the clamped parameters of the current frame. process indexes parameterCount − 2 and −
    // 1, so a product needs at least two parameters and at most 32.
    float values[32] {};

    // Per channel: one-pole states, shaper, DC blocker, held sample, lines.
    std::array<float, 2> s0 {}, s2 {}, s4 {};
    // Each channel's four-times oversampled shaper, used only by genericPath.
    std::array<colour::Shaper, 2> shapers {};
    std::array<float, 2> dcIn {}, dcOut {};
    std::array<float, 2> held {};
    // Hold phase of product 30, envelope of product 49.
    double holdPhase = 0.0;
    float envelope = 0.0f;
    // Ring buffers per channel: tape for 21/23, pitch for 50/51, reflections for 53. Each has its
    // own write index, advanced once per frame after both channels.
    std::array<std::vector<float>, 2> tapeLine, pitchLine, reflectionLine;
    std::size_t tapeWrite = 0, pitchWrite = 0, reflectionWrite = 0;

    colour::LiteralPitchTracker tracker;
    // ratio and phase drive product 50's pair of read heads. voiceRatio and voicePhase drive
    // product 51's two harmony voices.
    float ratio = 1.0f;
    double phase = 0.0;
    std::array<float, 2> voiceRatio { 1.0f, 1.0f };
    std::array<double, 2> voicePhase {};

    // Cabinet taps, at most 2048 so that every tap finds a sample in the 2048-frame history ring.
    std::vector<float> impulseTaps;
    std::array<std::array<float, 2048>, 2> history {};
    std::size_t historyPosition = 0;

    explicit LiteralColourEngine (int id)
        : productId (id), descriptor (vyksuite::colourCatalog (id)), parameterCount (descriptor.parameterCount)
    {
        sizeLines();
    }

    int latencySamples() const { return latency; }

    void sizeLines()
    {
        // Latency is truncated to whole samples. At 48000 that is 30 ms = 1440 for the pitch
        // products and 4 ms = 192 for the tape products.
        latency = (productId == 50 || productId == 51) ? static_cast<int> (0.03 * sampleRate)
                  : (productId == 21 || productId == 23) ? static_cast<int> (0.004 * sampleRate)
                                                         : 0;
        for (int c = 0; c < 2; ++c)
        {
            tapeLine[c].assign (static_cast<std::size_t> (0.12 * sampleRate) + 4, 0.0f);
            pitchLine[c].assign (static_cast<std::size_t> (0.12 * sampleRate) + 4, 0.0f);
            reflectionLine[c].assign (static_cast<std::size_t> (0.1 * sampleRate) + 4, 0.0f);
        }
    }

    void prepare (double rate)
    {
        // The rate: not finite → 48000, then held to 8000..384000.
        sampleRate = std::isfinite (rate) ? std::min (std::max (rate, 8000.0), 384000.0) : 48000.0;
        // Every piece of filter, envelope, phase and index state returns to its starting value, so
        // a second prepare behaves like a fresh engine.
        s0 = s2 = s4 = {};
        shapers = {};
        dcIn = dcOut = held = {};
        holdPhase = 0.0;
        timeSeconds = 0.0;
        envelope = 0.0f;
        tracker.prepare (sampleRate);
        ratio = 1.0f;
        phase = 0.0;
        voiceRatio = { 1.0f, 1.0f };
        voicePhase = {};
        tapeWrite = pitchWrite = reflectionWrite = 0;
        // Re-run so that latency and line lengths follow the new rate.
        sizeLines();
        for (auto& h : history)
            h.fill (0.0f);
        historyPosition = 0;
        // Taps already present (procedural or from setCabinetImpulse) are kept. The procedural
        // cabinet therefore reflects the rate of the first prepare that found no taps, even if a
        // later prepare uses another rate.
        if (impulseTaps.empty())
            proceduralCabinet();
    }

    // 256 taps of a 420 Hz and a 2400 Hz sine under an e^(−1800·t) decay, in float as the engine
    // computes them. Dividing every tap by 0.45·sum makes the taps' absolute values add up to
    // 1/0.45 ≈ 2.22.
    void proceduralCabinet()
    {
        impulseTaps.assign (256, 0.0f);
        double sum = 0.0;
        for (int i = 0; i < 256; ++i)
        {
            const auto t = static_cast<float> (static_cast<double> (i) / sampleRate);
            impulseTaps[static_cast<std::size_t> (i)] = (0.35f * std::sin (6.2831855f * 420.0f * t) + std::sin (6.2831855f * 2400.0f * t)) * std::exp (-1800.0f * t);
            sum += std::abs (static_cast<double> (impulseTaps[static_cast<std::size_t> (i)]));
        }
        // Guards the division. Tap 0 is always 0, since sin(0) = 0, but the sum is zero only if
        // every tap is.
        if (sum > 0.0)
            for (auto& tap : impulseTaps)
                tap = tap / static_cast<float> (0.45 * sum);
    }

    void setCabinetImpulse (const std::vector<float>& taps)
    {
        // Taps past 2048 are dropped, matching the history length. The taps are not renormalised.
        impulseTaps.assign (taps.begin(), taps.begin() + static_cast<long> (std::min<std::size_t> (taps.size(), 2048)));
        for (auto& tap : impulseTaps)
            if (! std::isfinite (tap))
                tap = 0.0f;
        // An empty impulse becomes a single unit tap, so the convolution passes the input through.
        if (impulseTaps.empty())
            impulseTaps.push_back (1.0f);
        // The history is cleared so that input heard before the change is not convolved with the
        // new taps.
        for (auto& h : history)
            h.fill (0.0f);
        historyPosition = 0;
    }

    // left and right are read and overwritten in place. A null given means every parameter takes
    // its catalog default.
    void process (float* left, float* right, const float* given)
    {
        // Each value held to its catalog range; a value that is not finite is the default.
        for (int i = 0; i < parameterCount; ++i)
        {
            const auto& spec = descriptor.parameters[i];
            const float v = given != nullptr ? given[i] : spec.defaultValue;
            // An infinite value is replaced by the default, not clamped to the nearest bound.
            values[i] = std::isfinite (v) ? std::min (std::max (v, spec.minimum), spec.maximum) : spec.defaultValue;
        }

        // Non-finite input is zeroed in the caller's buffer too, so every path and its dry signal
        // see only finite samples.
        if (! std::isfinite (*left))
            *left = 0.0f;
        if (! std::isfinite (*right))
            *right = 0.0f;
        const float x[2] = { *left, *right };

        // Wrapping at 1000 s keeps the value bounded. The tape sines at 7.3 and 0.8 Hz complete
        // 7300 and 800 whole cycles in 1000 s, so the wrap leaves their phase unchanged.
        timeSeconds += 1.0 / sampleRate;
        if (timeSeconds > 1000.0)
            timeSeconds -= 1000.0;

        float w[2], d[2];
        if (productId == 50 || productId == 51)
            pitchProducts (x, w, d);
        else if (productId == 30)
            degradation (x, w, d);
        else if (productId == 49)
            vocalPresence (x, w, d);
        else if (productId == 53)
            cabinet (x, w, d);
        else
            genericPath (x, w, d);

        // Output gain is the second-to-last parameter in dB, and mix m is the last, as a fraction.
        // The result is d + m·(w·g − d), so m = 0 gives dry and m = 1 gives the wet signal times
        // g.
        const float g = std::pow (10.0f, 0.05f * values[parameterCount - 2]);
        const float m = values[parameterCount - 1];
        *left = (w[0] * g - d[0]) * m + d[0];
        *right = (w[1] * g - d[1]) * m + d[1];

        restoreNonFiniteState();
    }

    // Only the sample just written to the reflection line and the slot before
    // tracker.writePosition in its 1024-entry ring are checked. Tape and pitch lines store only
    // cleaned inputs.
    void restoreNonFiniteState()
    {
        for (int c = 0; c < 2; ++c)
        {
            for (float* state : { &s0[c], &s2[c], &s4[c], &shapers[c].p, &shapers[c].a, &shapers[c].b, &dcIn[c], &dcOut[c], &held[c] })
                colour::restore (*state);
            colour::restore (reflectionLine[c][(reflectionWrite + reflectionLine[c].size() - 1) % reflectionLine[c].size()]);
        }
        colour::restore (envelope);
        colour::restore (tracker.buffer[static_cast<std::size_t> ((tracker.writePosition + 1023) % 1024)]);
    }

    // The generic channel path: tape, saturation and amplifier products and unknown ids.
    void genericPath (const float* x, float* w, float* dry)
    {
        using colour::dbToGain;
        using colour::onePoleLowPass;
        const double fs = sampleRate;
        const float* v = values;
        for (int c = 0; c < 2; ++c)
        {
            const float K = x[c];
            dry[c] = K;
            float u = K;
            // The dry signal is read at the latency delay so it lines up with the wet signal. D
            // swings around that latency by 0.001·fs·a times the sum of two sines. At 48000 with a
            // = 1 that is up to ±55.2 samples around 192.
            if (productId == 21 || productId == 23)
            {
                auto& line = tapeLine[static_cast<std::size_t> (c)];
                line[tapeWrite] = K;
                dry[c] = colour::readLine (line, tapeWrite, static_cast<double> (latency));
                const float a = productId == 21 ? v[3] : (0.3f + v[1]) * v[3];
                const float D = static_cast<float> (0.001 * fs) * a
                                    * (0.15f * std::sin (static_cast<float> (2.0 * colour::pi * 7.3 * timeSeconds)) + std::sin (static_cast<float> (2.0 * colour::pi * 0.8 * timeSeconds)))
                                + static_cast<float> (latency);
                // The write at tapeWrite comes first, so a delay of 0 would return the current
                // input.
                u = colour::readLine (line, tapeWrite, static_cast<double> (D));
            }
            else if (productId == 25)
            {
                const float M = onePoleLowPass (fs, s0[c], K, 180.0);
                // This adds (gain − 1) times the part below 180 Hz. At v[1] = 0 dB, u equals K.
                u = (dbToGain (v[1]) - 1.0f) * M + K;
            }
            else if (productId == 26)
            {
                const float k = K * dbToGain (v[0]);
                const float W = onePoleLowPass (fs, s0[c], k, 1500.0);
                // A pre-gain of v[0], then the part above 1500 Hz is raised by v[1] dB.
                u = (dbToGain (v[1]) - 1.0f) * (k - W) + k;
            }
            else if (productId == 52 || productId == 54)
            {
                const float U = onePoleLowPass (fs, s0[c], K, productId == 52 ? 180.0 : 120.0);
                const float M = onePoleLowPass (fs, s2[c], K, 2200.0);
                // Three bands split at 180 (or 120) Hz and 2200 Hz, with gains v[1] low, v[2] mid
                // and v[3] high. With all three at 0 dB the terms sum back to K.
                u = (K - M) * dbToGain (v[3]) + ((M - U) * dbToGain (v[2]) + dbToGain (v[1]) * U);
            }

            // The product id selects the shaper curve; an unlisted id uses the identity. The
            // oversampled filtering of the shaper still applies.
            float d = shapers[static_cast<std::size_t> (c)].process (fs, u, productId, v);

            if (productId == 21)
            {
                const float T = onePoleLowPass (fs, s4[c], d, 250.0f * v[1] + 7000.0f);
                d = T + dbToGain (v[4]) * (d - T);
            }
            else if (productId == 22)
            {
                // s0 is free here because product 22 has no pre-stage. Each product uses each
                // one-pole state at most once per channel.
                const float Z = onePoleLowPass (fs, s0[c], d, 90.0);
                const float H = onePoleLowPass (fs, s4[c], d, 6500.0);
                d = d + (d - H) * (dbToGain (v[2]) - 1.0f) + (dbToGain (v[1]) - 1.0f) * Z;
            }
            else if (productId == 23)
            {
                // A negative or zero cutoff is held to 5 Hz inside onePoleLowPass. Noise steps
                // once per channel per frame, so the channels get different noise in roughly [−1,
                // 1), scaled by 0.003·v[2].
                const float T = onePoleLowPass (fs, s4[c], d, (1.0f - 0.4f * v[1]) * v[4]);
                noiseState = colour::xorshift (noiseState);
                d = colour::noiseOf (noiseState) * v[2] * 0.003f + T;
            }
            else if (productId == 24)
            {
                const float T = onePoleLowPass (fs, s4[c], d, 3000.0);
                d = d + (d - T) * v[2] * 0.75f;
            }
            else if (productId == 25 || productId == 27 || productId == 28)
            {
                // Here v[2] is used directly as the cutoff in Hz.
                d = onePoleLowPass (fs, s4[c], d, v[2]);
            }
            else if (productId == 52)
            {
                d = onePoleLowPass (fs, s4[c], d, 5000.0f * v[4] + 4500.0f);
            }

            // Every generic product ends in the DC blocker with a 0.995 pole.
            w[c] = colour::dcBlocker (dcIn[c], dcOut[c], d);
        }
        if (productId == 21 || productId == 23)
            tapeWrite = (tapeWrite + 1) % tapeLine[0].size();
    }

    // Product 30: sample and hold with jitter, quantiser, low-pass.
    void degradation (const float* x, float* w, float* dry)
    {
        const double fs = sampleRate;
        // Rates above fs are capped, so at most one new hold happens per frame. At 48000 with
        // values[1] = 12000 the step is 0.25, giving a new hold every 4 frames.
        holdPhase += std::min (fs, static_cast<double> (values[1])) / fs;
        if (holdPhase >= 1.0)
        {
            noiseState = colour::xorshift (noiseState);
            // Jitter adds noise·values[2]·0.05 to the phase left over after the wrap, so the next
            // hold comes earlier or later.
            holdPhase = (holdPhase - 1.0) + static_cast<double> (colour::noiseOf (noiseState) * values[2] * 0.05f);
            // With 8 bits, M = 128 and samples are rounded to steps of 1/128.
            const float M = std::pow (2.0f, std::round (values[0]) - 1.0f);
            for (int c = 0; c < 2; ++c)
                held[c] = std::round (x[c] * M) / M;
        }
        for (int c = 0; c < 2; ++c)
        {
            // The held samples are filtered every frame, not only when a new hold is taken.
            w[c] = colour::onePoleLowPass (fs, s0[c], held[c], values[3]);
            dry[c] = x[c];
        }
    }

    // Product 49: level-dependent gain with weight and clarity emphasis.
    void vocalPresence (const float* x, float* w, float* dry)
    {
        const double fs = sampleRate;
        const float p = std::min (std::max (std::abs (x[0]), std::abs (x[1])), 1000.0f);  // mended: peaks held to +60 dBFS
        // The envelope rises with a 6 ms time and falls with 180 ms, using 1 − e^(−1/(τ·fs)) as
        // the step.
        const double tau = envelope < p ? 0.006 : 0.18;
        envelope = envelope + static_cast<float> (1.0 - std::exp (-1.0 / (tau * fs))) * (p - envelope);
        const float front = values[0];
        // The floor of 1e-9 caps silence at −180 dB. Example: front = 1 and envelope = 0.1 give L
        // = −20 + 24 = 4, so G = 3 − 2.4 = 0.6 dB.
        const float L = 20.0f * std::log10 (std::max (envelope, 1.0e-9f)) + 24.0f * front;
        const float G = 3.0f * front + (L > 0.0f ? -0.6f * L : 0.0f) * front;
        const float g = colour::dbToGain (G);
        for (int c = 0; c < 2; ++c)
        {
            // values[2] gains the band below values[3] Hz, and values[1] gains the part above 3500
            // Hz. Both are added to x[c] before the level gain g.
            const float B = colour::onePoleLowPass (fs, s0[c], x[c], std::max (values[3], 5.0f));
            const float H = colour::onePoleLowPass (fs, s2[c], x[c], std::min (0.45 * fs, 3500.0));
            w[c] = ((colour::dbToGain (values[2]) - 1.0f) * B + x[c] + (x[c] - H) * (colour::dbToGain (values[1]) - 1.0f)) * g;
            dry[c] = x[c];
        }
    }

    // Products 50 and 51: tracker, correction ratio, harmony voices, heads.
    float head (int c, double ph) const
    {
        // The delay runs from 10 ms at ph = 0 to just under 50 ms. At 48000, W = 1920 and S = 480
        // samples.
        const auto W = static_cast<float> (0.04 * sampleRate);
        const auto S = static_cast<float> (0.01 * sampleRate);
        return colour::readLine (pitchLine[static_cast<std::size_t> (c)], pitchWrite, ph * static_cast<double> (W) + static_cast<double> (S));
    }

    static double fractional (double v) { return v - std::floor (v); }

    float headPair (int c, double ph) const
    {
        // The raised-cosine weight is 0 at ph = 0, where this head wraps, and 1 at ph = 0.5, where
        // the other head wraps. Each head is therefore silent at its jump.
        const auto weight = static_cast<float> (0.5 - 0.5 * std::cos (2.0 * colour::pi * ph));
        return head (c, ph) * weight + head (c, fractional (ph + 0.5)) * (1.0f - weight);
    }

    void pitchProducts (const float* x, float* w, float* dry)
    {
        const double fs = sampleRate;
        tracker.input (x[0], x[1]);
        for (int c = 0; c < 2; ++c)
            pitchLine[static_cast<std::size_t> (c)][pitchWrite] = x[c];

        const float f = tracker.f;
        // Frequency as a note number: 220 Hz gives 57. An unpitched frame (f ≤ 0) counts as 60.
        const float n = f > 0.0f ? 69.0f + 12.0f * std::log2 (f / 440.0f) : 60.0f;

        float R = 1.0f;
        double tau = 0.03;
        // Only product 50 corrects: τ is values[2] in ms, and values[3] scales the step to the
        // scale note. Product 51 keeps R = 1 with a 30 ms glide, so its ratio stays at 1.
        if (productId == 50)
        {
            tau = static_cast<double> (values[2]) * 0.001;
            if (f > 0.0f)
                R = std::pow (2.0f, (colour::quantiseToScale (n, values[0], values[1]) - n) * values[3] / 12.0f);
        }
        // With τ = 0, −1/(0·fs) is −∞, so exp gives 0 and the ratio jumps straight to R.
        const float next = ratio + (R - ratio) * static_cast<float> (1.0 - std::exp (-1.0 / (tau * fs)));
        ratio = next == ratio ? R : next;  // mended: a stalled glide takes its target
        // The delay changes by (1 − ratio) samples per frame. With ratio 1.5 it shrinks by 0.5, so
        // the read point moves 1.5 samples per frame and pitch rises by that factor.
        phase = fractional (phase + static_cast<double> (1.0f - ratio) / (0.04 * fs));

        if (productId == 51)
        {
            for (int v = 0; v < 2; ++v)
            {
                // The voice offsets are values[2] and values[3] in semitones above n. They are
                // quantised, then turned into a ratio relative to n and glided with 20 ms.
                const float K = n + values[2 + v];
                const float L = std::pow (2.0f, (colour::quantiseToScale (K, values[0], values[1]) - n) / 12.0f);
                voiceRatio[static_cast<std::size_t> (v)] = voiceRatio[static_cast<std::size_t> (v)]
                                                           + static_cast<float> (1.0 - std::exp (-1.0 / (0.02 * fs))) * (L - voiceRatio[static_cast<std::size_t> (v)]);
                voicePhase[static_cast<std::size_t> (v)] = fractional (voicePhase[static_cast<std::size_t> (v)] + static_cast<double> (1.0f - voiceRatio[static_cast<std::size_t> (v)]) / (0.04 * fs));
            }
        }

        for (int c = 0; c < 2; ++c)
        {
            dry[c] = colour::readLine (pitchLine[static_cast<std::size_t> (c)], pitchWrite, static_cast<double> (latency));
            if (productId == 50)
            {
                // Near unity the heads are skipped, so the wet signal is exactly the
                // latency-delayed dry signal.
                w[c] = std::abs (ratio - 1.0f) < 1.0e-4f ? dry[c] : headPair (c, phase);
            }
            else
            {
                // values[4] lowers voice 0 in the right channel and voice 1 in the left. At 1 the
                // voices are split fully to left and right.
                const float a1 = c == 0 ? 1.0f : 1.0f - values[4];
                const float a2 = c == 1 ? 1.0f : 1.0f - values[4];
                w[c] = 0.6f * (headPair (c, voicePhase[0]) * a1 + headPair (c, voicePhase[1]) * a2);
            }
        }
        // Advanced only after both channels have read, so both share the same write index.
        pitchWrite = (pitchWrite + 1) % pitchLine[0].size();
    }

    // Product 53: direct-form convolution, cuts, early reflections.
    void cabinet (const float* x, float* w, float* dry)
    {
        const double fs = sampleRate;
        for (int c = 0; c < 2; ++c)
        {
            auto& h = history[static_cast<std::size_t> (c)];
            h[historyPosition] = x[c];
            double conv = 0.0;
            for (std::size_t j = 0; j < impulseTaps.size(); ++j)
                conv += static_cast<double> (h[(historyPosition + 2048 - j) % 2048]) * static_cast<double> (impulseTaps[j]);
            const auto convolved = static_cast<float> (conv);
            const float K = colour::onePoleLowPass (fs, s0[c], convolved, values[0]);
            // values[0] acts as a low cut (the input minus its low-pass) and values[1] as a high
            // cut.
            const float hp = convolved - K;
            const float y = colour::onePoleLowPass (fs, s2[c], hp, values[1]);

            auto& line = reflectionLine[static_cast<std::size_t> (c)];
            line[reflectionWrite] = y;
            // Delays are 23 ms left and 31 ms right, plus 47 ms on both, rounded through float
            // like the engine's. At 48000 that is 1104, 1488 and 2256 samples.
            const float tap1 = colour::readLine (line, reflectionWrite, colour::roundedToFloat ((c == 0 ? 0.023 : 0.031) * fs));
            const float tap2 = colour::readLine (line, reflectionWrite, colour::roundedToFloat (0.047 * fs));
            // values[2] scales the reflections added to the cut signal.
            w[c] = (tap2 * 0.2f + tap1 * 0.4f) * values[2] + y;
            dry[c] = x[c];
        }
        historyPosition = (historyPosition + 1) % 2048;
        reflectionWrite = (reflectionWrite + 1) % reflectionLine[0].size();
    }
};
} // namespace vykreference

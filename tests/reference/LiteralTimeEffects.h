/*
 * Renders one frame of each time effect into the Frame's wet pair. The flanger and the frequency
 * shifter also replace the dry pair with a delayed copy. Each function reads its delay lines
 * before writing the new input, so the shortest delay is one sample. Each also advances a phase
 * stored in State by one sample. Different products reuse the same State fields (main, lp, lfo,
 * second) for their own purposes.
 */
#pragma once

// The echoes and the modulation and stereo effects of the time family, literally: one
// sine per voice, one power per ratio, the Hilbert sum over the ring with a modulo per tap.

#include "LiteralTimeBlocks.h"

namespace vykreference::timeliteral
{
/** Products 36, 37 and 38. */
inline void echo (State& st, Frame& f, int product, const float* p)
{
    const double s = st.s;
    advance (st.lfo, 0.37, s);
    const double phi = st.lfo;

    // Product 38 takes its two delays from p[0] and p[1] and its feedback from p[2]. Products 36
    // and 37 share p[0] as the delay and p[1] as the feedback.
    const float fb = product == 38 ? p[2] : p[1];
    double dL = 0.0, dR = 0.0;
    if (product == 38)
    {
        dL = p[0];
        dR = p[1];
    }
    else if (product == 37)
    {
        dL = dR = p[0];
    }
    else
    {
        // For product 36, both delays wobble by ±2·age·wow ms around p[0] at 0.37 Hz, with the
        // right channel 0.11 cycle ahead. For example, age 0.5 and wow 1 give ±1 ms.
        const float age = p[2], wow = p[4];
        dL = p[0] + 2.0f * age * wow * std::sin (2.0 * pi * phi);
        dR = p[0] + 2.0f * age * wow * std::sin (2.0 * pi * (phi + 0.11));
    }
    // Delays are in ms, so 250 ms at 48 kHz reads 12000 samples back.
    const float tapL = st.main[0].read (dL * 0.001 * s);
    const float tapR = st.main[1].read (dR * 0.001 * s);

    if (product == 38)
    {
        // p[3] sets the cross-feed: 0 keeps each channel on its own line, and 1 swaps the taps for
        // a ping-pong.
        const float x = p[3];
        lowPass (st.lp[0], (1.0f - x) * tapL + x * tapR, p[4], s);
        st.main[0].write (st.lp[0] * fb + f.L);
        lowPass (st.lp[1], (1.0f - x) * tapR + x * tapL, p[4], s);
        st.main[1].write (st.lp[1] * fb + f.R);
        widthStage (tapL, tapR, p[5], f.wetL, f.wetR);
    }
    else if (product == 36)
    {
        // tanh(k·u)/k has unit slope near zero, so p[2] only changes how loud feedback saturates.
        // For example, p[2] = 1 gives k = 4 and a ceiling of 0.25.
        const float k = 3.0f * p[2] + 1.0f;
        lowPass (st.lp[0], tapL, p[3], s);
        st.main[0].write (tanhOf ((st.lp[0] * fb + f.L) * k) / k);
        lowPass (st.lp[1], tapR, p[3], s);
        st.main[1].write (tanhOf ((st.lp[1] * fb + f.R) * k) / k);
        widthStage (tapL, tapR, p[5], f.wetL, f.wetR);
    }
    else
    {
        // For product 37, a clock at fc samples and holds the taps each time its phase wraps. fc
        // is 1024000/time clamped to 1000 … s, so 500 ms gives 2048 Hz.
        const float time = p[0], c = p[2], z = p[4];
        const double fc = std::min (s, std::max (1000.0, 1024000.0 / time));
        st.clock = st.clock + fc / s;
        if (st.clock >= 1.0)
        {
            st.clock = st.clock - 1.0;
            st.held[0] = tapL;
            st.held[1] = tapR;
        }
        // The cutoff is capped at (0.45 − 0.3c)·fc, so c = 1 with fc = 2048 caps it near 307 Hz.
        const double cutoff = std::min (static_cast<double> (p[3]), (0.45 - 0.3 * c) * fc);
        lowPass (st.lp[0], c * st.held[0] + (1.0f - c) * tapL, cutoff, s);
        // The linear congruential step is drawn twice per frame, left first. The top 24 bits,
        // scaled by 2^−23 and reduced by 1, give noise in [−1, 1).
        st.noise = st.noise * 1664525u + 1013904223u;
        const float n = static_cast<float> (st.noise >> 8) * std::ldexp (1.0f, -23) - 1.0f;
        st.main[0].write (tanhOf (f.L + st.lp[0] * fb + n * z));
        lowPass (st.lp[1], (1.0f - c) * tapR + c * st.held[1], cutoff, s);
        st.noise = st.noise * 1664525u + 1013904223u;
        const float n2 = static_cast<float> (st.noise >> 8) * std::ldexp (1.0f, -23) - 1.0f;
        st.main[1].write (tanhOf (f.R + st.lp[1] * fb + n2 * z));
        widthStage (st.lp[0], st.lp[1], p[5], f.wetL, f.wetR);
    }
}

/** Product 39: four panned taps on one mono line. */
inline void multiTap (State& st, Frame& f, const float* p)
{
    const double s = st.s;
    advance (st.lfo, 0.37, s);
    const float m = (f.L + f.R) / 2.0f;
    // Each tap is divided by 1 plus the sum of the |gain| values, so four unit gains are divided
    // by 5.
    const float norm = 1.0f + std::abs (p[1]) + std::abs (p[4]) + std::abs (p[7]) + std::abs (p[10]);
    float wetL = 0.0f, wetR = 0.0f;
    for (int k = 1; k <= 4; ++k)
    {
        const float time = p[3 * k - 3], gain = p[3 * k - 2], pan = p[3 * k - 1];
        const float v = st.main[0].read (time * 0.001 * s) * gain / norm;
        // This is a constant-power pan: pan 0 sends 0.707 to each side, and −1 sends everything
        // left.
        wetL += std::sqrt ((1.0f - pan) / 2.0f) * v;
        wetR += std::sqrt ((1.0f + pan) / 2.0f) * v;
    }
    lowPass (st.lp[0], (wetL + wetR) / 2.0f, p[13], s);
    st.main[0].write (st.lp[0] * p[12] + m);
    f.wetL = wetL;
    f.wetR = wetR;
}

/** Product 41: the chorus. */
inline void chorus (State& st, Frame& f, const float* p)
{
    advance (st.lfo, p[0], st.s);
    const int n = static_cast<int> (std::round (p[2]));
    const float width = p[3];
    const float w = std::min (1.0f, width);
    float A = 0.0f, B = 0.0f;
    for (int j = 0; j < n; ++j)
    {
        // Voice j reads line j % 2 with an LFO phase offset of j/6 cycle, around p[4] ms with a
        // depth of p[1] ms.
        const float v = st.main[j % 2].read (st.ms (p[4] + p[1] * std::sin (2.0 * pi * (st.lfo + j / 6.0))));
        // Voice 0 has u = 0 and lands equally in A and B. w is capped at 1, so no weight turns
        // negative.
        const double u = std::sin (2.0 * pi * j / 6.0);
        A += (1.0 + u * w) * v / n;
        B += (1.0 - u * w) * v / n;
    }
    st.main[0].write (f.L);
    st.main[1].write (f.R);
    f.wetL = (A + B) / 2.0f + width * (B - A) / 2.0f;
    f.wetR = (A + B) / 2.0f - width * (B - A) / 2.0f;
}

/** Product 42: the through-zero flanger, its dry path delayed by the latency Y. */
inline void flanger (State& st, Frame& f, const float* p, int Y)
{
    advance (st.lfo, p[4], st.s);
    const float fb = p[2];
    const float in[2] = { f.L, f.R };
    float dry[2], tap[2];
    for (int k = 0; k < 2; ++k)
    {
        const double phase = k == 0 ? st.lfo : st.lfo + 0.03;
        // The dry path is delayed by Y, the latency, so it stays aligned with the taps.
        dry[k] = st.main[k].read (Y);
        const double c = p[0] + p[1] * std::sin (2.0 * pi * phase);
        // When p[3] ≥ 0.5, the sweep is centred on Y, so a negative c makes the wet signal lead
        // the delayed dry one. Otherwise an 11 ms offset keeps it behind.
        if (p[3] >= 0.5f)
            tap[k] = st.bank[k].read (Y + st.ms (c));
        else
            tap[k] = st.bank[k].read (Y + st.ms (c + 11.0));
        st.main[k].write (in[k]);
        st.bank[k].write (tap[k] * fb + in[k]);
    }
    f.dryL = dry[0];
    f.dryR = dry[1];
    f.wetL = tap[0] * p[5];
    f.wetR = tap[1] * p[5];
}

/** Product 43: the phaser. */
inline void phaser (State& st, Frame& f, const float* p)
{
    const double s = st.s;
    advance (st.lfo, p[1], s);
    const int n = static_cast<int> (std::round (p[0]));
    const float in[2] = { f.L, f.R };
    float out[2];
    for (int k = 0; k < 2; ++k)
    {
        const double S = std::sin (static_cast<float> (k) * p[5] * pi / 180.0 + 2.0 * pi * st.lfo);
        // The centre is p[4] Hz, swung by ±3·p[2] octaves and clamped to 20 … 0.4·s. p[5] shifts
        // the right LFO, in degrees.
        const double freq = std::min (0.4 * s, std::max (20.0, p[4] * std::pow (2.0, 3.0 * p[2] * S)));
        const double V = std::tan (pi * freq / s);
        // This is the first-order all-pass coefficient: at s/4, V = 1 and c = 0.
        const double c = (1.0 - V) / (1.0 + V);
        float x = in[k] + p[3] * st.phaserOut[k];
        for (int i = 0; i < n; ++i)
        {
            const auto y = static_cast<float> (st.phaser[k][i] - c * x);
            st.phaser[k][i] = static_cast<float> (x + c * y);
            x = y;
        }
        st.phaserOut[k] = x;
        out[k] = x;
    }
    f.wetL = out[0];
    f.wetR = out[1];
}

/** Product 44: the rotating speaker. */
inline void rotary (State& st, Frame& f, const float* p)
{
    const double s = st.s;
    const float m = p[3], b = p[2], drive = p[5];
    // The speed glides toward 6.3 or 0.75 Hz with a time constant of p[1] seconds; the drum turns
    // at 0.78 of that speed.
    const double target = p[0] >= 0.5f ? 6.3 : 0.75;
    st.rotorSpeed = st.rotorSpeed + (target - st.rotorSpeed) * (1.0 - std::exp (-1.0 / (p[1] * s)));
    advance (st.lfo, st.rotorSpeed, s);
    advance (st.drumPhase, 0.78 * st.rotorSpeed, s);
    const double h = 2.0 * pi * st.lfo;
    const double d = 2.0 * pi * st.drumPhase;

    const float in = tanhOf (0.5f * (f.L + f.R) * drive) / drive;
    const double a = std::exp (-2.0 * pi * std::min (static_cast<double> (p[4]), 0.45 * s) / s);
    // A one-pole split at p[4] sends the low part to drum line main[1] and the rest to horn line
    // main[0]. A memory below 1e−25 is zeroed, and the whole input then counts as high.
    st.lp[0] = static_cast<float> (st.lp[0] + (in - st.lp[0]) * (1.0 - a));
    float high, low;
    if (std::abs (st.lp[0]) < 1.0e-25f)
    {
        st.lp[0] = 0.0f;
        high = in;
        low = 0.0f;
    }
    else
    {
        high = in - st.lp[0];
        low = st.lp[0];
    }

    const float hornA = st.main[0].read (st.ms (3.0 + 1.2 * m * std::sin (h)));
    const float drumA = st.main[1].read (st.ms (4.0 + 0.4 * m * std::sin (d)));
    const float hornB = st.main[0].read (st.ms (3.0 + 1.2 * m * std::sin (h + pi)));
    const float drumB = st.main[1].read (st.ms (4.0 + 0.4 * m * std::sin (d + pi)));
    st.main[0].write (high);
    st.main[1].write (low);

    // b = 0.5 weights the horn and the drum by 1 each. The amplitude modulation is 0.5m on the
    // horn and 0.25m on the drum.
    f.wetL = static_cast<float> ((1.0 + 0.25 * m * std::sin (d)) * drumA * (2.0f * (1.0f - b)) + (1.0 + 0.5 * m * std::sin (h)) * hornA * (2.0f * b));
    f.wetR = static_cast<float> ((1.0 + 0.5 * m * std::sin (h + pi)) * hornB * (2.0f * b) + (1.0 + 0.25 * m * std::sin (d + pi)) * drumB * (2.0f * (1.0f - b)));
}

/** Product 45: the tremolo. */
inline void tremolo (State& st, Frame& f, const float* p)
{
    advance (st.lfo, p[0], st.s);
    const float shape = p[1], depth = p[2];
    const double G = 2.0 * pi * st.lfo;
    // p[4] ≥ 0.5 puts the right channel in antiphase; otherwise the offset is p[3] degrees.
    const double offset = p[4] >= 0.5f ? pi : p[3] * pi / 180.0;
    // Dividing by 1 + 8/15·shape, which is the sum of the harmonic amplitudes, keeps |F| ≤ 1 for
    // shape ≥ 0. The gain therefore stays in 1 − depth … 1.
    const auto F = [shape] (double x)
    { return (std::sin (x) + shape * std::sin (3.0 * x) / 3.0 + shape * std::sin (5.0 * x) / 5.0) / (1.0 + 8.0 / 15.0 * shape); };
    f.wetL = static_cast<float> (f.L * (1.0 - depth * (F (G) + 1.0) / 2.0));
    f.wetR = static_cast<float> (f.R * (1.0 - depth * (F (G + offset) + 1.0) / 2.0));
}

/** Product 46: mid/side width with bass mono, in double, each wet sample rounded once. */
inline void stereoWidth (State& st, Frame& f, const float* p)
{
    const double s = st.s;
    const double side = (static_cast<double> (f.L) - f.R) / 2.0;
    // Subtracting p[1] times the side low-passed at p[2] removes side below the cutoff. At p[1] =
    // 1 the bass becomes mono.
    const double a = std::exp (-2.0 * pi * std::min (static_cast<double> (p[2]), 0.45 * s) / s);
    // Only this memory is rounded to float and flushed; everything else stays in double.
    st.lp[0] = flush (static_cast<float> (st.lp[0] + (side - st.lp[0]) * (1.0 - a)));
    const double mid = (static_cast<double> (f.L) + f.R) / 2.0;
    const double side2 = (side - static_cast<double> (p[1]) * st.lp[0]) * p[0];
    const double gain = std::pow (10.0, 0.05 * p[4]);
    double wetL = (mid + side2) * gain;
    double wetR = (mid - side2) * gain;
    // p[3] = +0.25 scales the left channel by 0.75, and −0.25 scales the right.
    if (p[3] > 0.0f)
        wetL = wetL * (1.0 - p[3]);
    if (p[3] < 0.0f)
        wetR = wetR * (1.0 + p[3]);
    f.wetL = static_cast<float> (wetL);
    f.wetR = static_cast<float> (wetR);
}

/** Product 47: the doubler, two opposed micro-pitch voices. */
inline void doubler (State& st, Frame& f, const float* p)
{
    const double base = st.ms (p[1]), win = st.ms (p[3]);
    const float in[2] = { f.L, f.R };
    float o[2];
    for (int k = 0; k < 2; ++k)
    {
        // The left channel is detuned down by p[0] cents and the right up: 10 cents gives a ratio
        // of about 1.0058.
        const double ratio = std::pow (2.0, (k == 0 ? -p[0] : p[0]) / 1200.0);
        double& q = st.second[k];
        // The read delay q·win + base changes by 1 − ratio samples per sample, which shifts the
        // pitch by ratio. q2 trails by half a cycle.
        q = q + (1.0 - ratio) / win;
        q = q - std::floor (q);
        double q2 = q + 0.5;
        q2 = q2 - std::floor (q2);
        const float u1 = st.aux[k].read (std::max (1.0, q * win + base));
        const float u2 = st.aux[k].read (std::max (1.0, q2 * win + base));
        st.aux[k].write (in[k]);
        // When q wraps, h = 0 and only u2 sounds. When q2 wraps, q = 0.5 and only u1 sounds, so
        // each jump is hidden.
        const double h = 0.5 - 0.5 * std::cos (2.0 * pi * q);
        o[k] = static_cast<float> (u2 * (1.0 - h) + u1 * h);
    }
    const float mid = (o[0] + o[1]) / 2.0f;
    const float side = p[2] * (o[0] - o[1]) / 2.0f;
    f.wetL = mid + side;
    f.wetR = mid - side;
    if (p[4] > 0.0f)
        f.wetL = f.wetL * (1.0f - p[4]);
    if (p[4] < 0.0f)
        f.wetR = f.wetR * (1.0f + p[4]);
}

/** Product 48: the single-sideband shifter, its dry path delayed by 64 samples. */
inline void frequencyShifter (State& st, Frame& f, const float* p)
{
    const int P = st.ringWrite;
    const auto wrap = [] (int i) { return ((i % 129) + 129) % 129; };
    const float gain = static_cast<float> (std::pow (10.0, 0.05 * p[4]));
    const float in[2] = { f.L, f.R };
    float dry[2], wet[2];
    for (int k = 0; k < 2; ++k)
    {
        st.ring[k][P] = in[k];
        double q = 0.0;
        // The taps are nonzero only at odd offsets. The in-phase signal i is taken 64 samples
        // back, at the filter's centre, so it lines up with q.
        for (int j = 1; j <= 127; j += 2)
            q += static_cast<double> (st.hilbert[j]) * st.ring[k][wrap (P - j)];
        const float i = st.ring[k][wrap (P - 64)];
        const float shift = p[0] + p[1];
        advance (st.second[k], k == 0 ? shift : shift + p[3], st.s);
        const double theta = 2.0 * pi * st.second[k];
        // i·cos − q·sin keeps one sideband. p[2] blends toward i·cos alone, which keeps both
        // sidebands. The right channel's phase runs p[3] Hz faster.
        wet[k] = static_cast<float> (((i * std::cos (theta) - q * std::sin (theta)) * (1.0f - p[2]) + i * std::cos (theta) * p[2]) * gain);
        dry[k] = i;
    }
    // The ring index advances once, after both channels, so they share the same write slot.
    st.ringWrite = (P + 1) % 129;
    f.dryL = dry[0];
    f.dryR = dry[1];
    f.wetL = wet[0];
    f.wetR = wet[1];
}
} // namespace vykreference::timeliteral

/*
 * Renders one frame of each reverb into the Frame's wet pair. Every reverb first calls
 * reverbStart, which writes the input into the main lines and advances the shared slow phase. It
 * then reads its bank lines, damps each read through a lowPass stored in lp, and scales it by
 * decayGain. The result is written back together with new input. The shortLine all-pass diffusers
 * are assigned differently per product, and widthStage forms the output pair.
 */
#pragma once

// The six reverbs of the time family, literally: every delay, pole and loop gain computed
// from the parameters in every frame, every sine called, in the order the steps are given.

#include "LiteralTimeBlocks.h"

namespace vykreference::timeliteral
{
/** Common start: the predelay (or none), the main lines recording the input, and the slow
    phase at 0.19 Hz. */
inline void reverbStart (State& st, const Frame& f, bool hasPredelay, float predelay, float& preL, float& preR)
{
    const double s = st.s;
    preL = f.L;
    preR = f.R;
    if (hasPredelay)
    {
        // Predelay is in ms, with a minimum of one sample: 20 ms at 48 kHz reads 960 samples back.
        // Below 0.001 ms the input passes straight through, but the lines are still written.
        const double P = std::max (1.0, predelay * 0.001 * s);
        if (! (predelay < 0.001f))
            preL = st.main[0].read (P);
        st.main[0].write (f.L);
        if (! (predelay < 0.001f))
            preR = st.main[1].read (P);
        st.main[1].write (f.R);
    }
    else
    {
        st.main[0].write (f.L);
        st.main[1].write (f.R);
    }
    advance (st.lfo, 0.19, s);
}

/** Products 31 (chamber), 34 (room) and 40 (shimmer): the feedback delay network. */
inline void network (State& st, Frame& f, int product, const float* p)
{
    const double s = st.s;
    const bool room = product == 34;
    const int n = room ? 4 : 8;
    const float z = product == 40 ? p[4] : p[0];
    const float T = room ? p[3] : p[1];
    const float damping = room ? p[2] : p[3];
    const float c = product == 31 ? p[4] : 0.65f;
    const float width = p[5];
    const float predelay = product == 31 ? p[2] : (room ? p[4] : 0.0f);

    float preL, preR;
    reverbStart (st, f, product != 40, predelay, preL, preR);

    const float dL = allPass (st.shortLine[0], st.ms (3.7), c, preL);
    const float dR = allPass (st.shortLine[1], st.ms (6.1), c, preR);

    double D[8];
    for (int k = 0; k < n; ++k)
        D[k] = st.ms (room ? (11.0 + 6.83 * k) * z : (23.0 + 9.71 * k) * z);

    float S = 0.0f;
    for (int k = 0; k < n; ++k)
    {
        lowPass (st.lp[k], st.bank[k].read (D[k]), damping, s);
        S += st.lp[k];
    }

    float pitched = 0.0f;
    if (product == 40)
    {
        // Shimmer pitch-shifts the lines' mean by p[0] semitones using two crossfaded grains over
        // a 60 ms window. It is fed back with weight p[2], with opposite signs on even and odd
        // lines.
        const double r = std::pow (2.0, p[0] / 12.0);
        double& q = st.second[0];
        q = q + (1.0 - r) / (0.06 * s);
        q = q - std::floor (q);
        double q2 = q + 0.5;
        q2 = q2 - std::floor (q2);
        const float u1 = st.aux[0].read (std::max (1.0, q * (0.06 * s) + 0.002 * s));
        const float u2 = st.aux[0].read (std::max (1.0, q2 * (0.06 * s) + 0.002 * s));
        st.aux[0].write (S / n);
        const double h = 0.5 - 0.5 * std::cos (2.0 * pi * q);
        pitched = static_cast<float> (u2 * (1.0 - h) + u1 * h);
    }

    float A[2] = { 0.0f, 0.0f };
    for (int k = 0; k < n; ++k)
    {
        // decayGain loses 60 dB in T seconds. A 2400-sample line at 48 kHz with T = 2 gets
        // 10^−0.075 ≈ 0.84, capped at 0.9995.
        const float g = decayGain (D[k], T, s);
        // Subtracting 2S/n mixes the lines through the orthogonal matrix I − (2/n)·J, which
        // preserves energy.
        const float din = k % 2 == 0 ? dL : dR;
        if (product == 40)
        {
            const float fb = p[2];
            if (k % 2 == 0)
                st.bank[k].write (0.3f * din + g * ((st.lp[k] - 2.0f * S / n) * (1.0f - fb) - fb * pitched));
            else
                st.bank[k].write (0.3f * din + g * ((st.lp[k] - 2.0f * S / n) * (1.0f - fb) + fb * pitched));
        }
        else
        {
            st.bank[k].write (g * (st.lp[k] - 2.0f * S / n) + 0.3f * din);
        }
        A[k % 2] += 0.4f * st.lp[k];
    }

    float left = A[0], right = A[1];
    if (room)
    {
        float EL = 0.0f, ER = 0.0f;
        for (int j = 0; j < 6; ++j)
        {
            // Six early reflections alternate between the main lines, with gains from 0.24 down to
            // 0.115. p[1] blends them against the late network.
            const float e = 0.24f - 0.025f * j;
            EL += e * st.main[j % 2].read (st.ms ((3.1 + 4.7 * j) * z + predelay));
            ER += e * st.main[(j + 1) % 2].read (st.ms ((4.8 + 4.7 * j) * z + predelay));
        }
        const float x = p[1];
        left = EL * (1.0f - x) + A[0] * x;
        right = ER * (1.0f - x) + A[1] * x;
    }
    widthStage (left, right, width, f.wetL, f.wetR);
}

/** Product 32: the plate, two cross-coupled modulated tanks. */
inline void plate (State& st, Frame& f, const float* p)
{
    const double s = st.s;
    const float T = p[0], c = p[1], m = p[4];
    float preL, preR;
    reverbStart (st, f, true, p[2], preL, preR);

    const float dL = allPass (st.shortLine[1], st.ms (9.3), c, allPass (st.shortLine[0], st.ms (4.7), c, preL));
    const float dR = allPass (st.shortLine[3], st.ms (11.4), c, allPass (st.shortLine[2], st.ms (6.0), c, preR));

    const double phi = st.lfo;
    // The two tank taps are swept by ±0.6m ms, a quarter cycle apart.
    const float t0 = st.bank[0].read (st.ms (79.0 + 0.6 * m * std::sin (2.0 * pi * phi)));
    const float t1 = st.bank[1].read (st.ms (93.0 + 0.6 * m * std::sin (2.0 * pi * (phi + 0.25))));
    lowPass (st.lp[0], t0, p[3], s);
    lowPass (st.lp[1], t1, p[3], s);

    // Each tank's loop gain counts its own delay plus 29 ms.
    const float g0 = decayGain (0.079 * s + 0.029 * s, T, s);
    // The tanks cross-couple: tank 0 is fed from tank 1's damped output, and tank 1 from tank 0's.
    const float x0 = g0 * st.lp[1] + 0.5f * dL;
    st.bank[0].write (allPass (st.shortLine[4], st.ms (23.0), c, x0));
    const float out0 = st.lp[0] + 0.3f * st.bank[1].read (st.ms (39.0));

    const float g1 = decayGain (0.093 * s + 0.029 * s, T, s);
    const float x1 = g1 * st.lp[0] + 0.5f * dR;
    st.bank[1].write (allPass (st.shortLine[5], st.ms (29.0), c, x1));
    const float out1 = st.lp[1] + 0.3f * st.bank[0].read (st.ms (46.0));

    widthStage (out0, out1, p[5], f.wetL, f.wetR);
}

/** Product 33: the spring, three dispersive saturating waveguides. */
inline void spring (State& st, Frame& f, const float* p)
{
    const double s = st.s;
    const float t = p[0], T = p[1], c = p[3], drv = p[4];
    float preL, preR;
    reverbStart (st, f, false, 0.0f, preL, preR);

    float w[3];
    for (int k = 0; k < 3; ++k)
    {
        // t = 0.5 gives a factor of 1, so the lines are 31, 44 and 57 ms.
        const double D = st.ms ((31.0 + 13.0 * k) * (1.35 - 0.7 * t));
        w[k] = st.bank[k].read (D);
        lowPass (st.lp[k], w[k], p[2], s);
        const float g = decayGain (D, T, s);
        // tanh(k·u)/k keeps unit gain for small signals, so drv only sets how early the loop
        // saturates.
        float x = tanhOf ((0.3f * (f.L + f.R) + st.lp[k] * g) * drv) / drv;
        const double U = 0.13 * k + 0.17;
        // Four all-passes with growing delays give each waveguide a frequency-dependent delay.
        x = allPass (st.shortLine[4 * k], st.ms (0.35), c, x);
        x = allPass (st.shortLine[4 * k + 1], st.ms (U + 0.35), c, x);
        x = allPass (st.shortLine[4 * k + 2], st.ms (2.0 * U + 0.35), c, x);
        x = allPass (st.shortLine[4 * k + 3], st.ms (3.0 * U + 0.35), c, x);
        st.bank[k].write (x);
    }
    widthStage (0.5f * w[0] - 0.25f * w[1] + 0.5f * w[2], -0.25f * w[0] + 0.5f * w[1] + 0.5f * w[2], p[5], f.wetL, f.wetR);
}

/** Product 35: the hall, eight modulated combs and output all-passes. */
inline void hall (State& st, Frame& f, const float* p)
{
    const double s = st.s;
    const float z = p[0], T = p[1], m = p[2];
    float preL, preR;
    reverbStart (st, f, true, p[5], preL, preR);

    float A[2] = { 0.0f, 0.0f };
    for (int k = 0; k < 8; ++k)
    {
        const double D = st.ms ((41.0 + 7.91 * k) * z);
        // Each comb swings by ±0.7m ms, with its own phase offset of 0.137k cycle.
        const float v = st.bank[k].read (std::max (1.0, D + st.ms (0.7 * m * std::sin (2.0 * pi * (st.lfo + 0.137 * k)))));
        lowPass (st.lp[k], v, p[4], s);
        const float g = decayGain (D, T, s);
        st.bank[k].write (st.lp[k] * g + 0.22f * (k % 2 == 0 ? preL : preR));
        // The output sums the undamped reads, even combs to the left and odd combs to the right.
        // Each side then passes through two all-passes in series.
        A[k % 2] += 0.35f * v;
    }
    const float left = allPass (st.shortLine[1], st.ms (4.3), 0.55f, allPass (st.shortLine[0], st.ms (12.7), 0.65f, A[0]));
    const float right = allPass (st.shortLine[3], st.ms (5.3), 0.55f, allPass (st.shortLine[2], st.ms (14.7), 0.65f, A[1]));
    widthStage (left, right, p[3], f.wetL, f.wetR);
}
} // namespace vykreference::timeliteral

#pragma once

// A slow, literal time engine (products 31 to 48): prepare and the frame step by step, the
// parameters clamped in every frame, every algorithm in the literal form of
// LiteralTimeReverbs.h and LiteralTimeEffects.h. The tests hold the real engine, alone and
// inside the processor's cycle, to it within 1e-6 per sample.
//
// It builds the sound behaviour where the plain arithmetic would fail: a line stores 0 in
// place of a value that is not finite, and after each frame a memory that is not finite is
// set to 0; product 46 works in double; product 48's ring index is the non-negative residue.

#include "LiteralTimeEffects.h"
#include "LiteralTimeReverbs.h"
#include "catalog/Catalog.h"

namespace vykreference
{
struct LiteralTimeEngine
{
    int id;
    vyksuite::ProductDescriptor descriptor;
    bool prepared = false;
    int latency = 0;
    timeliteral::State st;

    explicit LiteralTimeEngine (int productId) : id (productId), descriptor (vyksuite::timeCatalog (productId)) {}

    int latencySamples() const { return latency; }

    void prepare (double rate)
    {
        double s = rate;
        if (! std::isfinite (s))
            s = 48000.0;
        if (s < 8000.0)
            s = 8000.0;
        if (s > 384000.0)
            s = 384000.0;

        st = timeliteral::State {};
        st.s = s;
        const auto size = [s] (double seconds, int extra) { return std::max (8, static_cast<int> (std::floor (s * seconds)) + extra); };
        for (auto& line : st.main)
            line.resize (size (2.2, 256));
        for (auto& line : st.bank)
            line.resize (size (0.4, 256));
        for (auto& line : st.aux)
            line.resize (size (0.3, 16));
        for (auto& line : st.shortLine)
            line.resize (size (0.06, 16));
        st.noise = 1;

        for (int k = -64; k <= 64; ++k)
        {
            if (k % 2 == 0)
                st.hilbert[k + 64] = 0.0f;
            else
                st.hilbert[k + 64] = static_cast<float> ((2.0 / (timeliteral::pi * k))
                                                         * (0.42 - 0.5 * std::cos (2.0 * timeliteral::pi * (k + 64) / 128.0)
                                                            + 0.08 * std::cos (4.0 * timeliteral::pi * (k + 64) / 128.0)));
        }

        latency = id == 42 ? static_cast<int> (std::ceil (0.012 * s)) : (id == 48 ? 64 : 0);
        prepared = true;
    }

    void process (float* left, float* right, const float* v)
    {
        if (! prepared || id < 31 || id > 48)
            return;

        float p[32] {};
        for (int i = 0; i < descriptor.parameterCount; ++i)
        {
            const auto& spec = descriptor.parameters[i];
            if (v == nullptr)
                p[i] = std::min (spec.maximum, std::max (spec.minimum, spec.defaultValue));
            else if (std::isfinite (v[i]))
                p[i] = std::min (spec.maximum, std::max (spec.minimum, v[i]));
            else
                p[i] = spec.defaultValue;
        }

        timeliteral::Frame f {};
        f.L = std::isfinite (*left) ? *left : 0.0f;
        f.R = std::isfinite (*right) ? *right : 0.0f;
        f.dryL = f.L;
        f.dryR = f.R;
        const float mix = p[descriptor.parameterCount - 1];

        using namespace timeliteral;
        switch (id)
        {
            case 31: case 34: case 40: network (st, f, id, p); break;
            case 32: plate (st, f, p); break;
            case 33: spring (st, f, p); break;
            case 35: hall (st, f, p); break;
            case 36: case 37: case 38: echo (st, f, id, p); break;
            case 39: multiTap (st, f, p); break;
            case 41: chorus (st, f, p); break;
            case 42: flanger (st, f, p, latency); break;
            case 43: phaser (st, f, p); break;
            case 44: rotary (st, f, p); break;
            case 45: tremolo (st, f, p); break;
            case 46: stereoWidth (st, f, p); break;
            case 47: doubler (st, f, p); break;
            case 48: frequencyShifter (st, f, p); break;
            default: break;
        }

        *left = f.dryL + (f.wetL - f.dryL) * mix;
        *right = f.dryR + (f.wetR - f.dryR) * mix;

        // Memories left infinite or NaN by an overflowing frame restart from 0.
        for (auto& x : st.lp)
            x = std::isfinite (x) ? x : 0.0f;
        for (auto& x : st.held)
            x = std::isfinite (x) ? x : 0.0f;
        for (auto& side : st.phaser)
            for (auto& x : side)
                x = std::isfinite (x) ? x : 0.0f;
        for (auto& x : st.phaserOut)
            x = std::isfinite (x) ? x : 0.0f;
    }
};
} // namespace vykreference

/*
 * Builds each frame a fixed list of filter stages for an equaliser id from the clamped parameters
 * and runs left and right through it. Stage k always uses filter slot k of the shared state, so
 * each slot keeps its own memory from frame to frame. The result goes back as a LiteralWet with
 * the output gain applied and the mix that product sets. Any id without a case takes the mid/side
 * path.
 */
#pragma once

// Products 11 to 16 and 18, literally: each chain in table order, both channels through the
// same design, float between sections.

#include "LiteralDynamicsState.h"

namespace vykreference
{
/** One stage of a chain: type, frequency, q (or shelf slope) and gain. */
struct LiteralStage
{
    LiteralFilterType type;
    double frequency, q, gainDb;
};

inline void literalRestartAll (LiteralDynamicsState& s)
{
    // Checks all 16 slots, used or not, and restarts any that went non-finite.
    for (auto& slot : s.filters)
        for (auto& section : slot)
            section.restartIfNotFinite();
}

/** Runs the frame through slots 0, 1, ... with the given designs. */
template <std::size_t count>
inline void literalChain (LiteralDynamicsState& s, const LiteralStage (&stages)[count], float& l, float& r)
{
    for (std::size_t slot = 0; slot < count; ++slot)
    {
        const auto& st = stages[slot];
        // Each channel has its own section in the slot, and the value is rounded to float between
        // stages.
        l = s.filters[slot][0].runFloat (l, st.type, st.frequency, st.q, st.gainDb, s.fs);
        r = s.filters[slot][1].runFloat (r, st.type, st.frequency, st.q, st.gainDb, s.fs);
    }
    literalRestartAll (s);
}

inline LiteralWet literalEqualiser (LiteralDynamicsState& s, int id, const float* p, float xL, float xR)
{
    float l = xL, r = xR;
    switch (id)
    {
        case 11:
        {
            // The second low shelf sits at 1.8 times the first and cuts by p[1]; p[2] = 100 puts
            // it at 180 Hz.
            const LiteralStage chain[] = {
                { literalLowShelf, p[2], 0.7, p[0] },
                { literalLowShelf, 1.8f * p[2], 0.55, -p[1] },
                { literalPeak, p[5], p[6], p[3] },
                { literalHighShelf, 1.3f * p[5], 0.65, -p[4] },
            };
            literalChain (s, chain, l, r);
            return { l * literalDbToGain (p[7]), r * literalDbToGain (p[7]), 1.0f, 0.0f };
        }
        case 12:
        {
            const LiteralStage chain[] = {
                { literalHighPass, p[0], 0.707, 0.0 },
                { literalLowShelf, 110.0, 0.7, p[1] },
                { literalPeak, p[2], p[4], p[3] },
                { literalHighShelf, 9000.0, 0.7, p[5] },
            };
            literalChain (s, chain, l, r);
            // Mix is a percentage, so p[7] = 50 gives 0.5.
            return { l * literalDbToGain (p[6]), r * literalDbToGain (p[6]), 0.01f * p[7], 0.0f };
        }
        case 13:
        {
            // p[2] is the shelf slope, which the section treats as held within [0.25, 1].
            const LiteralStage chain[] = { { literalHighShelf, p[0], p[2], p[1] } };
            literalChain (s, chain, l, r);
            return { l * literalDbToGain (p[3]), r * literalDbToGain (p[3]), 0.01f * p[4], 0.0f };
        }
        case 14:
        {
            const LiteralStage chain[] = {
                { literalHighPass, p[0], p[3], 0.0 },
                { literalLowShelf, p[1], 0.8, p[2] },
            };
            literalChain (s, chain, l, r);
            return { l * literalDbToGain (p[4]), r * literalDbToGain (p[4]), 0.01f * p[5], 0.0f };
        }
        case 15:
        {
            const float centres[6] = { 60.0f, 180.0f, 540.0f, 1600.0f, 4800.0f, 12000.0f };
            LiteralStage chain[6];
            // p[6] scales all six centres together: a value of 2 moves them to 120 through 24000
            // Hz, and the section caps any centre above 0.45·fs.
            for (int b = 0; b < 6; ++b)
                chain[b] = { literalPeak, p[6] * centres[b], p[7], p[b] };
            literalChain (s, chain, l, r);
            return { l, r, 1.0f, 0.0f };
        }
        case 16:
        {
            const float centres[12] = { 31, 63, 125, 250, 500, 1000, 2000, 3000, 4000, 6000, 8000, 16000 };
            LiteralStage chain[12];
            // The bandwidth narrows as the gain grows, with q = 1.1 + 0.09·|gain|, so ±10 dB gives
            // q = 2.0.
            for (int b = 0; b < 12; ++b)
                chain[b] = { literalPeak, centres[b], 1.1f + 0.09f * std::abs (p[b]), p[b] };
            literalChain (s, chain, l, r);
            return { l * literalDbToGain (p[12]), r * literalDbToGain (p[12]), 1.0f, 0.0f };
        }
        default: break;
    }

    // Product 18: mid and side through their own shelves.
    const float k = 0.70710677f;
    // k ≈ 1/√2; with flat shelves, (M + S)·k = (xL + xR)/2 + (xL − xR)/2 = xL, so the decode
    // returns the input.
    float M = (xL + xR) * k;
    float S = (xL - xR) * k;
    // Mid uses channel 0 of slots 0 and 1 and side uses channel 1, so the two never share state.
    M = s.filters[0][0].runFloat (M, literalLowShelf, p[4], 0.7, p[0], s.fs);
    M = s.filters[1][0].runFloat (M, literalHighShelf, p[5], 0.7, p[1], s.fs);
    S = s.filters[0][1].runFloat (S, literalLowShelf, p[4], 0.7, p[2], s.fs);
    S = s.filters[1][1].runFloat (S, literalHighShelf, p[5], 0.7, p[3], s.fs);
    literalRestartAll (s);
    const float o = literalDbToGain (p[6]);
    // Output gain is p[6] in dB and mix is p[7] percent.
    return { (M + S) * k * o, (M - S) * k * o, 0.01f * p[7], 0.0f };
}
} // namespace vykreference

// The generic channel path of the tape, saturation and amplifier products (21 to 29, 52, 54)
// and of every id the family does not know: a pre-stage, the oversampled shaper with the
// product's curve, a post-stage and the output DC blocker. Each product is its stages.
#include "ColourEngine.h"

namespace vyksuite
{
using colour::dbToGain;
using colour::noiseValue;
using colour::onePoleStep;
using colour::xorshiftStep;

std::array<float, 2> ColourEngine::dcBlock (std::array<float, 2> d) noexcept
{
    return { dcBlockers[0].process (d[0]), dcBlockers[1].process (d[1]) };
}

ColourEngine::Frame ColourEngine::processMultitrackTape (float xL, float xR) noexcept
{
    const auto taps = tape.process (xL, xR, settings.depth, timeSeconds);
    auto d = taps.wet;
    shaper.process (d[0], d[1], settings.curve);
    for (std::size_t c = 0; c < 2; ++c)
    {
        // The band above the tape's corner is scaled by the HF trim.
        const float t = onePoleStep (filters[c].s4, d[c], settings.lowPass4);
        d[c] = t + settings.gainA * (d[c] - t);
    }
    tape.advance();
    return { dcBlock (d), taps.dry };
}

ColourEngine::Frame ColourEngine::processMasterTape (float xL, float xR) noexcept
{
    std::array<float, 2> d { xL, xR };
    shaper.process (d[0], d[1], settings.curve);
    for (std::size_t c = 0; c < 2; ++c)
    {
        // Head bump below 90 Hz, high trim above 6500 Hz.
        const float bump = onePoleStep (filters[c].s0, d[c], settings.lowPass0);
        const float high = onePoleStep (filters[c].s4, d[c], settings.lowPass4);
        d[c] = d[c] + (d[c] - high) * settings.gainA + settings.gainB * bump;
    }
    return { dcBlock (d), { xL, xR } };
}

ColourEngine::Frame ColourEngine::processCassette (float xL, float xR) noexcept
{
    const auto taps = tape.process (xL, xR, settings.depth, timeSeconds);
    auto d = taps.wet;
    shaper.process (d[0], d[1], settings.curve);
    for (std::size_t c = 0; c < 2; ++c)
    {
        // The bandwidth narrowed by age, then hiss: one noise step per channel, so left and
        // right hiss differently.
        const float t = onePoleStep (filters[c].s4, d[c], settings.lowPass4);
        noiseState = xorshiftStep (noiseState);
        d[c] = noiseValue (noiseState) * settings.gainA * 0.003f + t;
    }
    tape.advance();
    return { dcBlock (d), taps.dry };
}

ColourEngine::Frame ColourEngine::processTubeColour (float xL, float xR) noexcept
{
    std::array<float, 2> d { xL, xR };
    shaper.process (d[0], d[1], settings.curve);
    for (std::size_t c = 0; c < 2; ++c)
    {
        // Tone tilts the band above 3 kHz by up to ±75 %.
        const float t = onePoleStep (filters[c].s4, d[c], settings.lowPass4);
        d[c] = d[c] + (d[c] - t) * settings.gainA * 0.75f;
    }
    return { dcBlock (d), { xL, xR } };
}

ColourEngine::Frame ColourEngine::processFrequencySaturation (float xL, float xR) noexcept
{
    std::array<float, 2> d { xL, xR };
    for (std::size_t c = 0; c < 2; ++c)
    {
        // Low emphasis before the saturation: the lows drive it harder.
        const float low = onePoleStep (filters[c].s0, d[c], settings.lowPass0);
        d[c] = settings.gainA * low + d[c];
    }
    shaper.process (d[0], d[1], settings.curve);
    for (std::size_t c = 0; c < 2; ++c)
        d[c] = onePoleStep (filters[c].s4, d[c], settings.lowPass4);
    return { dcBlock (d), { xL, xR } };
}

ColourEngine::Frame ColourEngine::processConsoleColour (float xL, float xR) noexcept
{
    std::array<float, 2> d { xL, xR };
    for (std::size_t c = 0; c < 2; ++c)
    {
        // Input gain, then high pre-emphasis above 1500 Hz by the tone value.
        const float k = d[c] * settings.gainA;
        const float w = onePoleStep (filters[c].s0, k, settings.lowPass0);
        d[c] = settings.gainB * (k - w) + k;
    }
    shaper.process (d[0], d[1], settings.curve);
    return { dcBlock (d), { xL, xR } };
}

ColourEngine::Frame ColourEngine::processToneClipper (float xL, float xR) noexcept
{
    std::array<float, 2> d { xL, xR };
    shaper.process (d[0], d[1], settings.curve);
    for (std::size_t c = 0; c < 2; ++c)
        d[c] = onePoleStep (filters[c].s4, d[c], settings.lowPass4);
    return { dcBlock (d), { xL, xR } };
}

ColourEngine::Frame ColourEngine::processPreamp (float xL, float xR) noexcept
{
    std::array<float, 2> d { xL, xR };
    for (std::size_t c = 0; c < 2; ++c)
    {
        // Three bands that sum to the input at 0 dB: below the first corner, up to 2200 Hz,
        // and above.
        const float k = d[c];
        const float low = onePoleStep (filters[c].s0, k, settings.lowPass0);
        const float mid = onePoleStep (filters[c].s2, k, settings.lowPass2);
        d[c] = (k - mid) * settings.gainC + ((mid - low) * settings.gainB + settings.gainA * low);
    }
    shaper.process (d[0], d[1], settings.curve);
    if (productId == 52)
    {
        // Presence sets the cabinet-like low-pass between 4500 and 9500 Hz.
        for (std::size_t c = 0; c < 2; ++c)
            d[c] = onePoleStep (filters[c].s4, d[c], settings.lowPass4);
    }
    return { dcBlock (d), { xL, xR } };
}

ColourEngine::Frame ColourEngine::processShaperOnly (float xL, float xR) noexcept
{
    std::array<float, 2> d { xL, xR };
    shaper.process (d[0], d[1], settings.curve);
    return { dcBlock (d), { xL, xR } };
}
} // namespace vyksuite

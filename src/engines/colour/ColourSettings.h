#pragma once

#include "../../catalog/ProductId.h"
#include "ShapeCurves.h"

#include <array>

namespace vyksuite::colour
{
/** What a colour product derives from its parameter values and the sample rate: gains,
    one-pole coefficients and curve constants. Derived again only when a value changes, it
    holds exactly what the per-frame formulas would compute. */
struct Settings
{
    float outputGain = 1.0f;  ///< dbToGain of "output"
    float mix = 1.0f;         ///< "mix", 0 to 1
    ShapeCurve curve;

    /** One-pole coefficients, by the state they drive (s0, s2, s4 of the product). */
    float lowPass0 = 0.0f, lowPass2 = 0.0f, lowPass4 = 0.0f;

    /** Product-specific linear gains and factors (see deriveSettings). */
    float gainA = 1.0f, gainB = 1.0f, gainC = 1.0f;

    // Tape (21, 23): the modulation depth.
    float depth = 0.0f;

    // Lo-fi (30).
    double holdStep = 1.0;  ///< min(fs, rate)/fs, added to the hold phase per frame
    float levels = 2048.0f; ///< quantisation levels per unit: 2^(bits − 1)
    float jitter = 0.0f;

    // Vocal (49).
    float front = 0.0f;
    float attack = 0.0f, release = 0.0f;  ///< envelope coefficients for 6 ms and 180 ms

    // Pitch (50, 51).
    float key = 0.0f, scale = 1.0f, amount = 1.0f;
    float ratioCoefficient = 0.0f;  ///< 50: the retune time's one-pole
    float voiceCoefficient = 0.0f;  ///< 51: the voices' 20 ms one-pole
    std::array<float, 2> intervals {};
    float spread = 0.0f;

    // Cabinet (53).
    float room = 0.0f;
};

/** The settings of a product for its held parameter values at a sample rate. count is the
    product's parameter count: "output" and "mix" are its last two values. */
Settings deriveSettings (ProductId id, const float* values, int count, double sampleRate) noexcept;
} // namespace vyksuite::colour

#pragma once

#include "../../catalog/ProductId.h"

namespace vyksuite::colour
{
/** The transfer curves of the oversampled shaper, one per product that saturates. */
enum class Curve
{
    identity,       ///< no shaping: unknown ids, only the decimation low-pass acts
    multitrackTape, ///< 21: tanh with a bias offset
    masterTape,     ///< 22: tanh softened by the softness value
    cassette,       ///< 23: tanh driven harder as the tape ages
    tube,           ///< 24: tanh with an asymmetry offset
    plainTanh,      ///< 25, 54
    console,        ///< 26: arctangent
    diode,          ///< 27: exponential diode with an adjustable negative knee
    cascadedFuzz,   ///< 28: two tanh stages in series
    wavefold,       ///< 29: triangle fold
    guitarPreamp    ///< 52: three tanh stages in series
};

/** A product's transfer curve with the constants its parameter values give, derived once
    per change of the values rather than per sub-sample. */
struct ShapeCurve
{
    Curve curve = Curve::identity;
    float gain = 1.0f;        ///< the drive as a linear gain g (0.4·g for 52)
    float rootGain = 1.0f;    ///< √g, the divisor that tames the small-signal gain
    float offset = 0.0f;      ///< added inside the first tanh (21: 0.2·bias; 24, 28: bias); 29: offset
    float offsetShape = 0.0f; ///< the curve's value at the offset, subtracted so silence stays silent
    float factor = 1.0f;      ///< 22: softness; 23: 1 + age; 27, 29: symmetry
    float fold = 1.0f;        ///< 29: fold
    float divisor = 1.0f;     ///< 22: softness·√g
};

/** The curve of a product for the given (already clamped) parameter values. */
ShapeCurve makeShapeCurve (ProductId id, const float* values) noexcept;

/** Eight sub-samples through the curve at once (both channels' four). */
void shapeLanes (const ShapeCurve& curve, const float* s, float* y) noexcept;
} // namespace vyksuite::colour

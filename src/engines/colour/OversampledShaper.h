#pragma once

#include "ShapeCurves.h"

#include <array>

namespace vyksuite::colour
{
/** The family's waveshaper at four times the sample rate: each frame is interpolated into
    four sub-samples, shaped by the product's curve and brought back down through two
    one-pole low-passes at 0.42·fs (of the base rate). Both channels run together, so the
    curve sees eight sub-samples at once. */
class OversampledShaper
{
public:
    /** Sets the decimation low-pass for the rate and clears the state. */
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    /** One frame of both channels, in place. */
    void process (float& left, float& right, const ShapeCurve& curve) noexcept;

    /** Returns every state that is not finite to zero; true when one was. */
    bool repair() noexcept;

    struct Channel
    {
        float previous = 0.0f;  ///< the previous input, start of the interpolation
        float first = 0.0f;     ///< first decimation low-pass
        float second = 0.0f;    ///< second decimation low-pass
    };

    std::array<Channel, 2> channels {};
    float coefficient = 0.0f;
};
} // namespace vyksuite::colour

#pragma once

#include <algorithm>
#include <cmath>

namespace vyksuite
{
/** Level of a linear envelope in dB; a flushed (zero) envelope reads as -240 dB. */
inline float levelDb (float envelope) noexcept
{
    return 20.0f * std::log10 (std::max (envelope, 1.0e-12f));
}

/** Linear gain of a level in dB. */
inline float dbToGain (float db) noexcept
{
    return std::pow (10.0f, 0.05f * db);
}

/** Linear gain that applies a reduction in dB. */
inline float reductionToGain (float reductionDb) noexcept
{
    return std::pow (10.0f, -0.05f * reductionDb);
}

/** Gain reduction in dB of a soft-knee gain computer for an overshoot o above the
    threshold, with slope = 1 - 1/ratio and a knee of the given width centred on the
    threshold. A knee width of 0 or less gives a hard knee. */
inline float softKneeReduction (float overshootDb, float slope, float kneeWidthDb) noexcept
{
    if (kneeWidthDb <= 0.0f)
        return slope * std::max (overshootDb, 0.0f);

    const float half = kneeWidthDb * 0.5f;
    if (overshootDb <= -half)
        return 0.0f;
    if (overshootDb < half)
    {
        const float into = overshootDb + half;
        return slope * into * into / (2.0f * kneeWidthDb);
    }
    return slope * overshootDb;
}
} // namespace vyksuite

#pragma once

#include "../catalog/ProductId.h"

#include <algorithm>
#include <cmath>

namespace vykplugin
{
/** The range of sample rates the processor and the engines run at. */
constexpr double minSampleRate = 8000.0;
constexpr double maxSampleRate = 384000.0;

/** The rate the processor runs at for the rate a host announces, read as the product's
    engine reads it so that smoothing, the dry path and the cabinet's resampling agree with
    the engine: the dynamics engine takes anything unusable as 44.1 kHz and caps the rest at
    384 kHz; every other family takes a rate that is not a number as 48 kHz and holds the
    rest to 8 to 384 kHz. A host's NaN or 0 would otherwise size lines to billions of
    samples or make every coefficient NaN. */
inline double processorSampleRate (vyksuite::ProductId id, double rate) noexcept
{
    if (vyksuite::familyOf (id) == vyksuite::ProductFamily::dynamics)
        return std::isfinite (rate) && rate >= minSampleRate ? std::min (rate, maxSampleRate) : 44100.0;
    if (! std::isfinite (rate))
        return 48000.0;
    return std::clamp (rate, minSampleRate, maxSampleRate);
}
} // namespace vykplugin

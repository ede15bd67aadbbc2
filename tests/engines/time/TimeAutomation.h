#pragma once

// Parameter automation for the time family's tests: every quarter second each parameter gets
// a new target (anywhere in its range, often an extreme or the default), approached by a
// 15 ms one-pole as the processor's smoothing does; now and then a host delivers NaN, an
// infinity or a value far out of range for a few milliseconds.

#include "catalog/Catalog.h"
#include "reference/TestSignals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vyktimetest
{
class Automation
{
public:
    Automation (const vyksuite::ProductDescriptor& d, double rate, std::uint32_t seed)
        : descriptor (d), noise (seed), coefficient (static_cast<float> (1.0 - std::exp (-1.0 / (0.015 * rate)))),
          period (static_cast<long> (0.25 * rate)), hostileLength (static_cast<long> (0.004 * rate))
    {
        for (int i = 0; i < descriptor.parameterCount; ++i)
            smoothed[i] = target[i] = descriptor.parameters[i].defaultValue;
    }

    /** The values of the next frame. */
    const float* next()
    {
        if (frame % period == 0 && frame > 0)
            chooseTargets();
        for (int i = 0; i < descriptor.parameterCount; ++i)
        {
            smoothed[i] += (target[i] - smoothed[i]) * coefficient;
            values[i] = smoothed[i];
        }
        // A hostile value in one parameter for a few milliseconds of every second period.
        if ((frame / period) % 2 == 1 && frame % period < hostileLength && descriptor.parameterCount > 0)
        {
            const int i = static_cast<int> ((frame / period) % descriptor.parameterCount);
            const float hostile[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1.0e9f, -1.0e9f };
            values[i] = hostile[(frame / period / 2) % 4];
        }
        ++frame;
        return values;
    }

private:
    void chooseTargets()
    {
        for (int i = 0; i < descriptor.parameterCount; ++i)
        {
            const auto& spec = descriptor.parameters[i];
            const float u = 0.5f + 0.5f * noise.next();
            const int pick = static_cast<int> ((noise.next() + 1.0f) * 4.0f);
            switch (pick)
            {
                case 0: target[i] = spec.minimum; break;
                case 1: target[i] = spec.maximum; break;
                case 2: target[i] = spec.defaultValue; break;
                default: target[i] = spec.minimum + (spec.maximum - spec.minimum) * u; break;
            }
        }
    }

    vyksuite::ProductDescriptor descriptor;
    vykreference::Noise noise;
    float coefficient;
    long period, hostileLength;
    long frame = 0;
    float smoothed[32] {}, target[32] {}, values[32] {};
};

/** |a - b| within 1e-6, relative to the reference's magnitude where that is above 1 (a float
    above 8 cannot resolve 1e-6 at all). */
inline bool closeEnough (float engine, float reference)
{
    const float scale = std::max (1.0f, std::abs (reference));
    return std::abs (engine - reference) <= 1.0e-6f * scale;
}
} // namespace vyktimetest

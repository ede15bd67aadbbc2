#pragma once

// What the processor tests do as a host: set a parameter, read the values the processor will
// take for its next block, and hand it the next block of material.

#include "plugin/Processor.h"

#include <cstddef>
#include <vector>

namespace vykhosttest
{
/** Sets a parameter to a plain value as a host's automation does. */
inline void setParameter (vykplugin::Processor& p, const char* id, float plainValue)
{
    auto* param = p.parameterState.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
}

/** The host values the processor will read for its next block, in catalog order. */
inline void readValues (const vykplugin::Processor& p, float* values, bool& bypass)
{
    for (int i = 0; i < p.descriptor.parameterCount; ++i)
        values[i] = p.parameterState.getRawParameterValue (p.descriptor.parameters[i].id)->load();
    bypass = p.parameterState.getRawParameterValue ("bypass")->load() > 0.5f;
}

/** Frames of the material from position on: into the host buffer, sized to them (its first
    one or two channels), and into both of the literal reference's buffers. */
inline void loadBlock (juce::AudioBuffer<float>& buffer, std::vector<float>& refLeft, std::vector<float>& refRight,
                       const std::vector<float>& left, const std::vector<float>& right, std::size_t position, int frames)
{
    const int channels = buffer.getNumChannels();
    buffer.setSize (channels, frames, false, false, true);
    for (int n = 0; n < frames; ++n)
    {
        const auto i = position + static_cast<std::size_t> (n);
        buffer.setSample (0, n, left[i]);
        refLeft[static_cast<std::size_t> (n)] = left[i];
        if (channels == 2)
            buffer.setSample (1, n, right[i]);
        refRight[static_cast<std::size_t> (n)] = right[i];
    }
}
} // namespace vykhosttest

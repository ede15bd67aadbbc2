// Small helpers shared by the state and preset tests.
#pragma once

#include "plugin/Processor.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vykstatetest
{
using vykplugin::Processor;

/** The stored form around any text: magic "VC2!", the text's length, the text, a zero byte. */
inline juce::MemoryBlock chunkOf (const std::string& text)
{
    juce::MemoryBlock chunk;
    const auto length = static_cast<std::uint32_t> (text.size());
    chunk.append ("VC2!", 4);
    const unsigned char lengthBytes[] = { static_cast<unsigned char> (length), static_cast<unsigned char> (length >> 8),
                                          static_cast<unsigned char> (length >> 16), static_cast<unsigned char> (length >> 24) };
    chunk.append (lengthBytes, 4);
    chunk.append (text.data(), text.size());
    chunk.append ("", 1);
    return chunk;
}

inline std::string stateText (const juce::MemoryBlock& chunk)
{
    return std::string (static_cast<const char*> (chunk.getData()) + 8, chunk.getSize() - 9);
}

inline juce::MemoryBlock stateOf (Processor& p)
{
    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);
    return chunk;
}

inline void restore (Processor& p, const juce::MemoryBlock& chunk)
{
    p.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
}

/** Normalised values of every host parameter, in host order. */
inline std::vector<float> valuesOf (Processor& p)
{
    std::vector<float> values;
    for (auto* parameter : p.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

/** Moves every host parameter of product 8 away from its default, bypass on. */
inline void setAwayFromDefaults (Processor& p)
{
    const float values[] = { 0.71f, 0.2f, 0.9f, 0.35f, 0.6f, 0.13f, 0.425f, 1.0f };
    auto& parameters = p.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        parameters[i]->setValueNotifyingHost (values[i % 8]);
}

inline float plain (Processor& p, const char* id)
{
    auto* parameter = p.parameterState.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

/** Records what the processor shows the user. */
struct ShownMessages
{
    explicit ShownMessages (Processor& p)
    {
        p.userMessage = [this] (const juce::String& title, const juce::String& message)
        { shown.push_back (title + " / " + message); };
    }

    std::vector<juce::String> shown;
};
} // namespace vykstatetest

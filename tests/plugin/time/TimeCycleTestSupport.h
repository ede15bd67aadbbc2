#pragma once

// The real Processor of a time product beside the literal cycle around the literal time
// engine, fed the same host values block by block.

#include "plugin/HostValues.h"
#include "plugin/Processor.h"
#include "reference/LiteralCycle.h"
#include "reference/LiteralTimeEngine.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vyktimecycle
{
using vykhosttest::setParameter;
using vykhosttest::readValues;
using vykplugin::Processor;
using LiteralProcessor = vykreference::LiteralCycle<vykreference::LiteralTimeEngine>;

/** A processor and its literal twin, prepared alike. */
struct Pair
{
    Processor processor;
    LiteralProcessor literal;
    int channels;
    float values[32] {};
    bool bypass = false;

    Pair (int id, int channelCount, double rate)
        : processor (id), literal (makeLiteral (id)), channels (channelCount)
    {
        processor.setPlayConfigDetails (channels, channels, rate, 512);
        prepare (rate);
    }

    /** prepare-to-play for both, snapping the smoothing to the current host values. */
    void prepare (double rate)
    {
        processor.prepareToPlay (rate, 512);
        readValues (processor, values, bypass);
        literal.prepare (rate, values, bypass);
    }

    static LiteralProcessor makeLiteral (int id)
    {
        const auto d = vyksuite::describeProduct (id);
        float defaults[32] {};
        for (int i = 0; i < d.parameterCount; ++i)
            defaults[i] = d.parameters[i].defaultValue;
        return LiteralProcessor (d.parameterCount, defaults, false, id);
    }

    /** One block of input through both; the outputs are left in outProcessor and outLiteral. */
    void process (const float* left, const float* right, int frames)
    {
        readValues (processor, values, bypass);
        juce::AudioBuffer<float> buffer (channels, frames);
        outLiteralLeft.assign (left, left + frames);
        outLiteralRight.assign (right, right + frames);
        buffer.copyFrom (0, 0, left, frames);
        if (channels == 2)
            buffer.copyFrom (1, 0, right, frames);

        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        {
            // The processor flushes denormals while it runs; so does its twin.
            juce::ScopedNoDenormals noDenormals;
            literal.processBlock (outLiteralLeft.data(), channels == 2 ? outLiteralRight.data() : nullptr, frames, values, bypass);
        }
        outLeft.assign (buffer.getReadPointer (0), buffer.getReadPointer (0) + frames);
        if (channels == 2)
            outRight.assign (buffer.getReadPointer (1), buffer.getReadPointer (1) + frames);
        else
            outRight = outLeft;
    }

    std::vector<float> outLeft, outRight, outLiteralLeft, outLiteralRight;
};

/** |a - b| within 1e-6, relative to the reference's magnitude where that is above 1. */
inline bool closeEnough (float a, float b)
{
    return std::abs (a - b) <= 1.0e-6f * std::max (1.0f, std::abs (b));
}
} // namespace vyktimecycle

// The whole product-8 path through the real Processor, against the literal reference of the
// cycle and the engine, over seconds of speech-like material with automation, bypass
// switching and varied block sizes.
#include "plugin/Processor.h"
#include "reference/LiteralDeEsser.h"
#include "reference/TestSignals.h"

#include <gtest/gtest.h>

#include <cstring>

using vykplugin::Processor;

namespace
{
const char* const ids[] = { "frequency", "threshold", "range", "listen", "width", "release", "mix" };

std::uint32_t bits (float x)
{
    std::uint32_t b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

void setParameter (Processor& p, const char* id, float plainValue)
{
    auto* param = p.parameterState.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
}

/** The host values the processor will read for this block. */
void readValues (Processor& p, float* values, bool& bypass)
{
    for (int i = 0; i < 7; ++i)
        values[i] = p.parameterState.getRawParameterValue (ids[i])->load();
    bypass = p.parameterState.getRawParameterValue ("bypass")->load() > 0.5f;
}

/** Host automation at block k: steps, ramps and bypass switches. */
void automate (Processor& p, int block)
{
    switch (block % 40)
    {
        case 3: setParameter (p, "threshold", -40.0f); break;
        case 6: setParameter (p, "range", 18.0f); break;
        case 9: setParameter (p, "bypass", 1.0f); break;
        case 12: setParameter (p, "bypass", 0.0f); break;
        case 14: setParameter (p, "listen", 0.5f); break;
        case 16: setParameter (p, "listen", 0.0f); break;
        case 18: setParameter (p, "mix", 60.0f); break;
        case 20: setParameter (p, "width", 3.0f); setParameter (p, "release", 250.0f); break;
        case 25: setParameter (p, "mix", 100.0f); setParameter (p, "range", 3.0f); break;
        case 30: setParameter (p, "threshold", -24.0f); setParameter (p, "frequency", 4000.0f); break;
        case 35: setParameter (p, "frequency", 6500.0f); setParameter (p, "width", 1.0f); break;
        default:
            if (block % 40 > 20 && block % 40 < 25)  // a ramp, one step per block
                setParameter (p, "frequency", 3000.0f + 2000.0f * static_cast<float> (block % 40 - 20));
            break;
    }
}

void compareOver (int channels, double rate)
{
    std::vector<float> left, right;
    vykreference::makeSpeechLikeMaterial (left, right, rate, 4.0, 11u);

    Processor processor (8);
    vykreference::LiteralDeEsserProcessor reference;

    float values[7];
    bool bypass = false;
    processor.setPlayConfigDetails (channels, channels, rate, 512);
    processor.prepareToPlay (rate, 512);
    readValues (processor, values, bypass);
    reference.prepare (rate, values, bypass);

    const int blockSizes[] = { 512, 1, 17, 64, 333, 4096 };
    juce::AudioBuffer<float> buffer (channels, 4096);
    std::vector<float> refLeft (4096), refRight (4096);

    std::size_t position = 0;
    for (int block = 0; position < left.size(); ++block)
    {
        automate (processor, block);
        readValues (processor, values, bypass);

        const int frames = static_cast<int> (std::min<std::size_t> (static_cast<std::size_t> (blockSizes[block % 6]), left.size() - position));
        buffer.setSize (channels, frames, false, false, true);
        for (int n = 0; n < frames; ++n)
        {
            buffer.setSample (0, n, left[position + static_cast<std::size_t> (n)]);
            refLeft[static_cast<std::size_t> (n)] = left[position + static_cast<std::size_t> (n)];
            if (channels == 2)
            {
                buffer.setSample (1, n, right[position + static_cast<std::size_t> (n)]);
                refRight[static_cast<std::size_t> (n)] = right[position + static_cast<std::size_t> (n)];
            }
        }

        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        reference.processBlock (refLeft.data(), channels == 2 ? refRight.data() : nullptr, frames, values, bypass);

        for (int n = 0; n < frames; ++n)
        {
            const auto i = static_cast<std::size_t> (n);
            ASSERT_NEAR (buffer.getSample (0, n), refLeft[i], 1.0e-6f) << "block " << block << " frame " << n;
            ASSERT_EQ (bits (buffer.getSample (0, n)), bits (refLeft[i])) << "block " << block << " frame " << n;
            if (channels == 2)
            {
                ASSERT_EQ (bits (buffer.getSample (1, n)), bits (refRight[i])) << "block " << block << " frame " << n;
            }
        }
        ASSERT_EQ (bits (processor.inputPeak.load()), bits (reference.inputPeak)) << block;
        ASSERT_EQ (bits (processor.outputPeak.load()), bits (reference.outputPeak)) << block;
        ASSERT_EQ (bits (processor.gainReduction.load()), bits (reference.gainReduction)) << block;

        position += static_cast<std::size_t> (frames);
    }
}
} // namespace

TEST (DeEsserPath, StereoMatchesTheLiteralReferenceBitForBit)
{
    compareOver (2, 48000.0);
    compareOver (2, 44100.0);
}

TEST (DeEsserPath, MonoMatchesTheLiteralReferenceBitForBit)
{
    compareOver (1, 44100.0);
}

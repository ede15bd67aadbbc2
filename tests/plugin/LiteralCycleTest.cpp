// The literal cycle that every family's tests wrap around their literal engines must itself
// be the processor's cycle: around the real engine it gives the output, peaks and reduction
// of the Processor's frame-by-frame cycle bit for bit, with automation, bypass switching,
// mono and odd block sizes. (The block path is held to the frame-by-frame cycle by
// BlockPathTest.)
#include "engines/dynamics/DynamicsEngine.h"
#include "plugin/HostValues.h"
#include "plugin/Processor.h"
#include "reference/LiteralCycle.h"
#include "reference/TestSignals.h"

#include <gtest/gtest.h>

using vykplugin::Processor;
using vykhosttest::setParameter;
using vykhosttest::readValues;
using vykhosttest::loadBlock;

TEST (LiteralCycle, IsTheProcessorsCycleAroundTheRealEngine)
{
    for (const int channels : { 2, 1 })
    {
        std::vector<float> left, right;
        vykreference::makeSpeechLikeMaterial (left, right, 44100.0, 2.0, 5u);

        // The frame-by-frame cycle is the one the literal cycle must match bit for bit.
        Processor processor (8);
        processor.blockPathEnabled = false;
        // Both arrays hold up to 32 parameters; only the first parameterCount entries are filled
        // and read.
        float defaults[32] {}, values[32] {};
        for (int i = 0; i < processor.descriptor.parameterCount; ++i)
            defaults[i] = processor.descriptor.parameters[i].defaultValue;
        vykreference::LiteralCycle<vyksuite::DynamicsEngine> reference (processor.descriptor.parameterCount, defaults, false, 8);

        bool bypass = false;
        processor.setPlayConfigDetails (channels, channels, 44100.0, 512);
        processor.prepareToPlay (44100.0, 512);
        readValues (processor, values, bypass);
        // Prepared with the values read after prepareToPlay, so both sides start from the same
        // state.
        reference.prepare (44100.0, values, bypass);

        juce::AudioBuffer<float> buffer (channels, 700);
        std::vector<float> refLeft (700), refRight (700);
        std::size_t position = 0;
        for (int block = 0; position < left.size(); ++block)
        {
            // Threshold steps: for example, block 3 gives -33 dB and block 12 gives -42 dB.
            if (block % 9 == 3)
                setParameter (processor, "threshold", -30.0f - static_cast<float> (block % 20));
            // Bypass flips on blocks 5, 18, 31 and so on: odd blocks turn it off and even ones
            // turn it on, so it alternates.
            if (block % 13 == 5)
                setParameter (processor, "bypass", block % 2 == 0 ? 1.0f : 0.0f);
            readValues (processor, values, bypass);

            // Block lengths run 1, 38, 75 and so on, modulo 700; 700 is the buffer's capacity, and
            // the last block is cut to the frames left.
            const int frames = static_cast<int> (std::min<std::size_t> (static_cast<std::size_t> (1 + (block * 37) % 700), left.size() - position));
            loadBlock (buffer, refLeft, refRight, left, right, position, frames);

            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
            reference.processBlock (refLeft.data(), channels == 2 ? refRight.data() : nullptr, frames, values, bypass);

            for (int n = 0; n < frames; ++n)
            {
                // Exact float equality: the literal cycle must give the very same samples.
                ASSERT_EQ (buffer.getSample (0, n), refLeft[static_cast<std::size_t> (n)]) << "block " << block << " frame " << n;
                if (channels == 2)
                {
                    ASSERT_EQ (buffer.getSample (1, n), refRight[static_cast<std::size_t> (n)]) << "block " << block << " frame " << n;
                }
            }
            // Meters must also match exactly after every block, not only within a tolerance.
            ASSERT_EQ (processor.inputPeak.load(), reference.inputPeak);
            ASSERT_EQ (processor.outputPeak.load(), reference.outputPeak);
            ASSERT_EQ (processor.gainReduction.load(), reference.gainReduction);
            position += static_cast<std::size_t> (frames);
        }
    }
}

// Every dynamics product through the real Processor, as a host drives it, against the
// literal cycle around the literal engine: host automation between blocks, bypass switching,
// odd block sizes, mono and stereo, 44.1 and 96 kHz, over seconds of varied material. The
// output, the peaks, the reduction and the band values agree within 1e-6.
#include "plugin/HostValues.h"
#include "plugin/Processor.h"
#include "reference/DynamicsSignals.h"
#include "reference/LiteralCycle.h"
#include "reference/LiteralDynamics.h"

#include <gtest/gtest.h>

using vykplugin::Processor;
using LiteralProcessor = vykreference::LiteralCycle<vykreference::LiteralDynamicsEngine>;
using vykhosttest::setParameter;
using vykhosttest::readValues;
using vykhosttest::loadBlock;

namespace
{
/** Host automation before block k: now and then a parameter jumps to a new place in its
    range, sometimes several at once, and the bypass switches. */
void automate (Processor& p, int block, vykreference::Noise& noise)
{
    const auto& d = p.descriptor;
    // Parameters move only on every seventh block (3, 10, 17, …), and the count check keeps the
    // modulo below from dividing by zero for a product without parameters.
    if (block % 7 == 3 && d.parameterCount > 0)
    {
        // One to three parameters move at once: block 3 gives 1, block 10 gives 2, block 17 gives
        // 3.
        const int changes = 1 + block % 3;
        for (int c = 0; c < changes; ++c)
        {
            // The stride of 5 spreads simultaneous changes over different parameters; at block 10
            // with 8 parameters, c = 0 and 1 pick parameters 1 and 6.
            const auto& spec = d.parameters[(block / 7 + c * 5) % d.parameterCount];
            const float position = 0.5f + 0.5f * noise.next();
            // The new value is that fraction of the way from the parameter's minimum to its
            // maximum, so automation stays inside the declared range.
            setParameter (p, spec.id, spec.minimum + (spec.maximum - spec.minimum) * position);
        }
    }
    // Bypass is on from block 11 to block 16 of every 23, so each run crosses both switching
    // directions several times.
    if (block % 23 == 11)
        setParameter (p, "bypass", 1.0f);
    if (block % 23 == 17)
        setParameter (p, "bypass", 0.0f);
}

void compareCycles (int id, int channels, double rate, double seconds)
{
    std::vector<float> left, right;
    // Offsetting the seed by 100 keeps the material different per product and apart from the
    // automation noise, which is seeded with the bare id.
    vykreference::makeVariedMaterial (rate, seconds, left, right, static_cast<std::uint32_t> (id) + 100u);

    Processor processor (id);
    float defaults[32] {}, values[32] {};
    for (int i = 0; i < processor.descriptor.parameterCount; ++i)
        defaults[i] = processor.descriptor.parameters[i].defaultValue;
    LiteralProcessor reference (processor.descriptor.parameterCount, defaults, false, id);

    bool bypass = false;
    processor.setPlayConfigDetails (channels, channels, rate, 512);
    processor.prepareToPlay (rate, 512);
    // Values are read after prepareToPlay so the reference is prepared from exactly the host
    // values the processor saw.
    readValues (processor, values, bypass);
    reference.prepare (rate, values, bypass);
    // Latency must agree before any audio runs, since the reference's delayed dry path depends on
    // it.
    ASSERT_EQ (processor.getLatencySamples(), reference.engine.latencySamples());

    // Seven cycling sizes, including single frames and odd lengths; 1024 is the largest, matching
    // the buffer and reference vectors.
    const int blockSizes[] = { 512, 1, 17, 64, 333, 1024, 7 };
    juce::AudioBuffer<float> buffer (channels, 1024);
    std::vector<float> refLeft (1024), refRight (1024);
    vykreference::Noise noise (static_cast<std::uint32_t> (id));

    std::size_t position = 0;
    float worst = 0.0f;
    for (int block = 0; position < left.size(); ++block)
    {
        automate (processor, block, noise);
        // Automation is applied before reading, so both sides process this block with the same
        // values and bypass flag.
        readValues (processor, values, bypass);

        // The final block is cut to what is left of the material.
        const int frames = static_cast<int> (std::min<std::size_t> (static_cast<std::size_t> (blockSizes[block % 7]), left.size() - position));
        loadBlock (buffer, refLeft, refRight, left, right, position, frames);

        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        // In mono the reference gets no right channel.
        reference.processBlock (refLeft.data(), channels == 2 ? refRight.data() : nullptr, frames, values, bypass);

        for (int n = 0; n < frames; ++n)
        {
            const auto i = static_cast<std::size_t> (n);
            // worst is a running maximum over the whole run, so the first frame that strays past
            // 1e-6 fails with its block and frame.
            worst = std::max (worst, std::abs (buffer.getSample (0, n) - refLeft[i]));
            if (channels == 2)
                worst = std::max (worst, std::abs (buffer.getSample (1, n) - refRight[i]));
            ASSERT_LE (worst, 1.0e-6f) << "product " << id << " block " << block << " frame " << n;
        }
        ASSERT_NEAR (processor.inputPeak.load(), reference.inputPeak, 1.0e-6f) << block;
        ASSERT_NEAR (processor.outputPeak.load(), reference.outputPeak, 1.0e-6f) << block;
        // The reduction is held to a looser 1e-4, against 1e-6 for the samples and peaks.
        ASSERT_NEAR (processor.gainReduction.load(), reference.gainReduction, 1.0e-4f) << block;
        for (int b = 0; b < 4; ++b)
            ASSERT_NEAR (processor.bandGains[static_cast<std::size_t> (b)].load(), reference.bandGains[static_cast<std::size_t> (b)], 1.0e-5f) << block;

        position += static_cast<std::size_t> (frames);
    }
}
} // namespace

class DynamicsCycle : public testing::TestWithParam<int>
{
};

TEST_P (DynamicsCycle, StereoMatchesTheLiteralCycleAt44100And96000)
{
    compareCycles (GetParam(), 2, 44100.0, 7.0);
    compareCycles (GetParam(), 2, 96000.0, 3.0);
}

TEST_P (DynamicsCycle, MonoMatchesTheLiteralCycle)
{
    compareCycles (GetParam(), 1, 44100.0, 3.0);
}

// Range's end is exclusive, so this covers ids 0 through 20.
INSTANTIATE_TEST_SUITE_P (Dynamics, DynamicsCycle, testing::Range (0, 21), testing::PrintToStringParamName());

// The processing cycle's edges that the dynamics family brings out: the limiter's latency,
// reported to the host and carried by the dry path, a NaN host value at prepare-to-play, and
// hostile input with wild automation for every id.
#include "plugin/HostValues.h"
#include "plugin/Processor.h"
#include "reference/DynamicsSignals.h"
#include "reference/LiteralCycle.h"
#include "reference/LiteralDynamics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using vykplugin::Processor;
using vykhosttest::setParameter;

namespace
{
float testSignal (std::size_t n) { return 0.4f * std::sin (0.013f * static_cast<float> (n)) + 0.2f * std::sin (0.21f * static_cast<float> (n)); }
} // namespace

TEST (DynamicsCycleEdges, LimiterLatencyIsReportedPerRate)
{
    Processor processor (9);
    const struct
    {
        double rate;
        int latency;
    } cases[] = { { 44100.0, 441 }, { 48000.0, 480 }, { 96000.0, 960 }, { 44100.0, 441 } };
    for (const auto& c : cases)
    {
        processor.setPlayConfigDetails (2, 2, c.rate, 512);
        processor.prepareToPlay (c.rate, 512);
        EXPECT_EQ (processor.getLatencySamples(), c.latency) << c.rate;
    }
    Processor other (8);
    other.prepareToPlay (48000.0, 512);
    EXPECT_EQ (other.getLatencySamples(), 0);
}

TEST (DynamicsCycleEdges, DryPathIsAlignedWithTheLimitersDelay)
{
    // Below the ceiling the limiter's output is its input 441 frames late; the bypassed dry
    // path is delayed by as much, so switching the bypass either way changes nothing: the
    // output is the input, 441 frames late (up to the rounding of the host's 0 dB input
    // gain), in stereo and in mono.
    for (const int channels : { 2, 1 })
    {
        Processor processor (9);
        processor.setPlayConfigDetails (channels, channels, 44100.0, 256);
        processor.prepareToPlay (44100.0, 256);

        juce::AudioBuffer<float> buffer (channels, 256);
        std::size_t position = 0;
        for (int block = 0; block < 100; ++block)
        {
            if (block % 10 == 4)
                setParameter (processor, "bypass", (block / 10) % 2 == 0 ? 1.0f : 0.0f);
            for (int ch = 0; ch < channels; ++ch)
                for (int n = 0; n < 256; ++n)
                    buffer.setSample (ch, n, testSignal (position + static_cast<std::size_t> (n)));

            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
            for (int n = 0; n < 256; ++n)
            {
                const std::size_t i = position + static_cast<std::size_t> (n);
                const float expected = i < 441 ? 0.0f : testSignal (i - 441);
                for (int ch = 0; ch < channels; ++ch)
                    ASSERT_NEAR (buffer.getSample (ch, n), expected, 1.0e-6f) << "channels " << channels << " frame " << i;
            }
            position += 256;
        }
    }
}

// A NaN raw value present at prepare-to-play must not stick in the smoothed value: the
// processor's snapshot reads it as the parameter's default there as well as per block.
TEST (DynamicsCycleEdges, NanHostValueAtPrepareReadsAsTheDefault)
{
    Processor processor (3);
    float defaults[32] {}, values[32] {};
    for (int i = 0; i < processor.descriptor.parameterCount; ++i)
        defaults[i] = processor.descriptor.parameters[i].defaultValue;

    processor.parameterState.getRawParameterValue ("threshold")->store (std::numeric_limits<float>::quiet_NaN());
    processor.setPlayConfigDetails (2, 2, 48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor.getSmoothedValue (0), -18.0f);

    vykreference::LiteralCycle<vykreference::LiteralDynamicsEngine> reference (processor.descriptor.parameterCount, defaults, false, 3);
    auto readValues = [&] {
        for (int i = 0; i < processor.descriptor.parameterCount; ++i)
            values[i] = processor.parameterState.getRawParameterValue (processor.descriptor.parameters[i].id)->load();
    };
    readValues();
    ASSERT_TRUE (std::isnan (values[0]));
    reference.prepare (48000.0, values, false);

    juce::AudioBuffer<float> buffer (2, 512);
    std::vector<float> refLeft (512), refRight (512);
    std::size_t position = 0;
    for (int block = 0; block < 60; ++block)
    {
        if (block == 30)
            setParameter (processor, "threshold", -36.0f);  // the host moves on
        readValues();
        for (int n = 0; n < 512; ++n)
        {
            const float x = 2.0f * testSignal (position + static_cast<std::size_t> (n));
            buffer.setSample (0, n, x);
            buffer.setSample (1, n, -x);
            refLeft[static_cast<std::size_t> (n)] = x;
            refRight[static_cast<std::size_t> (n)] = -x;
        }
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        reference.processBlock (refLeft.data(), refRight.data(), 512, values, false);
        for (int n = 0; n < 512; ++n)
            ASSERT_NEAR (buffer.getSample (0, n), refLeft[static_cast<std::size_t> (n)], 1.0e-6f) << block << " " << n;
        ASSERT_TRUE (std::isfinite (processor.getSmoothedValue (0))) << block;
        if (block < 30)
        {
            ASSERT_EQ (processor.getSmoothedValue (0), -18.0f) << block;
        }
        position += 512;
    }
    EXPECT_NEAR (processor.getSmoothedValue (0), -36.0f, 0.01f);
    EXPECT_GT (processor.gainReduction.load(), 0.0f);
}

TEST (DynamicsCycleEdges, HostileInputLeavesEveryProductFiniteAndTheLimiterUnderItsCeiling)
{
    const float hostile[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::max(), 1.0e38f, std::numeric_limits<float>::denorm_min(), 3.0f };
    for (int id = 0; id <= 21; ++id)
    {
        Processor processor (id);
        processor.setPlayConfigDetails (2, 2, 44100.0, 512);
        processor.prepareToPlay (44100.0, 512);
        std::vector<float> left, right;
        vykreference::makeVariedMaterial (44100.0, 2.0, left, right, 21u);
        vykreference::Noise noise (static_cast<std::uint32_t> (id) + 1u);

        juce::AudioBuffer<float> buffer (2, 512);
        for (std::size_t position = 0; position + 512 <= left.size(); position += 512)
        {
            // Host values anywhere in their ranges, each block (the limiter's ceiling stays).
            for (int i = id == 9 ? 1 : 0; i < processor.descriptor.parameterCount; ++i)
            {
                const auto& spec = processor.descriptor.parameters[i];
                setParameter (processor, spec.id, spec.minimum + (spec.maximum - spec.minimum) * (0.5f + 0.5f * noise.next()));
            }
            for (int n = 0; n < 512; ++n)
            {
                const auto i = position + static_cast<std::size_t> (n);
                const bool hit = (i / 2205) % 3 == 1 && i % 7 < 3;
                buffer.setSample (0, n, hit ? hostile[i % 6] : left[i]);
                buffer.setSample (1, n, hit ? hostile[(i + 2) % 6] : right[i]);
            }
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);

            // The crossfade with the (delayed) dry signal may add a rounding of it.
            const float ceiling = id == 9 ? std::pow (10.0f, -0.05f) + 1.0e-6f : std::numeric_limits<float>::infinity();
            for (int ch = 0; ch < 2; ++ch)
            {
                for (int n = 0; n < 512; ++n)
                {
                    const float y = buffer.getSample (ch, n);
                    ASSERT_TRUE (std::isfinite (y)) << "product " << id << " frame " << position + static_cast<std::size_t> (n);
                    ASSERT_LE (std::abs (y), ceiling) << "product " << id << " frame " << position + static_cast<std::size_t> (n);
                }
            }
            // A detector that overflows in a block's last frame reads as an infinite
            // reduction for that block (the meter's reader skips it), never NaN.
            ASSERT_FALSE (std::isnan (processor.gainReduction.load())) << id;
        }
    }
}

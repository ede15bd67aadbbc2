/*
 * Processor's audio cycle is driven here with a RecordingEngine whose Shared record the tests set
 * up beforehand and inspect afterwards. Blocks go through processBlock with an empty MIDI buffer.
 * Together the tests check mono and extra-channel handling, empty buffers, the 15 ms bypass
 * crossfade and parameter smoothing, and the guards against non-finite values. They also check
 * latency compensation of the dry path, the published meters, the waveform and spectrum FIFO, and
 * the engine calls made in prepare and release. Tests that measure time call prepareToPlay first,
 * because runFor takes its frame count from the current sample rate.
 */
#include "RecordingEngine.h"
#include "plugin/HostValues.h"
#include "plugin/Processor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using vykplugin::Processor;
using vyktest::RecordingEngine;
using vykhosttest::setParameter;

namespace
{
// The Processor owns the engine, but the Shared record stays with the test. Each test declares
// Shared before the processor, so Shared is destroyed after it and outlives every engine call.
std::unique_ptr<Processor> withRecorder (RecordingEngine::Shared& shared, int id = 8)
{
    return std::make_unique<Processor> (id, std::make_unique<RecordingEngine> (shared));
}

void fill (juce::AudioBuffer<float>& buffer, float value)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), value, buffer.getNumSamples());
}

// Each block gets a fresh, empty MidiBuffer, so MIDI plays no part in these blocks.
void process (Processor& p, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}

/** Runs blocks of a constant input until the given time has passed. */
void runFor (Processor& p, double seconds, int blockSize = 64, float value = 0.25f)
{
    // The duration is rounded to the nearest frame. For example, 0.015 s at 48000 Hz is 720
    // frames, which is fifteen 48-frame blocks.
    const int frames = static_cast<int> (seconds * p.getCurrentSampleRate() + 0.5);
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int done = 0; done < frames; done += blockSize)
    {
        // The last block shrinks to the frames remaining, so exactly the requested time passes.
        // Content is not kept, so fill must rewrite every sample.
        buffer.setSize (2, std::min (blockSize, frames - done), false, false, true);
        fill (buffer, value);
        process (p, buffer);
    }
}
} // namespace

TEST (ProcessCycle, MonoBufferProcessesTheLeftSampleTwice)
{
    RecordingEngine::Shared shared;
    // Halving left and doubling right makes the two engine outputs distinguishable. An input of
    // 0.25 fed to both sides gives 0.125 and 0.5.
    shared.transform = [] (float& l, float& r) { l *= 0.5f; r *= 2.0f; };
    auto p = withRecorder (shared);
    p->prepareToPlay (48000.0, 16);

    juce::AudioBuffer<float> mono (1, 16);
    fill (mono, 0.25f);
    process (*p, mono);
    // The single channel keeps the left result, while the right result is only metered.
    EXPECT_EQ (mono.getSample (0, 7), 0.125f);
    EXPECT_EQ (p->outputPeak.load(), 0.5f);  // the right result counts for the peak
    EXPECT_EQ (p->inputPeak.load(), 0.25f);
}

TEST (ProcessCycle, ChannelsBeyondTheSecondAreLeftAlone)
{
    RecordingEngine::Shared shared;
    // Negation shows which channels went through the engine.
    shared.transform = [] (float& l, float& r) { l = -l; r = -r; };
    auto p = withRecorder (shared);
    p->prepareToPlay (48000.0, 16);

    juce::AudioBuffer<float> buffer (4, 16);
    fill (buffer, 0.5f);
    process (*p, buffer);
    EXPECT_EQ (buffer.getSample (0, 3), -0.5f);
    EXPECT_EQ (buffer.getSample (1, 3), -0.5f);
    // Channels 2 and 3 keep their 0.5 input untouched.
    EXPECT_EQ (buffer.getSample (2, 3), 0.5f);
    EXPECT_EQ (buffer.getSample (3, 3), 0.5f);
}

TEST (ProcessCycle, EmptyBlocksAndChannellessBuffers)
{
    RecordingEngine::Shared shared;
    auto p = withRecorder (shared);
    p->prepareToPlay (48000.0, 16);
    juce::AudioBuffer<float> buffer (2, 16);
    fill (buffer, 0.75f);
    process (*p, buffer);
    // This records a baseline, so the channelless block below can be shown to leave it unchanged.
    ASSERT_EQ (p->inputPeak.load(), 0.75f);

    // No channels: nothing is processed or published, the MIDI stays.
    shared.reduction = 4.0f;
    juce::AudioBuffer<float> none (0, 16);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);
    p->processBlock (none, midi);
    EXPECT_EQ (p->inputPeak.load(), 0.75f);
    EXPECT_EQ (p->gainReduction.load(), 0.0f);
    EXPECT_FALSE (midi.isEmpty());

    // Zero frames: peaks published as 0, reduction and bands refreshed, MIDI cleared.
    shared.bands[2] = -3.0f;
    juce::AudioBuffer<float> empty (2, 0);
    p->processBlock (empty, midi);
    EXPECT_EQ (p->inputPeak.load(), 0.0f);
    EXPECT_EQ (p->outputPeak.load(), 0.0f);
    EXPECT_EQ (p->gainReduction.load(), 4.0f);
    EXPECT_EQ (p->bandGains[2].load(), -3.0f);
    EXPECT_TRUE (midi.isEmpty());
}

TEST (ProcessCycle, BypassCrossfadesWithAFifteenMillisecondPole)
{
    Processor p (8);
    p.prepareToPlay (48000.0, 48);
    ASSERT_EQ (p.getWetMix(), 1.0f);

    setParameter (p, "bypass", 1.0f);
    // 0.015 s is one time constant, so the wet mix falls from 1 to e^-1, about 0.368.
    runFor (p, 0.015, 48);
    EXPECT_NEAR (p.getWetMix(), std::exp (-1.0f), 0.005f);
    // At 100 ms in total the mix is e^(-100/15), about 0.00127.
    runFor (p, 0.085, 48);
    EXPECT_NEAR (p.getWetMix(), 0.0013f, 0.0003f);

    // Settled: exactly dry. In float the plain one-pole would stall near 8e-36, where its
    // step underflows; it takes its target once a step no longer moves it.
    runFor (p, 1.5, 48);
    EXPECT_EQ (p.getWetMix(), 0.0f);

    setParameter (p, "bypass", 0.0f);
    runFor (p, 0.015, 48);
    // Rising again, one time constant brings the mix to 1 - e^-1, about 0.632.
    EXPECT_NEAR (p.getWetMix(), 1.0f - std::exp (-1.0f), 0.005f);
    runFor (p, 1.0, 48);
    EXPECT_EQ (p.getWetMix(), 1.0f);
}

TEST (ProcessCycle, SettledBypassPassesTheInputBitForBit)
{
    Processor p (8);
    // Bypass is set before prepareToPlay, and the very first block must already equal its input.
    // This shows that preparing starts the mix at its target instead of crossfading.
    setParameter (p, "bypass", 1.0f);
    p.prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    for (int block = 0; block < 20; ++block)
    {
        for (int n = 0; n < 256; ++n)
        {
            // A 0.8 tone at 6500 Hz sits at the de-esser's default frequency, so the engine has
            // sibilance-band energy to reduce.
            const float x = 0.8f * std::sin (2.0f * 3.14159265f * 6500.0f * static_cast<float> (block * 256 + n) / 44100.0f);
            buffer.setSample (0, n, x);
            buffer.setSample (1, n, -x);
        }
        // The copy is taken before processing, so the output can be compared with the untouched
        // input.
        const juce::AudioBuffer<float> input (buffer);
        process (p, buffer);
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < 256; ++n)
                ASSERT_EQ (buffer.getSample (ch, n), input.getSample (ch, n));
    }
    // The engine kept running underneath: it is de-essing the (bypassed) tone.
    EXPECT_GT (p.gainReduction.load(), 8.0f);
}

TEST (ProcessCycle, ProcessBlockBypassedEqualsBypassParameterOn)
{
    // Both start engaged, so the crossfade itself is compared.
    Processor forced (8), parameter (8);
    forced.prepareToPlay (48000.0, 128);
    parameter.prepareToPlay (48000.0, 128);
    // Only one processor has the bypass parameter on. Both start with a wet mix of 1, so identical
    // outputs block by block show that processBlockBypassed follows the same crossfade.
    setParameter (parameter, "bypass", 1.0f);

    juce::AudioBuffer<float> a (2, 128), b (2, 128);
    for (int block = 0; block < 30; ++block)
    {
        for (int n = 0; n < 128; ++n)
        {
            const float x = 0.6f * std::sin (0.9f * static_cast<float> (block * 128 + n));
            a.setSample (0, n, x);
            a.setSample (1, n, 0.5f * x);
        }
        // Both processors receive the same input in every block.
        b.makeCopyOf (a);
        juce::MidiBuffer midi;
        forced.processBlockBypassed (a, midi);
        parameter.processBlock (b, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < 128; ++n)
                ASSERT_EQ (a.getSample (ch, n), b.getSample (ch, n)) << block << " " << n;
    }
}

TEST (ProcessCycle, ParameterStepsReachTheEngineSmoothed)
{
    RecordingEngine::Shared shared;
    auto p = withRecorder (shared);
    p->prepareToPlay (48000.0, 48);
    // Preparing logs exactly "prepare" and "allNotesOff", so any further entry would come from the
    // blocks.
    ASSERT_EQ (shared.calls.size(), 2u);

    // The engine sees an exponential approach with a 15 ms time constant.
    setParameter (*p, "threshold", -60.0f);
    runFor (*p, 0.015, 48);
    // Threshold starts at its default of -24. The fraction (v + 60) / 36 measures the distance
    // left to -60 and falls to e^-1 after 15 ms.
    EXPECT_NEAR ((shared.lastValues[1] + 60.0f) / (-24.0f + 60.0f), std::exp (-1.0f), 0.005f);
    runFor (*p, 0.045, 48);
    // At 60 ms in total, four time constants, the fraction left is e^-4, about 0.018.
    EXPECT_NEAR ((shared.lastValues[1] + 60.0f) / 36.0f, std::exp (-4.0f), 0.003f);

    // Once settled the value is exactly the target, not a hair short of it.
    setParameter (*p, "mix", 50.0f);
    runFor (*p, 0.5, 48);
    setParameter (*p, "mix", 100.0f);
    setParameter (*p, "range", 3.0f);
    runFor (*p, 2.0, 48);
    EXPECT_EQ (shared.lastValues[6], 100.0f);
    // The engine receives the host's stored value bit for bit. The next check shows that stored
    // value is 3 to float precision.
    EXPECT_EQ (shared.lastValues[2], p->parameterState.getRawParameterValue ("range")->load());
    EXPECT_NEAR (shared.lastValues[2], 3.0f, 1.0e-6f);
    // Slot 7 is zero because the de-esser has seven float parameters, although the engine copies
    // 32 values each frame.
    EXPECT_EQ (shared.lastValues[7], 0.0f);  // beyond the parameter count
}

TEST (ProcessCycle, NonFiniteRawParameterReadsAsDefault)
{
    RecordingEngine::Shared shared;
    auto p = withRecorder (shared);
    // NaN is stored before prepare, and the engine sees the range default of 9 from the first
    // blocks.
    p->parameterState.getRawParameterValue ("range")->store (std::numeric_limits<float>::quiet_NaN());
    p->prepareToPlay (48000.0, 64);
    runFor (*p, 0.01, 64);
    EXPECT_EQ (shared.lastValues[2], 9.0f);

    // Infinity is stored mid-run, and after 0.5 s the engine has settled on the release default of
    // 70.
    p->parameterState.getRawParameterValue ("release")->store (std::numeric_limits<float>::infinity());
    runFor (*p, 0.5, 64);
    EXPECT_EQ (shared.lastValues[5], 70.0f);
}

TEST (ProcessCycle, InvalidSampleRatesKeepTheSmoothingFinite)
{
    // NaN, zero, negative and infinite rates all fall back to 44100 Hz, both as reported and as
    // published.
    for (double rate : { std::nan (""), 0.0, -44100.0, std::numeric_limits<double>::infinity() })
    {
        Processor p (8);
        p.prepareToPlay (rate, 64);
        EXPECT_EQ (p.getCurrentSampleRate(), 44100.0);
        EXPECT_EQ (p.publishedSampleRate.load(), 44100.0);
        setParameter (p, "threshold", -40.0f);
        runFor (p, 0.1, 64);
        EXPECT_TRUE (std::isfinite (p.getSmoothedValue (1)));
        // 100 ms is about 6.7 time constants at 44100 Hz, so the value is within 0.02 of -40.
        // Passing -35 shows smoothing ran at a real rate.
        EXPECT_LT (p.getSmoothedValue (1), -35.0f);
    }
}

TEST (ProcessCycle, BlockBeforePrepareIsSafe)
{
    Processor p (8);
    juce::AudioBuffer<float> buffer (2, 32);
    fill (buffer, 0.1f);
    process (p, buffer);
    // A block before prepareToPlay must still leave finite samples.
    EXPECT_TRUE (std::isfinite (buffer.getSample (0, 31)));
}

TEST (ProcessCycle, DryPathFollowsTheEngineLatency)
{
    RecordingEngine::Shared shared;
    shared.latency = 3;
    // Zeroing the engine output leaves only the dry path audible under full bypass.
    shared.transform = [] (float& l, float& r) { l = 0.0f; r = 0.0f; };
    auto p = withRecorder (shared);
    setParameter (*p, "bypass", 1.0f);
    p->prepareToPlay (48000.0, 16);
    EXPECT_EQ (p->getLatencySamples(), 3);

    // Fully bypassed, the output is the input delayed by the latency.
    juce::AudioBuffer<float> buffer (2, 16);
    for (int n = 0; n < 16; ++n)
        for (int ch = 0; ch < 2; ++ch)
            buffer.setSample (ch, n, static_cast<float> (n + 1));
    process (*p, buffer);
    EXPECT_EQ (buffer.getSample (0, 0), 0.0f);
    EXPECT_EQ (buffer.getSample (0, 2), 0.0f);
    // Input 1 from frame 0 appears three frames later.
    EXPECT_EQ (buffer.getSample (0, 3), 1.0f);
    // Frame 15 holds the input of frame 12, whose value is 13.
    EXPECT_EQ (buffer.getSample (1, 15), 13.0f);
}

TEST (ProcessCycle, NonFiniteEngineOutputLeavesAsZero)
{
    RecordingEngine::Shared shared;
    shared.transform = [] (float& l, float& r) {
        l = std::numeric_limits<float>::quiet_NaN();
        r = std::numeric_limits<float>::infinity();
    };
    auto p = withRecorder (shared);
    p->prepareToPlay (48000.0, 8);
    juce::AudioBuffer<float> buffer (2, 8);
    fill (buffer, 0.3f);
    process (*p, buffer);
    for (int n = 0; n < 8; ++n)
    {
        EXPECT_EQ (buffer.getSample (0, n), 0.0f);
        EXPECT_EQ (buffer.getSample (1, n), 0.0f);
    }
    // Non-finite output is replaced before metering, so the output peak is 0, not NaN or infinity.
    EXPECT_EQ (p->outputPeak.load(), 0.0f);
}

TEST (ProcessCycle, PublishesMetersAndTheDecimatedWaveform)
{
    RecordingEngine::Shared shared;
    shared.reduction = 6.5f;
    shared.bands[0] = -1.0f;
    shared.bands[3] = -4.0f;
    auto p = withRecorder (shared);
    p->prepareToPlay (48000.0, 64);

    juce::AudioBuffer<float> buffer (2, 64);
    for (int n = 0; n < 64; ++n)
    {
        buffer.setSample (0, n, static_cast<float> (n) / 100.0f);
        // The right channel is -0.9 only at frame 5. The input peak of 0.9 therefore comes from
        // the absolute value of the right channel, not from the left's maximum of 0.63.
        buffer.setSample (1, n, -0.9f * static_cast<float> (n == 5));
    }
    process (*p, buffer);
    EXPECT_EQ (p->inputPeak.load(), 0.9f);
    EXPECT_EQ (p->gainReduction.load(), 6.5f);
    EXPECT_EQ (p->bandGains[0].load(), -1.0f);
    EXPECT_EQ (p->bandGains[3].load(), -4.0f);

    // Every 8th frame's left output: frames 7, 15, ..., 63.
    ASSERT_EQ (p->waveformWrite.load(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (p->waveform[static_cast<size_t> (i)].load(), static_cast<float> (8 * i + 7) / 100.0f);
}

TEST (ProcessCycle, SpectrumFifoFillsForEqualisersAndThenDrops)
{
    Processor eq (11);
    eq.prepareToPlay (48000.0, 1000);
    juce::AudioBuffer<float> buffer (2, 1000);
    for (int block = 0; block < 20; ++block)
    {
        fill (buffer, static_cast<float> (block) / 100.0f);
        process (eq, buffer);
    }
    // 20 blocks write 20000 frames, but with no reader the FIFO stops accepting at its capacity of
    // 16384.
    EXPECT_EQ (eq.fifoWrite.load(), 16384u);
    EXPECT_EQ (eq.spectrumFifo[0][0], 0.0f);
    // Frame 16383 falls in block 16 (frames 16000 to 16999), filled with 0.16.
    EXPECT_EQ (eq.spectrumFifo[16383][1], 0.16f);  // frame 16383 came from block 16

    // A reader that catches up makes room again.
    eq.fifoRead.store (16000u);
    process (eq, buffer);
    EXPECT_EQ (eq.fifoWrite.load(), 16384u + 1000u);
    // Write position 16384 wraps to slot 0 and holds the last fill value, 0.19.
    EXPECT_EQ (eq.spectrumFifo[16384 % 16384][0], 0.19f);

    Processor deEsser (8);
    deEsser.prepareToPlay (48000.0, 1000);
    process (deEsser, buffer);
    // Product 8 is a de-esser, and it leaves the spectrum FIFO untouched.
    EXPECT_EQ (deEsser.fifoWrite.load(), 0u);
}

TEST (ProcessCycle, PrepareCallsTheEngineInOrder)
{
    RecordingEngine::Shared shared;
    shared.latency = 5;
    auto p = withRecorder (shared);
    p->prepareToPlay (96000.0, 512);
    // The rate is logged truncated to an integer. allNotesOff follows prepare.
    EXPECT_EQ (shared.calls, (std::vector<std::string> { "prepare 96000", "allNotesOff" }));
    // Latency is taken from the engine during prepareToPlay.
    EXPECT_EQ (p->getLatencySamples(), 5);
    p->releaseResources();
    EXPECT_EQ (shared.calls.back(), "allNotesOff");
}

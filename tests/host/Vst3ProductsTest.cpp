// One product of each other kind loaded from its VST3 module through the framework's VST3
// hosting: the look-ahead limiter, a reverb, a modulation product with latency and an
// instrument. The host must see the name, parameters, latency and tail the processor has,
// and hear exactly what the processor makes when driven directly.
#include "plugin/Processor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#if ! defined (VYK_VST3_BUNDLE_09) || ! defined (VYK_VST3_BUNDLE_31) || ! defined (VYK_VST3_BUNDLE_42) || ! defined (VYK_VST3_BUNDLE_55)
 #error "the VST3 bundles of products 9, 31, 42 and 55 must be named"
#endif

namespace juce
{
// The framework's own step of its message loop (what a DAW's event loop does for it).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
constexpr double rate = 48000.0;

/** Runs the host's message loop until done() or two seconds have passed. */
template <typename Done>
void runMessagesUntil (Done&& done)
{
    for (int i = 0; i < 200 && ! done(); ++i)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
        juce::Thread::sleep (10);
    }
}
constexpr int blockSize = 512;

struct Hosted
{
    int id;
    const char* bundle;
};

const Hosted hostedProducts[] = { { 9, VYK_VST3_BUNDLE_09 }, { 31, VYK_VST3_BUNDLE_31 }, { 42, VYK_VST3_BUNDLE_42 }, { 55, VYK_VST3_BUNDLE_55 } };

std::unique_ptr<juce::AudioPluginInstance> load (const Hosted& product, juce::PluginDescription& description)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, product.bundle);
    if (types.size() != 1)
        return {};
    description = *types[0];
    juce::String error;
    auto instance = format.createInstanceFromDescription (description, rate, blockSize, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

/** A direct processor, prepared as the host prepares its instance. */
std::unique_ptr<vykplugin::Processor> direct (int id)
{
    auto processor = std::make_unique<vykplugin::Processor> (id);
    processor->setRateAndBufferSizeDetails (rate, blockSize);
    processor->prepareToPlay (rate, blockSize);
    return processor;
}

/** Runs the processor over the input (stereo; ignored by an instrument) in blocks, with the
    MIDI events at their frames, and returns its output. */
juce::AudioBuffer<float> run (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input, const juce::MidiBuffer& events)
{
    juce::AudioBuffer<float> output (2, input.getNumSamples());
    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        const int frames = std::min (blockSize, input.getNumSamples() - start);
        juce::AudioBuffer<float> block (std::max (2, processor.getTotalNumOutputChannels()), frames);
        block.clear();
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input, c, start, frames);
        juce::MidiBuffer midi;
        for (const auto event : events)
            if (event.samplePosition >= start && event.samplePosition < start + frames)
                midi.addEvent (event.getMessage(), event.samplePosition - start);
        processor.processBlock (block, midi);
        for (int c = 0; c < 2; ++c)
            output.copyFrom (c, start, block, c, 0, frames);
    }
    return output;
}

/** Speech-like bursts with loud peaks, then an impulse and silence for the tail. */
juce::AudioBuffer<float> material (int frames)
{
    juce::AudioBuffer<float> audio (2, frames);
    audio.clear();
    juce::Random random (3);
    for (int n = 0; n < frames / 2; ++n)
    {
        const double t = n / rate;
        const float envelope = (n / 6000) % 2 == 0 ? 2.0f : 0.2f;
        for (int c = 0; c < 2; ++c)
            audio.setSample (c, n, envelope * (0.6f * static_cast<float> (std::sin (2.0 * M_PI * (220.0 + 110.0 * c) * t))
                                                + 0.2f * (random.nextFloat() - 0.5f)));
    }
    audio.setSample (0, frames / 2 + 100, 0.9f);
    audio.setSample (1, frames / 2 + 100, 0.9f);
    return audio;
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < a.getNumSamples(); ++n)
            largest = std::max (largest, std::abs (a.getSample (c, n) - b.getSample (c, n)));
    return largest;
}
} // namespace

TEST (Vst3Products, TheHostSeesNameParametersLatencyAndTail)
{
    for (const auto& product : hostedProducts)
    {
        SCOPED_TRACE ("product " + std::to_string (product.id));
        juce::PluginDescription description;
        auto instance = load (product, description);
        ASSERT_NE (instance, nullptr);
        auto processor = direct (product.id);

        EXPECT_EQ (description.name, processor->getName());
        EXPECT_TRUE (description.name.startsWith ("Vyk "));
        const bool instrument = product.id >= 55;
        EXPECT_EQ (description.isInstrument, instrument);
        EXPECT_EQ (description.category, instrument ? "Instrument|Synth" : "Fx");
        EXPECT_EQ (description.numInputChannels, instrument ? 0 : 2);
        EXPECT_EQ (description.numOutputChannels, 2);
        EXPECT_EQ (instance->acceptsMidi(), instrument);

        // An instrument's module adds the framework's MIDI controller parameters after ours:
        // VST3 hosts deliver controllers (the sustain pedal, the modulation wheel) through them.
        const auto& hostParameters = instance->getParameters();
        const auto& ownParameters = processor->getParameters();
        ASSERT_EQ (hostParameters.size(), ownParameters.size() + (instrument ? 16 * 130 : 0));
        for (int i = 0; i < ownParameters.size(); ++i)
        {
            EXPECT_EQ (hostParameters[i]->getName (64), ownParameters[i]->getName (64));
            EXPECT_FLOAT_EQ (hostParameters[i]->getDefaultValue(), ownParameters[i]->getDefaultValue());
        }

        // The module knows its latency once activated and tells the host so from its own
        // message thread; the host takes the news on its message loop.
        instance->prepareToPlay (rate, blockSize);
        runMessagesUntil ([&] { return instance->getLatencySamples() == processor->getLatencySamples(); });
        EXPECT_EQ (instance->getLatencySamples(), processor->getLatencySamples());
        EXPECT_EQ (instance->getTailLengthSeconds(), processor->getTailLengthSeconds());
    }
}

TEST (Vst3Products, LatencyAndTailAsTheProductsPromise)
{
    // The limiter and the through-zero flanger delay their output; the reverb rings for 30 s
    // and the instrument releases its voices within 10 s.
    const struct
    {
        int id;
        bool hasLatency;
        double tail;
    } promises[] = { { 9, true, 0.0 }, { 31, false, 30.0 }, { 42, true, 0.0 }, { 55, false, 10.0 } };
    for (const auto& promise : promises)
    {
        auto processor = direct (promise.id);
        EXPECT_EQ (processor->getLatencySamples() > 0, promise.hasLatency) << promise.id;
        EXPECT_EQ (processor->getTailLengthSeconds(), promise.tail) << promise.id;
    }
}

TEST (Vst3Products, TheEffectsSoundAsTheProcessorItself)
{
    const auto input = material (static_cast<int> (2.0 * rate));
    for (const auto& product : hostedProducts)
    {
        if (product.id >= 55)
            continue;
        SCOPED_TRACE ("product " + std::to_string (product.id));
        juce::PluginDescription description;
        auto instance = load (product, description);
        ASSERT_NE (instance, nullptr);
        instance->prepareToPlay (rate, blockSize);
        auto processor = direct (product.id);

        const auto hosted = run (*instance, input, {});
        const auto own = run (*processor, input, {});
        EXPECT_LE (largestDifference (hosted, own), 1.0e-6f);
        EXPECT_GT (hosted.getMagnitude (0, hosted.getNumSamples()), 0.05f);

        if (product.id == 9)
        {
            // The limiter holds its ceiling (-1 dB) on bursts 3 dB over full scale.
            EXPECT_LE (hosted.getMagnitude (0, hosted.getNumSamples()), std::pow (10.0f, -1.0f / 20.0f) + 1.0e-4f);
        }
        if (product.id == 31)
        {
            // The reverb still rings a second after the impulse.
            EXPECT_GT (hosted.getMagnitude (0, input.getNumSamples() / 2 + 48000, 4800), 1.0e-4f);
        }
    }
}

TEST (Vst3Products, TheInstrumentPlaysNotesAndStopsAfterTheirRelease)
{
    const Hosted& synth = hostedProducts[3];
    juce::PluginDescription description;
    auto instance = load (synth, description);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (rate, blockSize);
    auto processor = direct (synth.id);

    // A chord from 0.1 s to 0.6 s; the default release is 0.3 s.
    juce::MidiBuffer notes;
    for (const int key : { 60, 64, 67 })
    {
        notes.addEvent (juce::MidiMessage::noteOn (1, key, 0.8f), 4800);
        notes.addEvent (juce::MidiMessage::noteOff (1, key), 28800);
    }
    juce::AudioBuffer<float> silence (2, static_cast<int> (2.0 * rate));
    silence.clear();
    const auto hosted = run (*instance, silence, notes);
    const auto own = run (*processor, silence, notes);

    EXPECT_LE (largestDifference (hosted, own), 1.0e-6f);
    EXPECT_EQ (hosted.getMagnitude (0, 4800), 0.0f) << "silent before the first note";
    EXPECT_GT (hosted.getMagnitude (0, 9600, 9600), 0.01f) << "the chord sounds";
    EXPECT_LT (hosted.getMagnitude (0, 72000, 24000), 1.0e-5f) << "silent after the release";
}

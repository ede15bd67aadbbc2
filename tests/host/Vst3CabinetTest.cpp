// The cabinet product with an impulse response, through the framework's VST3 hosting: the
// impulse goes in through the state, as a host restoring a project hands it over, comes back
// out of the host's stored state bit for bit, and plays in a fresh instance at another rate
// exactly as in a processor driven directly.
#include "plugin/Processor.h"
#include "plugin/colour/CabinetFiles.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>

#ifndef VYK_VST3_BUNDLE_53
 #error "VYK_VST3_BUNDLE_53 must name the cabinet product's VST3 bundle"
#endif

namespace
{
constexpr int blockSize = 512;

std::unique_ptr<juce::AudioPluginInstance> load (double rate)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, VYK_VST3_BUNDLE_53);
    if (types.size() != 1)
        return {};
    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], rate, blockSize, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    if (instance != nullptr)
    {
        instance->setPlayConfigDetails (2, 2, rate, blockSize);
        instance->prepareToPlay (rate, blockSize);
    }
    return instance;
}

std::unique_ptr<vykplugin::Processor> direct (double rate)
{
    auto processor = std::make_unique<vykplugin::Processor> (53);
    processor->setPlayConfigDetails (2, 2, rate, blockSize);
    processor->prepareToPlay (rate, blockSize);
    return processor;
}

/** The plug-in's own state chunk inside a state the host stored (the framework's hosting
    wraps the component state, then its private trailer, in its own XML). */
juce::MemoryBlock pluginChunk (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    juce::MemoryBlock component;
    if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr
        || ! component.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText()) || component.getSize() < 9)
        return {};
    const auto* bytes = static_cast<const unsigned char*> (component.getData());
    const auto length = static_cast<size_t> (bytes[4] | bytes[5] << 8 | bytes[6] << 16 | bytes[7] << 24);
    return juce::MemoryBlock (bytes, std::min (component.getSize(), 8 + length + 1));
}

/** A host state whose component state is the given chunk, as a host restores a project. */
void restoreChunk (juce::AudioPluginInstance& instance, const juce::MemoryBlock& chunk)
{
    juce::XmlElement xml ("VST3PluginState");
    xml.createNewChildElement ("IComponent")->addTextElement (chunk.toBase64Encoding());
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (xml, state);
    instance.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}

/** A guitar-like pluck train, stereo, through the processor in blocks. */
juce::AudioBuffer<float> run (juce::AudioProcessor& processor, double rate)
{
    const int frames = static_cast<int> (rate);
    juce::AudioBuffer<float> audio (2, frames);
    for (int n = 0; n < frames; ++n)
    {
        const int age = n % 6000;
        const float pluck = std::exp (-0.0015f * static_cast<float> (age)) * std::sin (0.05f * static_cast<float> (age) * (1.0f + 0.3f * static_cast<float> (n / 6000 % 3)));
        audio.setSample (0, n, 0.7f * pluck);
        audio.setSample (1, n, 0.5f * pluck);
    }
    juce::MidiBuffer midi;
    for (int start = 0; start < frames; start += blockSize)
    {
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, std::min (blockSize, frames - start));
        processor.processBlock (block, midi);
    }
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

TEST (Vst3Cabinet, ImpulseStoredByTheHostPlaysAtAnotherRateAsInTheProcessor)
{
    juce::TemporaryFile file (".wav");
    vykcabinettest::writeWav (file.getFile(), 2, 44100, vykcabinettest::testImpulse (1500, 2));
    auto loader = direct (48000.0);
    ASSERT_TRUE (loader->loadCabinetFile (file.getFile()));
    juce::MemoryBlock chunk;
    loader->getStateInformation (chunk);

    // In through the state at 48 kHz; the host's stored state carries the same bytes.
    auto first = load (48000.0);
    ASSERT_NE (first, nullptr);
    restoreChunk (*first, chunk);
    const auto stored = pluginChunk (*first);
    ASSERT_EQ (stored, chunk);

    // A fresh instance at 44.1 kHz, restored from what the host stored.
    auto second = load (44100.0);
    ASSERT_NE (second, nullptr);
    restoreChunk (*second, stored);
    EXPECT_EQ (pluginChunk (*second), chunk);

    auto own = direct (44100.0);
    own->setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    EXPECT_EQ (own->cabinetRate, 48000.0);

    const auto hosted = run (*second, 44100.0);
    EXPECT_LE (largestDifference (hosted, run (*own, 44100.0)), 1.0e-6f);
    EXPECT_GT (hosted.getMagnitude (0, hosted.getNumSamples()), 0.05f);

    // The impulse is what plays: without it the product sounds otherwise.
    auto procedural = load (44100.0);
    ASSERT_NE (procedural, nullptr);
    EXPECT_GT (largestDifference (hosted, run (*procedural, 44100.0)), 0.01f);
}

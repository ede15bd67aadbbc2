// Loads the built VST3 module through the framework's VST3 hosting, as a DAW does, and
// checks what a host sees of it.
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <dlfcn.h>
#include <memory>

#ifndef VYK_VST3_BUNDLE
 #error "VYK_VST3_BUNDLE must name the built VST3 bundle"
#endif

namespace
{
const juce::File bundle { VYK_VST3_BUNDLE };

std::unique_ptr<juce::PluginDescription> describeBundle()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());
    if (types.size() != 1)
        return {};
    return std::make_unique<juce::PluginDescription> (*types[0]);
}

std::unique_ptr<juce::AudioPluginInstance> loadInstance (double rate = 48000.0, int block = 512)
{
    auto description = describeBundle();
    if (description == nullptr)
        return {};
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*description, rate, block, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* p : instance.getParameters())
        if (p->getName (100) == name)
            return p;
    return nullptr;
}
} // namespace

TEST (Vst3Host, ModuleExportsItsFactory)
{
    const auto binary = bundle.getChildFile ("Contents/x86_64-linux/Vyk Pellan De-Esser.so");
    ASSERT_TRUE (binary.existsAsFile()) << binary.getFullPathName();
    void* handle = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr) << dlerror();
    EXPECT_NE (dlsym (handle, "GetPluginFactory"), nullptr);
    EXPECT_NE (dlsym (handle, "ModuleEntry"), nullptr);
    dlclose (handle);
}

TEST (Vst3Host, ClassInformation)
{
    const auto description = describeBundle();
    ASSERT_NE (description, nullptr);
    EXPECT_EQ (description->name, "Vyk Pellan De-Esser");
    EXPECT_EQ (description->manufacturerName, "Vyk Audio");
    EXPECT_EQ (description->version, "0.4.0");
    EXPECT_EQ (description->category, "Fx");
    EXPECT_FALSE (description->isInstrument);
    EXPECT_EQ (description->numInputChannels, 2);
    EXPECT_EQ (description->numOutputChannels, 2);
    EXPECT_EQ (bundle.getFileName(), "Vyk Pellan De-Esser.vst3");
}

TEST (Vst3Host, ParametersAsTheHostSeesThem)
{
    auto instance = loadInstance();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "Vyk Pellan De-Esser");
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_EQ (instance->getLatencySamples(), 0);
    EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);

    const auto& params = instance->getParameters();
    ASSERT_EQ (params.size(), 8);

    // Texts of the lowest, highest and default values: the plug-in's ranges in display units.
    const struct
    {
        const char* name;
        const char* lowest;
        const char* highest;
        const char* defaultText;
    } expected[] = {
        { "Frequency", "2000.000", "12000.000", "6500.000" },
        { "Threshold", "-60.000", "0.000", "-24.000" },
        { "Range", "0.000", "24.000", "9.000" },
        { "Listen", "0.000", "1.000", "0.000" },
        { "Width", "0.400", "4.000", "1.000" },
        { "Release", "10.000", "300.000", "70.000" },
        { "Mix", "0.000", "100.000", "100.000" },
    };
    for (int i = 0; i < 7; ++i)
    {
        const auto& e = expected[i];
        auto* p = params[i];
        EXPECT_EQ (p->getName (100), e.name);
        EXPECT_EQ (p->getText (0.0f, 100), e.lowest) << e.name;
        EXPECT_EQ (p->getText (1.0f, 100), e.highest) << e.name;
        EXPECT_EQ (p->getText (p->getDefaultValue(), 100), e.defaultText) << e.name;
        EXPECT_EQ (p->getCurrentValueAsText(), e.defaultText) << e.name;
    }

    EXPECT_EQ (params[7]->getName (100), "Bypass");
    EXPECT_EQ (params[7]->getDefaultValue(), 0.0f);
    EXPECT_EQ (instance->getBypassParameter(), params[7]);

    // The skewed frequency puts much less than half the range below the middle of travel.
    const float middle = params[0]->getValueForText ("7000");
    EXPECT_GT (middle, 0.6f);
}

TEST (Vst3Host, BusLayouts)
{
    auto instance = loadInstance();
    ASSERT_NE (instance, nullptr);

    auto layoutOf = [] (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };
    using CS = juce::AudioChannelSet;
    EXPECT_TRUE (instance->checkBusesLayoutSupported (layoutOf (CS::stereo(), CS::stereo())));
    EXPECT_TRUE (instance->checkBusesLayoutSupported (layoutOf (CS::mono(), CS::mono())));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layoutOf (CS::mono(), CS::stereo())));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layoutOf (CS::stereo(), CS::mono())));
}

TEST (Vst3Host, ProcessesABlock)
{
    auto instance = loadInstance();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);

    // A low tone far below the sibilance band and the threshold passes unchanged.
    juce::AudioBuffer<float> buffer (2, 512);
    for (int n = 0; n < 512; ++n)
    {
        const float x = 0.1f * std::sin (2.0f * juce::MathConstants<float>::pi * 100.0f * static_cast<float> (n) / 48000.0f);
        buffer.setSample (0, n, x);
        buffer.setSample (1, n, -x);
    }
    juce::AudioBuffer<float> input (buffer);

    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < 512; ++n)
            ASSERT_NEAR (buffer.getSample (ch, n), input.getSample (ch, n), 1.0e-6f) << ch << " " << n;

    instance->releaseResources();
}

TEST (Vst3Host, DeEssesASibilantTone)
{
    auto instance = loadInstance (48000.0, 480);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 480);

    // A tone at the band centre, well above the threshold: turned down by the 9 dB range.
    juce::AudioBuffer<float> buffer (2, 480);
    float settledPeak = 0.0f;
    for (int block = 0; block < 100; ++block)
    {
        for (int n = 0; n < 480; ++n)
        {
            const auto t = static_cast<float> (block * 480 + n) / 48000.0f;
            const float x = 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 6500.0f * t);
            buffer.setSample (0, n, x);
            buffer.setSample (1, n, x);
        }
        juce::MidiBuffer midi;
        instance->processBlock (buffer, midi);
        if (block >= 50)
            settledPeak = std::max (settledPeak, buffer.getMagnitude (0, 0, 480));
    }
    EXPECT_NEAR (settledPeak, 0.5f * std::pow (10.0f, -9.0f / 20.0f), 0.004f);
}

TEST (Vst3Host, StateRoundTrip)
{
    auto first = loadInstance();
    ASSERT_NE (first, nullptr);

    auto* frequency = findParameter (*first, "Frequency");
    auto* mix = findParameter (*first, "Mix");
    auto* bypass = findParameter (*first, "Bypass");
    ASSERT_TRUE (frequency != nullptr && mix != nullptr && bypass != nullptr);
    frequency->setValueNotifyingHost (frequency->getValueForText ("8000"));
    mix->setValueNotifyingHost (mix->getValueForText ("42.5"));
    bypass->setValueNotifyingHost (1.0f);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 8u);

    auto second = loadInstance();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    EXPECT_EQ (findParameter (*second, "Frequency")->getCurrentValueAsText(), "8000.000");
    EXPECT_EQ (findParameter (*second, "Mix")->getCurrentValueAsText(), "42.500");
    EXPECT_EQ (findParameter (*second, "Bypass")->getValue(), 1.0f);
}

// Loads the built VST3 module through the framework's VST3 hosting, as a DAW does, and
// checks what a host sees of it.
#include "plugin/Processor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <dlfcn.h>
#include <memory>

#if ! defined (VYK_VST3_BUNDLE) || ! defined (VYK_VST3_BUNDLE_PRODUCT_ZERO)
 #error "VYK_VST3_BUNDLE and VYK_VST3_BUNDLE_PRODUCT_ZERO must name the built VST3 bundles"
#endif

namespace
{
// Default bundle for describeBundle and loadInstance; the path comes from the build through
// VYK_VST3_BUNDLE.
const juce::File bundle { VYK_VST3_BUNDLE };
const juce::File productZeroBundle { VYK_VST3_BUNDLE_PRODUCT_ZERO };

// Returns null unless the scan finds exactly one plug-in type in the file. The description is
// copied out because the OwnedArray that holds the scanned one is destroyed on return.
std::unique_ptr<juce::PluginDescription> describeBundle (const juce::File& file = bundle)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, file.getFullPathName());
    if (types.size() != 1)
        return {};
    return std::make_unique<juce::PluginDescription> (*types[0]);
}

// Returns null when the bundle does not describe exactly one type. The instance is not prepared,
// so each test that processes audio calls prepareToPlay itself. A non-empty error string fails the
// test but still returns whatever instance was made.
std::unique_ptr<juce::AudioPluginInstance> loadInstance (double rate = 48000.0, int block = 512, const juce::File& file = bundle)
{
    auto description = describeBundle (file);
    if (description == nullptr)
        return {};
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*description, rate, block, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

// Matches the name as the host reads it, cut to 100 characters, and returns the first match or
// null.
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
    // The shared object sits inside the bundle under the architecture folder for 64-bit x86 Linux.
    const auto binary = bundle.getChildFile ("Contents/x86_64-linux/Vyk Pellan De-Esser.so");
    ASSERT_TRUE (binary.existsAsFile()) << binary.getFullPathName();
    // RTLD_NOW resolves every symbol while loading, so an unresolved reference fails here rather
    // than at the first call.
    void* handle = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr) << dlerror();
    // These two exported symbols are what a VST3 host looks up in the module.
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
    // Seven continuous parameters in the order of the table below, then Bypass at index 7.
    ASSERT_EQ (params.size(), 8);

    // Texts of the lowest, highest and default values: the plug-in's ranges in display units.
    const struct
    {
        const char* name;
        const char* lowest;
        const char* highest;
        const char* defaultText;
    } expected[] = {
        { "Frequency", "2.00 kHz", "12.0 kHz", "6.50 kHz" },
        { "Threshold", "-60.0 dB", "0.0 dB", "-24.0 dB" },
        { "Range", "0.0 dB", "24.0 dB", "9.0 dB" },
        { "Listen", "0.00", "1.00", "0.00" },
        { "Width", "0.40 Q", "4.00 Q", "1.00 Q" },
        { "Release", "10 ms", "300 ms", "70 ms" },
        { "Mix", "0 %", "100 %", "100 %" },
    };
    for (int i = 0; i < 7; ++i)
    {
        const auto& e = expected[i];
        auto* p = params[i];
        EXPECT_EQ (p->getName (100), e.name);
        // Normalised 0 and 1 give the two ends of each range. Comparing the current value with the
        // default text holds only because nothing has moved a parameter yet on this fresh
        // instance.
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

    // Builds a layout with one input bus and one output bus. Equal channel counts are accepted and
    // mixed counts are refused.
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
    // The instance must be prepared before processBlock.
    instance->prepareToPlay (48000.0, 512);

    // A low tone far below the sibilance band and the threshold passes unchanged.
    juce::AudioBuffer<float> buffer (2, 512);
    for (int n = 0; n < 512; ++n)
    {
        // 100 Hz at 48 kHz gives 480 samples per cycle, so the block holds just over one cycle.
        // The right channel is the negated left, so the two channels differ.
        const float x = 0.1f * std::sin (2.0f * juce::MathConstants<float>::pi * 100.0f * static_cast<float> (n) / 48000.0f);
        buffer.setSample (0, n, x);
        buffer.setSample (1, n, -x);
    }
    // Processing is in place, so the untouched input is copied first for the comparison.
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
    // 480 frames at 48 kHz is 10 ms per block, so the 100 blocks below cover one second.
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
            // Time is taken from the absolute frame index, so the sine keeps its phase across
            // block boundaries.
            const auto t = static_cast<float> (block * 480 + n) / 48000.0f;
            const float x = 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 6500.0f * t);
            buffer.setSample (0, n, x);
            buffer.setSample (1, n, x);
        }
        juce::MidiBuffer midi;
        instance->processBlock (buffer, midi);
        // Only blocks 50 to 99, the second half second, count. Earlier peaks include the
        // detector's attack.
        if (block >= 50)
            settledPeak = std::max (settledPeak, buffer.getMagnitude (0, 0, 480));
    }
    // 0.5 * 10^(-9/20) is about 0.5 * 0.355 = 0.177, which is full-range reduction of the 0.5
    // tone.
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
    // Values go in as display text and are converted to normalised values by the parameter itself.
    frequency->setValueNotifyingHost (frequency->getValueForText ("8000"));
    mix->setValueNotifyingHost (mix->getValueForText ("42.5"));
    bypass->setValueNotifyingHost (1.0f);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    // More than eight bytes means the state carries more than a bare header.
    ASSERT_GT (state.getSize(), 8u);

    auto second = loadInstance();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    // The exact 8000 Hz reads back as 8.00 kHz.
    EXPECT_EQ (findParameter (*second, "Frequency")->getCurrentValueAsText(), "8.00 kHz");
    // The state keeps the exact value; the text shows it to the whole percent.
    EXPECT_EQ (findParameter (*second, "Mix")->getValue(), mix->getValue());
    EXPECT_EQ (findParameter (*second, "Mix")->getCurrentValueAsText(), "43 %");
    EXPECT_EQ (findParameter (*second, "Bypass")->getValue(), 1.0f);
}

namespace
{
/** The state a host stores for an instance: the framework's hosting wraps the plug-in's
    component state (our state chunk, then the framework's private trailer) in its own XML. */
juce::MemoryBlock hostState (juce::AudioPluginInstance& instance)
{
    // Whole host state: the framework's XML wrapping the component state and its trailer.
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    return state;
}

/** The plug-in's own state chunk inside a state the host stored: exactly the bytes a preset
    file of the same values holds. */
juce::MemoryBlock pluginChunk (const juce::MemoryBlock& state)
{
    // Parses the host XML and base64-decodes the IComponent text. Anything that fails to parse,
    // lacks that child or decodes to under 9 bytes yields an empty block.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    juce::MemoryBlock component;
    if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr
        || ! component.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText()) || component.getSize() < 9)
        return {};

    const auto* bytes = static_cast<const unsigned char*> (component.getData());
    // Bytes 4 to 7 hold a little-endian length. The kept chunk is 8 + length + 1 bytes, clamped to
    // the component size, so the trailer after it is dropped. For example, length 32 keeps 41
    // bytes.
    const auto length = static_cast<size_t> (bytes[4] | bytes[5] << 8 | bytes[6] << 16 | bytes[7] << 24);
    return juce::MemoryBlock (bytes, std::min (component.getSize(), 8 + length + 1));
}

/** A host state whose component state is the given bytes, as a host restores a project. */
juce::MemoryBlock hostStateHolding (const juce::MemoryBlock& chunk)
{
    // The root and child names match those pluginChunk reads, so a chunk wrapped here comes back
    // out unchanged.
    juce::XmlElement xml ("VST3PluginState");
    xml.createNewChildElement ("IComponent")->addTextElement (chunk.toBase64Encoding());
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (xml, state);
    return state;
}

void restore (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state)
{
    instance.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}

// Normalised values in the host's parameter order, compared later by exact float equality.
std::vector<float> valuesOf (juce::AudioPluginInstance& instance)
{
    std::vector<float> values;
    for (auto* p : instance.getParameters())
        values.push_back (p->getValue());
    return values;
}

/** Every parameter of the de-esser moved through the host to a value of its own. */
void changeEveryParameter (juce::AudioPluginInstance& instance)
{
    // Display texts for the seven continuous parameters, each away from its default and not on a
    // round step. Bypass is set separately, to on.
    const char* texts[] = { "9876.5", "-41.25", "17.5", "0.625", "3.1", "222.5", "12.75" };
    auto& params = instance.getParameters();
    ASSERT_EQ (params.size(), 8);
    for (int i = 0; i < 7; ++i)
        params[i]->setValueNotifyingHost (params[i]->getValueForText (texts[i]));
    params[7]->setValueNotifyingHost (1.0f);
}
} // namespace

TEST (Vst3Host, EveryParameterSurvivesStoreAndRestoreExactly)
{
    auto first = loadInstance();
    ASSERT_NE (first, nullptr);
    changeEveryParameter (*first);
    // Taken after every change, so the stored state carries all eight new values.
    const auto stored = hostState (*first);

    auto second = loadInstance();
    ASSERT_NE (second, nullptr);
    restore (*second, stored);

    EXPECT_EQ (valuesOf (*second), valuesOf (*first));
    // Only the plug-in chunks are compared; the framework trailer around them is left out.
    EXPECT_EQ (pluginChunk (hostState (*second)), pluginChunk (stored));
    // 9876.5 Hz shows as 9.88 kHz and -41.25 dB as -41.3 dB, yet the values above matched exactly.
    EXPECT_EQ (findParameter (*second, "Frequency")->getCurrentValueAsText(), "9.88 kHz");
    EXPECT_EQ (findParameter (*second, "Threshold")->getCurrentValueAsText(), "-41.3 dB");
    EXPECT_EQ (findParameter (*second, "Bypass")->getValue(), 1.0f);
}

TEST (Vst3Host, PresetSavedByOneInstanceLoadsIntoAnother)
{
    juce::TemporaryFile presetName (".vykpreset");
    const auto preset = presetName.getFile();

    // The preset functions of the processor the module is built from, outside a host.
    vykplugin::Processor saver (8);
    // Normalised values written straight into all eight parameters, the last being Bypass.
    const float normalised[] = { 0.8f, 0.25f, 0.5f, 1.0f, 0.125f, 0.75f, 0.375f, 1.0f };
    for (int i = 0; i < 8; ++i)
        saver.getParameters()[i]->setValueNotifyingHost (normalised[i]);
    ASSERT_TRUE (saver.savePresetFile (preset));
    juce::MemoryBlock presetBytes;
    ASSERT_TRUE (preset.loadFileAsData (presetBytes));

    // The preset's bytes reach an instance in the host as a stored component state.
    auto hosted = loadInstance();
    ASSERT_NE (hosted, nullptr);
    // The preset file's bytes go in as the component state of a host-stored project.
    restore (*hosted, hostStateHolding (presetBytes));
    const auto storedByHost = pluginChunk (hostState (*hosted));
    // Taken out of the host state again, the chunk equals the preset file byte for byte.
    EXPECT_EQ (storedByHost, presetBytes);

    std::vector<float> saved;
    for (auto* p : saver.getParameters())
        saved.push_back (p->getValue());
    EXPECT_EQ (valuesOf (*hosted), saved);

    // What the host stores of that instance is a preset file for the next one.
    juce::TemporaryFile againName (".vykpreset");
    // The chunk the host stored is written as a file and read back through the preset loader.
    ASSERT_TRUE (againName.getFile().replaceWithData (storedByHost.getData(), storedByHost.getSize()));
    vykplugin::Processor loader (8);
    EXPECT_EQ (loader.loadPresetFile (againName.getFile()), vykplugin::Processor::PresetLoad::loaded);
    std::vector<float> loaded;
    for (auto* p : loader.getParameters())
        loaded.push_back (p->getValue());
    EXPECT_EQ (loaded, saved);
}

TEST (Vst3Host, DeEsserStateIsIgnoredByAnotherProduct)
{
    auto deEsser = loadInstance();
    ASSERT_NE (deEsser, nullptr);
    changeEveryParameter (*deEsser);
    // changeEveryParameter turned Bypass on, so it is turned off here. The de-esser state then
    // carries bypass off, and would switch the other product's bypass if it were applied.
    findParameter (*deEsser, "Bypass")->setValueNotifyingHost (0.0f);
    const auto deEsserState = hostState (*deEsser);

    auto other = loadInstance (48000.0, 512, productZeroBundle);
    ASSERT_NE (other, nullptr);
    // The other product exposes only its bypass, which is turned on before its own state is taken.
    ASSERT_EQ (other->getParameters().size(), 1);
    auto* bypass = other->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    bypass->setValueNotifyingHost (1.0f);
    const auto ownState = hostState (*other);

    restore (*other, deEsserState);
    EXPECT_EQ (bypass->getValue(), 1.0f);
    // Restoring the foreign state left the chunk as it was, so nothing of the de-esser state was
    // taken.
    EXPECT_EQ (pluginChunk (hostState (*other)), pluginChunk (ownState));

    // Its own state does restore through the same path.
    bypass->setValueNotifyingHost (0.0f);
    // Bypass was turned off just above, so reading it as on proves that restoring the product's
    // own state applied its stored value.
    restore (*other, ownState);
    EXPECT_EQ (bypass->getValue(), 1.0f);
}

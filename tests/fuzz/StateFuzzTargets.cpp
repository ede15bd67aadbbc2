#include "StateFuzzTargets.h"

#include "plugin/CabinetImpulse.h"
#include "plugin/CabinetState.h"
#include "plugin/Processor.h"
#include "plugin/StoredState.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include <unistd.h>

namespace vykfuzz
{
namespace
{
using vykplugin::Processor;

[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "state fuzz: %s\n", what);
    std::fflush (stderr);
    std::abort();
}

void checkSound (Processor& p);

/** One processor per product for all inputs, put back to the same starting state before
    each, so an input behaves the same whatever ran before it: the de-esser, and the cabinet
    product prepared at 48 kHz holding an impulse response, so that a state's cabinet
    entries are read and a refused one must leave that impulse in place. */
struct Harness
{
    Processor processor;
    juce::MemoryBlock startingState;
    std::vector<float> startingValues;
    std::vector<float> startingImpulse;
    double startingRate = 0.0;
    juce::String startingName;
    juce::File presetFile;
    int messages = 0;
    juce::String lastMessage;

    explicit Harness (vyksuite::ProductId id) : processor (id)
    {
        // Every parameter away from its default, so a restore that loses one shows.
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (0.3f);

        if (vyksuite::storesCabinet (id))
        {
            processor.setPlayConfigDetails (2, 2, 48000.0, 512);
            processor.prepareToPlay (48000.0, 512);
            std::vector<float> impulse (300);
            for (std::size_t i = 0; i < impulse.size(); ++i)
                impulse[i] = std::exp (-0.02f * static_cast<float> (i)) * std::sin (0.7f * static_cast<float> (i));
            auto tree = processor.buildStateTree();
            tree.setProperty ("cabinetIR", vykplugin::encodeStoredImpulse (impulse), nullptr);
            tree.setProperty ("cabinetName", "starting impulse.wav", nullptr);
            tree.setProperty ("cabinetRate", 44100.0, nullptr);
            juce::MemoryBlock chunk;
            juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), chunk);
            processor.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
            if (processor.cabinetImpulse != impulse)
                fail ("the starting impulse did not load");
        }
        processor.getStateInformation (startingState);
        // Taken after a round trip, so that the comparison sees the values a restore gives.
        processor.setStateInformation (startingState.getData(), static_cast<int> (startingState.getSize()));
        checkSound (processor);
        startingValues = storedValues();
        startingImpulse = processor.cabinetImpulse;
        startingRate = processor.cabinetRate;
        startingName = processor.cabinetName;

        processor.userMessage = [this] (const juce::String& title, const juce::String& message)
        {
            ++messages;
            lastMessage = title + " / " + message;
        };

        const juce::File shm ("/dev/shm");
        const auto folder = shm.isDirectory() && shm.hasWriteAccess() ? shm : juce::File::getSpecialLocation (juce::File::tempDirectory);
        // A name of this process's own: fuzzers that run side by side must not share it.
        presetFile = folder.getChildFile ("vyk-state-fuzz-" + juce::String (static_cast<int> (::getpid())) + "-" + juce::String (id) + ".vykpreset");
    }

    /** The parameters' values as a state stores them (a stepped parameter can hold several
        normalised values for one stored value). */
    std::vector<float> storedValues()
    {
        std::vector<float> values;
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                values.push_back (processor.parameterState.getRawParameterValue (ranged->getParameterID())->load());
        return values;
    }

    /** Whether the processor still holds exactly the starting state. What a state stores is
        the parameters and the cabinet (checkSound holds it to that), so an input that left
        them alone left nothing to check again and nothing to put back; most inputs are
        refused, and skipping those restores is what keeps the fuzzer fast. */
    bool unchanged()
    {
        return storedValues() == startingValues && processor.cabinetImpulse == startingImpulse && processor.cabinetRate == startingRate
            && processor.cabinetName == startingName;
    }

    void reset()
    {
        if (! unchanged())
            processor.setStateInformation (startingState.getData(), static_cast<int> (startingState.getSize()));
        if (! unchanged())
            fail ("the starting state did not come back");
        messages = 0;
        lastMessage.clear();
    }
};

/** Never destroyed: the framework's shutdown may run before static destructors would. */
Harness& harness (vyksuite::ProductId id)
{
    static auto* deEsser = new Harness (8);
    static auto* cabinet = new Harness (53);
    return id == 53 ? *cabinet : *deEsser;
}

/** The cabinet product's impulse: 1 to 2048 taps a restore accepts, at a rate in the
    processor's range, stored as exactly those taps. */
void checkCabinet (Processor& p, const juce::ValueTree& tree)
{
    const auto& impulse = p.cabinetImpulse;
    if (impulse.empty() || impulse.size() > vykplugin::cabinet::maxTaps
        || ! vykplugin::cabinet::isStorable (impulse.data(), impulse.size()))
        fail ("the cabinet holds an impulse a restore would refuse");
    if (! (p.cabinetRate >= 8000.0 && p.cabinetRate <= 384000.0))
        fail ("the cabinet's rate left the processor's range");
    const auto stored = vykplugin::decodeStoredImpulse (tree["cabinetIR"].toString());
    if (! stored.has_value() || *stored != impulse)
        fail ("the stored impulse does not read back as the cabinet's");
}

/** What must hold after any input: every parameter finite and in range, and a stored form of
    exactly "product" and one PARAM per host parameter that reads back as a state of ours. */
void checkSound (Processor& p)
{
    const auto& parameters = p.getParameters();
    for (auto* parameter : parameters)
    {
        const auto value = parameter->getValue();
        if (! std::isfinite (value) || value < 0.0f || value > 1.0f)
            fail ("a parameter left its range");
    }

    const auto tree = p.buildStateTree();
    const bool cabinet = vyksuite::storesCabinet (p.productId);
    if (tree.getNumProperties() != (cabinet ? 4 : 1) || tree["product"].toString() != juce::String (p.productId))
        fail ("the state tree carries more than the product (and the cabinet)");
    if (cabinet)
        checkCabinet (p, tree);
    if (tree.getNumChildren() != parameters.size())
        fail ("the state tree has not one PARAM per parameter");

    std::set<juce::String> ids;
    for (const auto& child : tree)
    {
        const auto id = child["id"].toString();
        auto* parameter = p.parameterState.getParameter (id);
        if (! child.hasType ("PARAM") || child.getNumProperties() != 2 || parameter == nullptr || ! ids.insert (id).second)
            fail ("the state tree has a PARAM that is no parameter of this product");

        const auto stored = static_cast<double> (child["value"]);
        const auto& range = parameter->getNormalisableRange();
        if (! std::isfinite (stored) || stored < range.start || stored > range.end)
            fail ("the state tree stores a value outside the parameter's range");
    }

    juce::MemoryBlock chunk;
    p.getStateInformation (chunk);
    if (! vykplugin::readStoredState (chunk.getData(), chunk.getSize()).isValid())
        fail ("the processor's own state does not read back");
}
} // namespace

void fuzzStateChunk (const std::uint8_t* data, std::size_t size)
{
    for (const vyksuite::ProductId id : { 8, 53 })
    {
        auto& h = harness (id);
        h.reset();
        h.processor.setStateInformation (data, static_cast<int> (std::min<std::size_t> (size, INT32_MAX)));
        if (! h.unchanged())
            checkSound (h.processor);
        if (h.messages != 0)
            fail ("a host state showed a message");
    }
}

void fuzzPresetFile (const std::uint8_t* data, std::size_t size)
{
    for (const vyksuite::ProductId id : { 8, 53 })
    {
        auto& h = harness (id);
        h.reset();
        if (! h.presetFile.replaceWithData (data, size) && size > 0)
            fail ("cannot write the preset file to load");
        if (size == 0 && ! h.presetFile.create())
            fail ("cannot write the empty preset file to load");

        using PresetLoad = Processor::PresetLoad;
        const auto result = h.processor.loadPresetFile (h.presetFile);
        h.presetFile.deleteFile();
        if (! h.unchanged())
            checkSound (h.processor);

        const bool told = h.messages == 1 && h.lastMessage == "Wrong preset / Choose a preset for this Vyk product.";
        const bool shouldTell = result == PresetLoad::wrongPreset || result == PresetLoad::tooLarge;
        if (result == PresetLoad::unreadable)
            fail ("a written preset file was unreadable");
        if (shouldTell ? ! told : h.messages != 0)
            fail ("the message does not match how the load ended");
    }
}
} // namespace vykfuzz

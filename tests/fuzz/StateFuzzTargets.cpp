#include "StateFuzzTargets.h"

#include "plugin/Processor.h"
#include "plugin/StoredState.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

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

/** One processor for all inputs, put back to the same starting state before each, so an
    input behaves the same whatever ran before it. */
struct Harness
{
    Processor processor { 8 };
    juce::MemoryBlock startingState;
    juce::File presetFile;
    int messages = 0;
    juce::String lastMessage;

    Harness()
    {
        // Every parameter away from its default, so a restore that loses one shows.
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (0.3f);
        processor.getStateInformation (startingState);

        processor.userMessage = [this] (const juce::String& title, const juce::String& message)
        {
            ++messages;
            lastMessage = title + " / " + message;
        };

        const juce::File shm ("/dev/shm");
        const auto folder = shm.isDirectory() && shm.hasWriteAccess() ? shm : juce::File::getSpecialLocation (juce::File::tempDirectory);
        presetFile = folder.getNonexistentChildFile ("vyk-state-fuzz", ".vykpreset", false);
    }

    void reset()
    {
        processor.setStateInformation (startingState.getData(), static_cast<int> (startingState.getSize()));
        messages = 0;
        lastMessage.clear();
    }
};

/** Never destroyed: the framework's shutdown may run before static destructors would. */
Harness& harness()
{
    static auto* instance = new Harness();
    return *instance;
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
    if (tree.getNumProperties() != 1 || tree["product"].toString() != "8")
        fail ("the state tree carries more than the product");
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
    auto& h = harness();
    h.reset();
    h.processor.setStateInformation (data, static_cast<int> (std::min<std::size_t> (size, INT32_MAX)));
    checkSound (h.processor);
    if (h.messages != 0)
        fail ("a host state showed a message");
}

void fuzzPresetFile (const std::uint8_t* data, std::size_t size)
{
    auto& h = harness();
    h.reset();
    if (! h.presetFile.replaceWithData (data, size) && size > 0)
        fail ("cannot write the preset file to load");
    if (size == 0 && ! h.presetFile.create())
        fail ("cannot write the empty preset file to load");

    using PresetLoad = Processor::PresetLoad;
    const auto result = h.processor.loadPresetFile (h.presetFile);
    h.presetFile.deleteFile();
    checkSound (h.processor);

    const bool told = h.messages == 1 && h.lastMessage == "Wrong preset / Choose a preset for this Vyk product.";
    const bool shouldTell = result == PresetLoad::wrongPreset || result == PresetLoad::tooLarge;
    if (result == PresetLoad::unreadable)
        fail ("a written preset file was unreadable");
    if (shouldTell ? ! told : h.messages != 0)
        fail ("the message does not match how the load ended");
}
} // namespace vykfuzz

#include "Processor.h"

#include "StoredState.h"

#include <cmath>
#include <limits>
#include <map>

namespace vykplugin
{
namespace
{
const juce::Identifier paramType ("PARAM");
const juce::Identifier idProperty ("id");
const juce::Identifier valueProperty ("value");

float plainValue (const juce::RangedAudioParameter& parameter, float normalised)
{
    return parameter.convertFrom0to1 (normalised);
}

/** The tree handed to the parameter state on a restore: one "PARAM" per host parameter and
    nothing else, so whatever else a stored state carries never becomes part of this
    instance's state and is never written back. Each value is the number the framework reads
    from the stored text, held to the parameter's range; a value that is missing or not a
    finite number becomes the parameter's default. A parameter the stored state lacks keeps
    its current value and gets it written down: the framework would otherwise keep that
    parameter without a value, which the next restore reads as its default. */
juce::ValueTree restoredParameters (const juce::ValueTree& stored, const juce::AudioProcessor& processor)
{
    juce::ValueTree restored (stored.getType());
    std::map<juce::String, juce::RangedAudioParameter*> byId;

    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            byId[ranged->getParameterID()] = ranged;

    for (const auto& child : stored)
    {
        if (! child.hasType (paramType))
            continue;

        const auto id = child[idProperty].toString();
        const auto found = byId.find (id);
        if (found == byId.end())
            continue;

        // A repeated id counts once, with the last value given, as the framework reads it.
        auto param = restored.getChildWithProperty (idProperty, id);
        if (! param.isValid())
        {
            param = juce::ValueTree (paramType);
            param.setProperty (idProperty, id, nullptr);
            restored.appendChild (param, nullptr);
        }

        const auto& parameter = *found->second;
        const auto& range = parameter.getNormalisableRange();
        const auto value = child.hasProperty (valueProperty) ? readStoredNumber (child[valueProperty])
                                                             : std::numeric_limits<double>::quiet_NaN();
        const bool finite = std::isfinite (value) && std::abs (value) <= std::numeric_limits<float>::max();

        param.setProperty (valueProperty,
                           finite ? juce::jlimit (range.start, range.end, static_cast<float> (value))
                                  : plainValue (parameter, parameter.getDefaultValue()),
                           nullptr);
    }

    for (auto* p : processor.getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            ranged != nullptr && ! restored.getChildWithProperty (idProperty, ranged->getParameterID()).isValid())
        {
            juce::ValueTree param (paramType);
            param.setProperty (idProperty, ranged->getParameterID(), nullptr);
            param.setProperty (valueProperty, plainValue (*ranged, ranged->getValue()), nullptr);
            restored.appendChild (param, nullptr);
        }
    }

    return restored;
}
} // namespace

juce::ValueTree Processor::buildStateTree()
{
    auto state = parameterState.copyState();
    state.setProperty ("product", productId, nullptr);
    return state;
}

void Processor::getStateInformation (juce::MemoryBlock& destData)
{
    if (const auto xml = buildStateTree().createXml())
        copyXmlToBinary (*xml, destData);
}

void Processor::setStateInformation (const void* data, int sizeInBytes)
{
    // A host state that is not ours, or not for this product, is ignored without a word.
    if (sizeInBytes <= 0)
        return;

    const auto stored = readStoredState (data, static_cast<std::size_t> (sizeInBytes));
    if (! stored.isValid() || readStoredProduct (stored, productId) != productId)
        return;

    parameterState.replaceState (restoredParameters (stored, *this));
}
} // namespace vykplugin

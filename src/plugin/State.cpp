#include "Processor.h"

#include "StoredState.h"

#include <cmath>
#include <limits>
#include <map>
#include <optional>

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
/** The plain value the processor reads after the host sets a normalised value: the
    parameter keeps the plain value of it, and the parameter state reads the plain value of
    that parameter's normalised value again. */
float valueAfterSetting (const juce::RangedAudioParameter& parameter, float normalised)
{
    return parameter.convertFrom0to1 (parameter.convertTo0to1 (parameter.convertFrom0to1 (normalised)));
}

/** A normalised value that makes the processor read exactly value, searched outwards from
    the framework's own conversion; nothing when no such value is near. */
std::optional<float> normalisedValueOf (const juce::RangedAudioParameter& parameter, float value)
{
    float above = parameter.convertTo0to1 (value), below = above;
    for (int step = 0; step < 1024; ++step)
    {
        if (above <= 1.0f && valueAfterSetting (parameter, above) == value)
            return above;
        if (below >= 0.0f && valueAfterSetting (parameter, below) == value)
            return below;
        above = std::nextafter (above, 2.0f);
        below = std::nextafter (below, -1.0f);
    }
    return std::nullopt;
}

/** The framework restores a stored value v by setting the normalised value of v, and the
    processor then reads a value that can differ from v in the last bits (6514.00244 Hz came
    back as 6514.00439), so a restored setting did not sound exactly as it was saved. Every
    value the writer stores is one the processor read: find the normalised value that gives it
    back and set that, so the restored value is the stored one, bit for bit, and the next save
    writes the same text. */
void settleOnStoredValues (const juce::ValueTree& restored, juce::AudioProcessorValueTreeState& state)
{
    for (auto* p : state.processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (parameter == nullptr)
            continue;
        const auto stored = restored.getChildWithProperty (idProperty, parameter->getParameterID());
        const auto value = static_cast<float> (readStoredNumber (stored[valueProperty]));
        if (! stored.isValid() || state.getRawParameterValue (parameter->getParameterID())->load() == value)
            continue;

        if (const auto normalised = normalisedValueOf (*parameter, value))
            parameter->setValueNotifyingHost (*normalised);
    }
}
} // namespace

juce::ValueTree Processor::buildStateTree()
{
    auto state = parameterState.copyState();
    state.setProperty ("product", productId, nullptr);
    addCabinetTo (state);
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

    restoreCabinet (stored);

    // The parameter state adopts the tree itself and writes into it: keep the stored values.
    const auto restored = restoredParameters (stored, *this);
    const auto storedValues = restored.createCopy();
    parameterState.replaceState (restored);
    settleOnStoredValues (storedValues, parameterState);
}
} // namespace vykplugin

#include "ParameterText.h"
#include "Processor.h"

#include <cstring>

namespace vykplugin
{
namespace
{
/** Frequencies and times get a skewed range, so the lower part of the range, where the
    ear is most sensitive, gets more of the control's travel. */
float skewForUnit (const char* unit)
{
    if (unit != nullptr && (std::strcmp (unit, "Hz") == 0 || std::strcmp (unit, "ms") == 0))
        return 0.45f;
    return 1.0f;
}

/** The value's text as people read it, for the host and the window alike; typed text in
    the parameter's unit. Text that is no value gives the default, since a host's request
    has no way to fail. */
juce::AudioParameterFloatAttributes textConversions (const vyksuite::ParameterSpec& spec)
{
    return juce::AudioParameterFloatAttributes()
        .withStringFromValueFunction ([spec] (float value, int maximumLength)
                                      {
                                          const auto text = parameterText (spec, value);
                                          return maximumLength > 0 ? text.substring (0, maximumLength) : text;
                                      })
        .withValueFromStringFunction ([spec] (const juce::String& text)
                                      { return parseParameterText (spec, text).value_or (spec.defaultValue); });
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (ProductId id)
{
    const auto record = vyksuite::describeProduct (id);
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (int i = 0; i < record.parameterCount; ++i)
    {
        const auto& spec = record.parameters[i];
        juce::NormalisableRange<float> range (spec.minimum, spec.maximum, 0.001f, skewForUnit (spec.unit), false);
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { spec.id, 1 },
                                                                 spec.name,
                                                                 range,
                                                                 spec.defaultValue,
                                                                 textConversions (spec)));
    }

    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false));
    return layout;
}
} // namespace vykplugin

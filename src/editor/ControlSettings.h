#pragma once

#include "catalog/ParameterSpec.h"
#include "catalog/ProductId.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vykplugin
{
/** Whether parameter `index` of a product is shown as a vertical fader; all others are
    rotary knobs. */
bool isFader (vyksuite::ProductId product, int index) noexcept;

/** The text after a control's value: a blank and the unit, a lone blank for no unit. */
juce::String valueSuffix (const vyksuite::ParameterSpec& spec);

juce::String controlTooltip (const vyksuite::ParameterSpec& spec);

/** Style, value box, colours, suffix, name, tooltip and double-click default of the
    control of one parameter. The range comes later, from the host parameter it is bound to. */
void configureControl (juce::Slider& control, const vyksuite::ParameterSpec& spec, bool fader);

/** The parameter's name above its control, in the panel's ink. */
void configureCaption (juce::Label& caption, const vyksuite::ParameterSpec& spec, juce::Colour ink);
} // namespace vykplugin

#pragma once

#include "catalog/ParameterSpec.h"
#include "catalog/ProductId.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vykplugin
{
/** Whether parameter `index` of a product is shown as a vertical fader; all others are
    rotary knobs. */
bool isFader (vyksuite::ProductId product, int index) noexcept;

juce::String controlTooltip (const vyksuite::ParameterSpec& spec);

/** Style, value box, colours, name, tooltip and double-click default of the control of one
    parameter. The range and the value's text (unit included) come later, from the host
    parameter it is bound to. */
void configureControl (juce::Slider& control, const vyksuite::ParameterSpec& spec, bool fader);

/** Reads what is typed into the value box in the parameter's unit ("6.5k", "-24 dB");
    text that is no value leaves the control where it was. Call it after binding the
    control to its parameter, which installs a reader of its own. */
void readTypedValues (juce::Slider& control, const vyksuite::ParameterSpec& spec);

/** The parameter's name above its control, in the panel's ink. */
void configureCaption (juce::Label& caption, const vyksuite::ParameterSpec& spec, juce::Colour ink);
} // namespace vykplugin

/*
 * Sets up the slider and caption that the editor builds for each parameter. A fixed table of index
 * runs per product chooses between a vertical fader and a rotary knob. configureControl styles the
 * slider and its value box, and configureCaption styles the label above it. readTypedValues
 * replaces the slider's text reader, so it must run after the slider is bound to its host
 * parameter, because that binding installs a reader of its own.
 */
#include "ControlSettings.h"

#include "plugin/ParameterText.h"

#include <algorithm>

namespace vykplugin
{
namespace
{
// One product's run of fader parameters, with first and last both included; a product may have
// several runs.
struct FaderRange
{
    vyksuite::ProductId product;
    int first, last;
};

// The equalisers and mixers whose parameters read better as a row of faders.
constexpr FaderRange faderRanges[] = {
    { 6, 0, 1 },  { 9, 0, 0 },  { 9, 3, 3 },   { 10, 2, 4 },  { 15, 0, 5 },
    { 16, 0, 12 }, { 17, 0, 3 }, { 60, 5, 13 }, { 61, 7, 12 },
};

const juce::Colour valueBoxBackground { 0xff232b2b };
const juce::Colour valueBoxText { 0xfffffff0 };
const juce::Colour valueBoxOutline { 0xff78827a };
} // namespace

bool isFader (vyksuite::ProductId product, int index) noexcept
{
    // Linear scan of the table. Product 10 with index 3 falls in the run 2 to 4, so it is a fader.
    // Product 9 has two runs, so indices 0 and 3 are faders and index 1 is a knob.
    return std::any_of (std::begin (faderRanges), std::end (faderRanges), [product, index] (const FaderRange& r)
                        { return r.product == product && index >= r.first && index <= r.last; });
}

juce::String controlTooltip (const vyksuite::ParameterSpec& spec)
{
    return juce::String (spec.name) + ": Shift-drag for fine control; double-click resets; type in the value box.";
}

void configureControl (juce::Slider& control, const vyksuite::ParameterSpec& spec, bool fader)
{
    control.setSliderStyle (fader ? juce::Slider::LinearVertical : juce::Slider::RotaryHorizontalVerticalDrag);
    // The value box is not read-only, so the user can type a value into it.
    control.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 115, 25);
    control.setColour (juce::Slider::textBoxBackgroundColourId, valueBoxBackground);
    control.setColour (juce::Slider::textBoxTextColourId, valueBoxText);
    control.setColour (juce::Slider::textBoxOutlineColourId, valueBoxOutline);
    control.setName (spec.name);
    control.setTooltip (controlTooltip (spec));
    // The alt modifier lets an alt-click return the control to its default as well as a
    // double-click.
    control.setDoubleClickReturnValue (true, spec.defaultValue, juce::ModifierKeys::altModifier);
    control.setWantsKeyboardFocus (true);
}

void readTypedValues (juce::Slider& control, const vyksuite::ParameterSpec& spec)
{
    // The spec is copied into the closure. The control is held by reference, and the closure is
    // stored in that control, so it cannot outlive it.
    control.valueFromTextFunction = [&control, spec] (const juce::String& text)
    {
        const auto typed = parseParameterText (spec, text);
        return typed ? static_cast<double> (*typed) : control.getValue();
    };
}

void configureCaption (juce::Label& caption, const vyksuite::ParameterSpec& spec, juce::Colour ink)
{
    caption.setText (spec.name, juce::dontSendNotification);
    caption.setJustificationType (juce::Justification::centred);
    caption.setFont (juce::Font (13.0f, juce::Font::bold));
    caption.setColour (juce::Label::textColourId, ink);
}
} // namespace vykplugin

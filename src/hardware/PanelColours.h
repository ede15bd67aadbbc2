#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vykhardware
{
/** Light panels (perceived brightness above 0.6) take dark ink, dark panels ivory. */
inline bool isLightPanel (juce::Colour panel) noexcept
{
    return panel.getPerceivedBrightness() > 0.6f;
}

/** The text and line colour for a panel colour. */
inline juce::Colour inkFor (juce::Colour panel) noexcept
{
    return isLightPanel (panel) ? juce::Colour (0xff1c2524) : juce::Colour (0xfffffff0);
}

/** The fill of the section frames: a little lighter than a light panel, a little darker
    and cooler than a dark one. */
inline juce::Colour sectionFillFor (juce::Colour panel) noexcept
{
    return isLightPanel (panel) ? panel.interpolatedWith (juce::Colours::white, 0.22f)
                                : panel.interpolatedWith (juce::Colour (0xff111c20), 0.35f);
}
} // namespace vykhardware

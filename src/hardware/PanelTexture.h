#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vykhardware
{
/** The brushed-metal panel background: an RGB image of width x height in the panel
    colour, with brushing, speckles and scratches drawn from a `juce::Random` seeded with
    `seed`, so that one seed and colour always give the same image. */
juce::Image makePanelTexture (int width, int height, juce::Colour colour, int seed);
} // namespace vykhardware

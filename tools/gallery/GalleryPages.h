#pragma once

#include "catalog/ProductId.h"

#include <juce_graphics/juce_graphics.h>

namespace vykgallery
{
/** The meters panel of a product at its design size (1100 x its canvas height) over its
    panel texture, with silent meters, no reduction and a flat waveform. */
juce::Image renderMetersPage (vyksuite::ProductId product);

/** Knobs at several positions, a fader, a push button up and down and the switch on and
    off, on product 8's panel. */
juce::Image renderWidgetSheet();
} // namespace vykgallery

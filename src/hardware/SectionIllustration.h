#pragma once

#include "catalog/ProductId.h"

#include <juce_graphics/juce_graphics.h>

namespace vykhardware
{
/** The rack strip's line drawing of a product (a block diagram of its signal path, or a
    drawing of the device it evokes) with its title, in design units inside x 65 to 505,
    y 127 to about 230. Leaves its colour and font height set; callers save the state. */
void paintIllustration (juce::Graphics& g, vyksuite::ProductId product);
} // namespace vykhardware

#pragma once

#include "catalog/ProductDescriptor.h"
#include "catalog/ProductId.h"

#include <juce_graphics/juce_graphics.h>

namespace vykplugin
{
/** Painters of the window around the meters panel, in design units (1100 x canvasHeight). */

/** Wooden side cheeks for the products that evoke furniture, dark metal for the rest. */
bool hasWoodCheeks (vyksuite::ProductId product) noexcept;

void paintCheeks (juce::Graphics& g, vyksuite::ProductId product, int canvasHeight);

/** The faint outline inside the cheeks and the four corner screws. */
void paintFrameAndScrews (juce::Graphics& g, int canvasHeight);

/** "Vyk / NAME" at 32 bold and the description under it at 14. Leaves the bold font of
    height 14 and the ink in force, which the meters panel draws its texts with. */
void paintHeader (juce::Graphics& g, const vyksuite::ProductDescriptor& descriptor, juce::Colour ink);

/** The loaded impulse response's name, under the panel of the cabinet product. */
void paintCabinetName (juce::Graphics& g, const juce::String& name, int canvasHeight, juce::Colour ink);

/** "TAMSA COLLECTION / 08     •     INDIVIDUAL EDITION 0.4" for product 8. */
juce::String footerText (vyksuite::ProductId product);

void paintFooter (juce::Graphics& g, vyksuite::ProductId product, int canvasHeight, juce::Colour ink);
} // namespace vykplugin

#pragma once

#include "catalog/ProductDescriptor.h"
#include "catalog/ProductId.h"

#include <juce_graphics/juce_graphics.h>

namespace vykhardware
{
using vyksuite::ProductDescriptor;
using vyksuite::ProductId;

/** One titled frame of the panel; `title` is a static literal, "" for unused entries. */
struct PanelSection
{
    juce::Rectangle<int> bounds;
    const char* title = "";
};

/** Where a product's controls, their captions and the section frames sit on the design
    canvas (1100 units wide). */
struct PanelLayout
{
    static constexpr int maxControls = ProductDescriptor::maxParameters;
    static constexpr int maxSections = 16;

    /** Indexed by parameter index; (0, 0, 0, 0) for a parameter without a place. */
    juce::Rectangle<int> controlBounds[maxControls];
    juce::Rectangle<int> captionBounds[maxControls];

    PanelSection sections[maxSections];
    int sectionCount = 0;

    /** Lowest section edge, never less than 260. */
    int bottom = 260;
};

/** The layout of a product: its own section table, then one full-width section for every
    parameter the table leaves without a place. Reads only `parameterCount`. */
PanelLayout layoutPanel (ProductId product, const ProductDescriptor& descriptor);

/** Height of the design canvas for a layout: room for the footer below the sections, and
    for the on-screen keyboard of the instruments. */
int canvasHeight (ProductId product, const PanelLayout& layout) noexcept;
} // namespace vykhardware

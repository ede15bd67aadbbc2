#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vykplugin::geometry
{
/** Fixed places on the design canvas (1100 units wide). */
inline const juce::Rectangle<int> saveButton { 770, 35, 75, 28 };
inline const juce::Rectangle<int> loadButton { 855, 35, 75, 28 };
inline const juce::Rectangle<int> defaultButton { 940, 35, 95, 28 };
inline const juce::Rectangle<int> bypassSwitch { 905, 79, 130, 28 };
inline const juce::Rectangle<int> loadIrButton { 740, 79, 145, 28 };
inline const juce::Rectangle<int> spectrumView { 55, 120, 990, 240 };

/** The on-screen keyboard sits above the footer of a canvas of height h. */
juce::Rectangle<int> keyboard (int canvasHeight) noexcept;

/** A design rectangle in window pixels: each of the four numbers is scaled and truncated
    towards zero by itself, so neighbours may gain or lose a pixel between them. */
juce::Rectangle<int> toWindow (juce::Rectangle<int> design, float sx, float sy) noexcept;

struct ResizeLimits
{
    int minimumWidth, minimumHeight, maximumWidth, maximumHeight;
};

/** From 90 % to 150 % of the canvas height, and from 990 to 1650 pixels wide. */
ResizeLimits resizeLimits (int canvasHeight) noexcept;
} // namespace vykplugin::geometry

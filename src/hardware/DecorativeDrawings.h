#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vykhardware::detail
{
/** Colours of the illustrations. */
inline constexpr juce::uint32 lineColour = 0xffb2c1b8;
inline constexpr juce::uint32 reelColour = 0xff9fada7;

/** Device drawings of the rack strip. Each starts and ends in the line colour unless it
    says otherwise. */
void drawTapeReels (juce::Graphics& g, float reelRadius);
void drawCassette (juce::Graphics& g);
/** A room in perspective; `inset` is how far the back wall sits inside the front. */
void drawRoom (juce::Graphics& g, float inset);
void drawHallColumns (juce::Graphics& g);
void drawShimmerStrokes (juce::Graphics& g);
void drawPlate (juce::Graphics& g);
void drawSprings (juce::Graphics& g);
void drawHornAndRotor (juce::Graphics& g);
void drawCabinet (juce::Graphics& g, int speakers);
void drawDrumPads (juce::Graphics& g);
} // namespace vykhardware::detail

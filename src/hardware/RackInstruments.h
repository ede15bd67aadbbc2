#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vykhardware::detail
{
/** Draws a text centred in its box at the given height, in the current colour and
    typeface, on at most two lines. */
void drawCentredText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box, float height);

/** A reduction that is not finite or not above 0 shows as no reduction. */
float shownReduction (float reductionDb) noexcept;

/** The instruments of the rack strip. */
void drawReductionMeter (juce::Graphics& g, float reductionDb);
void drawWaveformScope (juce::Graphics& g, const float* waveform);
void drawLevelMeter (juce::Graphics& g, const juce::String& label, float levelDb, int textTop, int barTop);
} // namespace vykhardware::detail

#pragma once

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

namespace vyktest
{
/** The bold panel font, loaded from one fixed font file so that rendered text does not
    depend on the fonts a machine happens to have. */
juce::Font panelFont (float height);

/** An RGB image cleared to one colour. */
juce::Image blankImage (int width, int height, juce::Colour background);

/** Passes when the pixel at (x, y) differs from `expected` by at most `tolerance` in
    every channel. */
testing::AssertionResult colourAt (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 0);

/** Passes when the pixel at (x, y) is not `unexpected`. */
testing::AssertionResult notColourAt (const juce::Image& image, int x, int y, juce::Colour unexpected);

/** Passes when `area` of the image looks exactly like `text` drawn centred in `box` (at
    most two lines, panel font at `height`, colour `ink`) over the colour that the image
    has at the top-left pixel of `area`. `area` defaults to `box`. */
testing::AssertionResult showsText (const juce::Image& image, juce::Rectangle<int> box, juce::Colour ink,
                                    float height, const juce::String& text, juce::Rectangle<int> area = {});

/** Passes when both images have identical pixels inside `area`. */
testing::AssertionResult samePixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area);

/** Compares against the PNG of that name in the reference folder, allowing a channel
    difference of 2 and 0.1 % of differing pixels. On failure writes NAME-actual.png and
    NAME-diff.png into the build tree. With VYK_UPDATE_REFERENCES=1 in the environment it
    rewrites the reference instead. */
void expectMatchesReference (const juce::Image& actual, const juce::String& name);
} // namespace vyktest

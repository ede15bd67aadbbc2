#include "hardware/PanelTexture.h"

#include "RenderFixtures.h"

#include <gtest/gtest.h>

using vykhardware::makePanelTexture;

namespace
{
const juce::Colour deEsserPanel (0xffe7ddc8);

int brightness (juce::Colour c)
{
    return c.getRed() + c.getGreen() + c.getBlue();
}

double meanRowBrightness (const juce::Image& image, int y, int from, int to)
{
    double sum = 0.0;
    for (int x = from; x < to; ++x)
        sum += brightness (image.getPixelAt (x, y));
    return sum / (to - from);
}

/** Of all the steps between neighbouring pixels of a one-row texture, the share that
    belong to a one-pixel bump (a step immediately undone by the next one). Single-pixel
    speckles make most steps bumps, streaks of 1 to 9 pixels very few. */
double shareOfSinglePixelBumps (juce::Colour colour)
{
    const int width = 100000;
    const auto image = makePanelTexture (width, 1, colour, 4711);
    int steps = 0, bumps = 0;
    for (int x = 1; x + 1 < width; ++x)
    {
        const int step = brightness (image.getPixelAt (x, 0)) - brightness (image.getPixelAt (x - 1, 0));
        const int next = brightness (image.getPixelAt (x + 1, 0)) - brightness (image.getPixelAt (x, 0));
        if (step == 0)
            continue;
        ++steps;
        bumps += (next == -step) ? 2 : 0;
    }
    return (double) bumps / steps;
}
} // namespace

TEST (PanelTexture, OneSeedAlwaysGivesOneImage)
{
    const auto a = makePanelTexture (300, 120, deEsserPanel, 9992);
    const auto b = makePanelTexture (300, 120, deEsserPanel, 9992);
    const auto other = makePanelTexture (300, 120, deEsserPanel, 9993);

    EXPECT_EQ (a.getFormat(), juce::Image::RGB);
    EXPECT_EQ (a.getBounds(), juce::Rectangle<int> (0, 0, 300, 120));
    EXPECT_TRUE (vyktest::samePixels (a, b, a.getBounds()));
    EXPECT_FALSE (vyktest::samePixels (a, other, a.getBounds()));
}

TEST (PanelTexture, LitAlongTheTopAndShadedAlongTheBottom)
{
    const auto image = makePanelTexture (400, 100, juce::Colour (0xff414748), 26229);

    // Row 2 carries the light and rows 96 and 97 the shadow, each from x 31 to width - 31.
    EXPECT_GT (meanRowBrightness (image, 2, 40, 360), meanRowBrightness (image, 5, 40, 360) + 30);
    EXPECT_LT (meanRowBrightness (image, 96, 40, 360), meanRowBrightness (image, 92, 40, 360) - 30);
    EXPECT_LT (meanRowBrightness (image, 2, 0, 25), meanRowBrightness (image, 5, 0, 25) + 10);
    EXPECT_GT (meanRowBrightness (image, 96, 375, 400), meanRowBrightness (image, 92, 375, 400) - 10);

    // The base runs from light at the top left to dark at the bottom right.
    EXPECT_GT (meanRowBrightness (image, 10, 0, 40), meanRowBrightness (image, 80, 360, 400) + 30);
}

TEST (PanelTexture, BrightPanelsStreakAndDarkPanelsSpeckle)
{
    // 0xff7b7b7b has a perceived brightness of 0.482, 0xff7a7a7a of 0.478, and 0xffa86c2a
    // exactly 0.48, which still counts as dark.
    EXPECT_LT (shareOfSinglePixelBumps (juce::Colour (0xff7b7b7b)), 0.3);
    EXPECT_LT (shareOfSinglePixelBumps (deEsserPanel), 0.3);
    ASSERT_EQ (juce::Colour (0xffa86c2a).getPerceivedBrightness(), 0.48f);
    EXPECT_GT (shareOfSinglePixelBumps (juce::Colour (0xffa86c2a)), 0.6);
    EXPECT_GT (shareOfSinglePixelBumps (juce::Colour (0xff7a7a7a)), 0.6);
}

TEST (PanelTexture, DegenerateSizesRenderWithoutError)
{
    for (auto size : { juce::Point<int> (1, 1), juce::Point<int> (2, 2), juce::Point<int> (4, 1), juce::Point<int> (5, 1) })
    {
        const auto image = makePanelTexture (size.x, size.y, deEsserPanel, 8);
        EXPECT_EQ (image.getWidth(), size.x);
        EXPECT_EQ (image.getHeight(), size.y);
    }
}

#include "PanelTexture.h"

namespace vykhardware
{
namespace
{
/** Above this brightness the finish is coarser: stronger brushing and streaks instead of
    single-pixel speckles. */
constexpr float brightPanelThreshold = 0.48f;

void fillBase (juce::Graphics& g, int width, int height, juce::Colour colour)
{
    juce::ColourGradient base (colour.brighter (0.24f), 0.0f, 0.0f,
                               colour.darker (0.26f), (float) width, (float) height, false);
    base.addColour (0.4, colour.brighter (0.07f));
    base.addColour (0.65, colour);
    g.setGradientFill (base);
    g.fillAll();
}
} // namespace

juce::Image makePanelTexture (int width, int height, juce::Colour colour, int seed)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);

    fillBase (g, width, height, colour);

    // The draws below keep a fixed order (per row one float; per speckle two ints, a float
    // and on bright panels one more int; per scratch two ints and a float): changing it
    // would change every product's texture.
    juce::Random rng (seed);
    const bool bright = colour.getPerceivedBrightness() > brightPanelThreshold;
    const float brushing = bright ? 0.035f : 0.018f;

    for (int y = 0; y < height; ++y)
    {
        const auto tone = (y % 2 != 0) ? juce::Colours::white : juce::Colours::black;
        g.setColour (tone.withAlpha (rng.nextFloat() * brushing));
        g.drawHorizontalLine (y, 0.0f, (float) width);
    }

    const int area = width * height;
    if (area > 4)
    {
        const int speckles = area / 5;
        for (int i = 0; i < speckles; ++i)
        {
            const int px = rng.nextInt (width);
            const int py = rng.nextInt (height);
            const auto tone = (i % 2 != 0) ? juce::Colours::white : juce::Colours::black;
            g.setColour (tone.withAlpha (rng.nextFloat() * 0.035f));
            const int length = bright ? rng.nextInt (9) + 1 : 1;
            g.fillRect (px, py, length, 1);
        }
    }

    g.setColour (juce::Colours::white.withAlpha (0.045f));
    for (int i = 0; i < 65; ++i)
    {
        const float px = (float) rng.nextInt (width);
        const float py = (float) rng.nextInt (height);
        g.drawLine (px, py, px + 4.0f + 24.0f * rng.nextFloat(), py + 0.3f, 0.45f);
    }

    g.setColour (juce::Colours::white.withAlpha (0.32f));
    g.drawLine (31.0f, 2.0f, (float) width - 31.0f, 2.0f, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.drawLine (31.0f, (float) height - 3.0f, (float) width - 31.0f, (float) height - 3.0f, 2.0f);

    return image;
}
} // namespace vykhardware

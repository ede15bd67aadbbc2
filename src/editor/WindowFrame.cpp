/*
 * Paints the fixed parts of the window frame on the 1100-unit design canvas: the side cheeks
 * (plain, or wood with drawn grain), the inset frame with four screws, the header, the cabinet
 * name and the footer. Each function takes the canvas height and draws in design units, so the
 * editor's scale transform fits them to the window.
 */
#include "WindowFrame.h"

#include <cmath>

namespace vykplugin
{
namespace
{
using juce::Colour;
namespace Colours = juce::Colours;

constexpr float cheekWidth = 30.0f;
// The right cheek spans 1070 to 1100, ending exactly at the design width.
constexpr float rightCheek = 1070.0f;

void paintWoodGrain (juce::Graphics& g, float x, float h)
{
    juce::ColourGradient wood (Colour (0xff24170f), x, 0.0f, Colour (0xff795132), x + cheekWidth, 0.0f, false);
    wood.addColour (0.35, Colour (0xff67432b));
    g.setGradientFill (wood);
    g.fillRect (x, 0.0f, cheekWidth, h);

    // Thirty-five grain lines, each shifted 0.85 units right of the previous one, so they cover
    // about 29 of the cheek's 30 units. Two sine terms add a wobble of at most 0.9 units.
    for (int i = 0; i < 35; ++i)
    {
        const auto fi = static_cast<float> (i);
        juce::Path grain;
        // One point every 4 units down to the canvas height, with the first point starting the
        // path.
        for (int y = 0; static_cast<float> (y) <= h; y += 4)
        {
            const auto fy = static_cast<float> (y);
            const float gx = x + 0.85f * fi + 0.7f * std::sin (0.018f * fy + 0.6f * fi) + 0.2f * std::sin (0.06f * fy + fi);
            if (y == 0)
                grain.startNewSubPath (gx, fy);
            else
                grain.lineTo (gx, fy);
        }
        // Every third line is a faint light streak; the rest darken.
        g.setColour (i % 3 == 0 ? Colours::white.withAlpha (0.07f) : Colours::black.withAlpha (0.15f));
        g.strokePath (grain, juce::PathStrokeType (0.65f));
    }

    g.setColour (Colours::white.withAlpha (0.15f));
    // A light edge near the outer side and a dark edge near the inner side give the cheek some
    // depth.
    g.drawLine (x + 2.0f, 0.0f, x + 2.0f, h);
    g.setColour (Colours::black.withAlpha (0.6f));
    g.drawLine (x + 29.0f, 0.0f, x + 29.0f, h);
}

void paintScrew (juce::Graphics& g, float x, float y)
{
    g.setColour (Colours::black.withAlpha (0.5f));
    // The shadow circle sits 1 unit lower than the head and is 2 units wider, so it shows as a rim
    // below it.
    g.fillEllipse (x - 8.0f, y - 7.0f, 16.0f, 16.0f);

    juce::ColourGradient head (Colour (0xffd4d4cc), x - 5.0f, y - 6.0f, Colour (0xff373b3a), x + 5.0f, y + 6.0f, false);
    head.addColour (0.45, Colour (0xff92958d));
    head.addColour (0.6, Colour (0xff555956));
    g.setGradientFill (head);
    g.fillEllipse (x - 6.0f, y - 6.0f, 12.0f, 12.0f);

    g.setColour (Colours::white.withAlpha (0.35f));
    g.drawEllipse (x - 5.5f, y - 5.5f, 11.0f, 11.0f, 0.6f);

    g.setColour (Colour (0xff171c1c));
    g.drawLine (x - 3.0f, y + 2.0f, x + 3.0f, y - 2.0f, 2.0f);
    g.setColour (Colour (0xffb9b9ad));
    g.drawLine (x - 2.5f, y + 3.0f, x + 3.5f, y - 1.0f, 0.6f);
}
} // namespace

bool hasWoodCheeks (vyksuite::ProductId product) noexcept
{
    // Wood applies to product 44 and to every product from 55 up.
    return product == 44 || product >= 55;
}

void paintCheeks (juce::Graphics& g, vyksuite::ProductId product, int canvasHeight)
{
    const auto h = static_cast<float> (canvasHeight);
    const bool wood = hasWoodCheeks (product);

    g.setColour (wood ? Colour (0xff59351f) : Colour (0xff252c2c));
    g.fillRect (0.0f, 0.0f, cheekWidth, h);
    g.fillRect (rightCheek, 0.0f, cheekWidth, h);

    // The grain is drawn over the flat fill above, so both cheeks keep a base colour under the
    // strokes.
    if (wood)
        for (const float x : { 0.0f, rightCheek })
            paintWoodGrain (g, x, h);
}

void paintFrameAndScrews (juce::Graphics& g, int canvasHeight)
{
    const auto h = static_cast<float> (canvasHeight);
    g.setColour (Colours::ivory.withAlpha (0.12f));
    // The frame starts 5 units inside each cheek's inner edge and 10 units from the top and
    // bottom.
    g.drawRect (35.0f, 10.0f, 1030.0f, h - 20.0f, 2.0f);

    // The screws sit centred in the cheeks, at x 15 and 1085, 20 units from the top and bottom.
    for (const auto& centre : { juce::Point<float> (15.0f, 20.0f), { 15.0f, h - 20.0f }, { 1085.0f, 20.0f }, { 1085.0f, h - 20.0f } })
        paintScrew (g, centre.x, centre.y);
}

void paintHeader (juce::Graphics& g, const vyksuite::ProductDescriptor& descriptor, juce::Colour ink)
{
    g.setColour (ink);
    g.setFont (juce::Font (32.0f, juce::Font::bold));
    g.drawText ("Vyk / " + juce::String (descriptor.name).toUpperCase(), 55, 30, 700, 48, juce::Justification::centredLeft, true);

    g.setFont (14.0f);
    g.drawText (descriptor.description, 57, 83, 690, 24, juce::Justification::centredLeft, true);
}

void paintCabinetName (juce::Graphics& g, const juce::String& name, int canvasHeight, juce::Colour ink)
{
    g.setColour (ink);
    g.setFont (12.0f);
    // Drawn 47 units above the bottom. With a height of 600 it fills 553 to 571, just above the
    // footer at 575 to 593.
    g.drawText (name, 55, canvasHeight - 47, 990, 18, juce::Justification::centredLeft, true);
}

juce::String footerText (vyksuite::ProductId product)
{
    // The product number is padded to two digits, so product 6 shows as 06.
    return "TAMSA COLLECTION / " + juce::String (product).paddedLeft ('0', 2)
           + juce::String (juce::CharPointer_UTF8 ("     \xe2\x80\xa2     INDIVIDUAL EDITION 0.4"));
}

void paintFooter (juce::Graphics& g, vyksuite::ProductId product, int canvasHeight, juce::Colour ink)
{
    g.setColour (ink.withAlpha (0.7f));
    g.setFont (11.0f);
    g.drawText (footerText (product), 50, canvasHeight - 25, 1000, 18, juce::Justification::centred, true);
}
} // namespace vykplugin

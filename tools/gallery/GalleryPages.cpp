/*
 * Renders still images of the panel hardware for a gallery, each starting from panelImage and
 * painted through a single Graphics context. renderMetersPage hands the meter panel fixed inputs,
 * so the picture never depends on audio. renderWidgetSheet calls one Look's drawing methods
 * directly with widgets that are never shown, and labels each one with caption in the ink that
 * inkFor picks for the panel colour.
 */
#include "GalleryPages.h"

#include "catalog/Catalog.h"
#include "hardware/Look.h"
#include "hardware/MeterPanel.h"
#include "hardware/PanelColours.h"
#include "hardware/PanelLayout.h"
#include "hardware/PanelTexture.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vykgallery
{
namespace
{
constexpr int designWidth = 1100;
// Level given to both meters so that they read as silent.
constexpr float silentDb = -90.0f;

/** The window's panel font: bold default sans-serif, as its header leaves it. */
juce::Font panelFont (float height)
{
    return { height, juce::Font::bold };
}

// The image is created cleared and then fully covered by a texture of the same size, tinted with
// the product's panel colour.
juce::Image panelImage (vyksuite::ProductId product, int width, int height)
{
    const auto descriptor = vyksuite::describeProduct (product);
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.drawImageAt (vykhardware::makePanelTexture (width, height, juce::Colour (descriptor.panelColour), product * 1249), 0, 0);
    return image;
}

void caption (juce::Graphics& g, juce::Colour ink, const juce::String& text, juce::Rectangle<int> box)
{
    g.setColour (ink);
    g.setFont (panelFont (13.0f));
    g.drawFittedText (text, box, juce::Justification::centred, 1);
}
} // namespace

juce::Image renderMetersPage (vyksuite::ProductId product)
{
    const auto descriptor = vyksuite::describeProduct (product);
    // The height comes from laying out the product's panel, so the page matches that product's
    // canvas.
    const int height = vykhardware::canvasHeight (product, vykhardware::layoutPanel (product, descriptor));
    auto image = panelImage (product, designWidth, height);

    juce::Graphics g (image);
    g.setFont (panelFont (14.0f));
    const float flat[vykhardware::waveformPoints] = {};
    vykhardware::paintMeterPanel (g, product, descriptor, height, silentDb, silentDb, 0.0f, flat);
    return image;
}

juce::Image renderWidgetSheet()
{
    constexpr vyksuite::ProductId product = 8;
    const auto ink = vykhardware::inkFor (juce::Colour (vyksuite::describeProduct (product).panelColour));
    auto image = panelImage (product, 760, 330);
    juce::Graphics g (image);

    // The look outlives the widgets, which only lend their state to its drawing methods.
    vykhardware::Look look;
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    const auto angles = knob.getRotaryParameters();

    const float positions[] = { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f };
    for (int i = 0; i < 5; ++i)
    {
        // Five cells 140 pixels apart: the last one, at i = 4, starts at x 580 and ends at 708,
        // inside the 760-wide sheet.
        const juce::Rectangle<int> area (20 + 140 * i, 20, 128, 83);
        look.drawRotarySlider (g, area.getX(), area.getY(), area.getWidth(), area.getHeight(), positions[i],
                               angles.startAngleRadians, angles.endAngleRadians, knob);
        // Labels each knob with its position as a percentage, so 0.25 gives "25 %".
        caption (g, ink, juce::String (juce::roundToInt (positions[i] * 100.0f)) + " %", { area.getX(), 108, 128, 18 });
    }

    juce::Slider fader (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    // For a vertical slider the positions are pixel rows, running from 300 (the minimum, at the
    // bottom of the 150 to 300 area) up to 150. A position of 190 therefore shows the fader about
    // 73 % up, since (300 − 190) / 150 ≈ 0.73.
    look.drawLinearSlider (g, 40, 150, 60, 150, 190.0f, 300.0f, 150.0f, juce::Slider::LinearVertical, fader);
    caption (g, ink, "FADER", { 20, 306, 100, 18 });

    juce::TextButton button ("SAVE");
    button.setLookAndFeel (&look);
    button.setSize (96, 30);
    for (int down = 0; down < 2; ++down)
    {
        // Restores the origin after each pass, so the second button sits at x 300 rather than at
        // an offset added to the first.
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin ({ 170 + 130 * down, 190 });
        look.drawButtonBackground (g, button, {}, false, down == 1);
        look.drawButtonText (g, button, false, down == 1);
        caption (g, ink, down == 1 ? "DOWN" : "UP", { 0, 40, 96, 18 });
    }

    juce::ToggleButton toggle ("BYPASS");
    toggle.setLookAndFeel (&look);
    toggle.setColour (juce::ToggleButton::textColourId, ink);
    toggle.setSize (110, 28);
    for (int on = 0; on < 2; ++on)
    {
        juce::Graphics::ScopedSaveState state (g);
        toggle.setToggleState (on == 1, juce::dontSendNotification);
        g.setOrigin ({ 450 + 150 * on, 190 });
        look.drawToggleButton (g, toggle, false, false);
        caption (g, ink, on == 1 ? "ON" : "OFF", { 0, 40, 110, 18 });
    }

    // Detaches the look from both widgets, so neither still names it as its own when the locals
    // are destroyed.
    button.setLookAndFeel (nullptr);
    toggle.setLookAndFeel (nullptr);
    return image;
}
} // namespace vykgallery

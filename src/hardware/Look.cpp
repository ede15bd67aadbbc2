/*
 * Draws the panel's controls in place of the toolkit's defaults: rotary knobs, vertical faders,
 * push-button backgrounds and lever toggle switches. The constructor only sets default colours for
 * text boxes, text buttons and combo boxes. A knob is painted back to front by file-local helpers,
 * all sized from one radius taken from the bounds: shadow, scale ticks, body, knurl, rim, machined
 * face, then pointer. Angles are in radians clockwise from twelve o'clock, matching JUCE's rotary
 * start and end angles, and polar turns them into points.
 */
#include "Look.h"

#include <algorithm>
#include <cmath>

namespace vykhardware
{
namespace
{
using juce::Colour;
namespace Colours = juce::Colours;

/** A point at angle phi (radians, clockwise from twelve o'clock) and distance d. */
juce::Point<float> polar (float cx, float cy, float phi, float d) noexcept
{
    // Because y grows downward, phi 0 gives (cx, cy − d), straight up, and phi π/2 gives (cx + d,
    // cy).
    return { cx + d * std::sin (phi), cy - d * std::cos (phi) };
}

juce::ColourGradient diagonal (juce::Rectangle<float> box, Colour from, Colour to)
{
    // A linear gradient, not a radial one, running from the box's top-left corner to its
    // bottom-right corner.
    return { from, box.getX(), box.getY(), to, box.getRight(), box.getBottom(), false };
}

void drawKnobShadow (juce::Graphics& g, float cx, float cy, float r)
{
    // Draws five discs, from the largest (k = 5) to the smallest, all centred 2 right and 4 below
    // the knob. Alpha rises from 0.037 to 0.073, so the overlaps darken toward the middle. The
    // clamp keeps sizes non-negative when r is negative.
    for (int k = 5; k >= 1; --k)
    {
        const float s = std::max (0.0f, 2.0f * r + 2.0f * (float) k);
        g.setColour (Colours::black.withAlpha (0.028f + 0.009f * (float) (6 - k)));
        g.fillEllipse (cx - r - (float) k + 2.0f, cy - r - (float) k + 4.0f, s, s);
    }
}

void drawKnobScale (juce::Graphics& g, float cx, float cy, float r, float startAngle, float endAngle)
{
    g.setColour (Colour (0xff817e70));
    // Eleven ticks: k = 0 lies on the start angle and k = 10 on the end angle. Each runs from 5 to
    // 8 pixels outside the body.
    for (int k = 0; k <= 10; ++k)
    {
        const float phi = startAngle + (float) k * (endAngle - startAngle) / 10.0f;
        g.drawLine ({ polar (cx, cy, phi, r + 5.0f), polar (cx, cy, phi, r + 8.0f) }, 1.0f);
    }
}

/** The knurl stays put while the knob turns; it catches the light from the upper left. */
void drawKnurl (juce::Graphics& g, float cx, float cy, float r)
{
    for (int k = 0; k < 64; ++k)
    {
        const float phi = (float) k * juce::MathConstants<float>::twoPi / 64.0f;
        // cos φ − sin φ is 1 at the top and at the left, and √2 at the upper left, where alpha
        // peaks near 0.40. It is zero or below from right round to bottom, where alpha stays at
        // 0.12.
        const float light = std::max (0.0f, std::cos (phi) - std::sin (phi));
        g.setColour (Colours::white.withAlpha (0.12f + 0.2f * light));
        g.drawLine ({ polar (cx, cy, phi, r - 1.0f), polar (cx, cy, phi, r - 6.0f) }, 0.8f);
    }
}

void drawKnobFace (juce::Graphics& g, float cx, float cy, float r)
{
    // The face is inset by 0.39 r on each side, so its diameter is 1.22 r. For example, r = 40
    // gives an inset of 15.6 and a diameter of 48.8.
    const float f = 0.39f * r;
    const float t = std::max (0.0f, 2.0f * r - 2.0f * f);
    const juce::Rectangle<float> face (cx - r + f, cy - r + f, t, t);

    auto fill = diagonal (face, Colour (0xffd8d5c7), Colour (0xff5c6058));
    fill.addColour (0.34, Colour (0xffa3a69a));
    fill.addColour (0.51, Colour (0xffc9c9ba));
    fill.addColour (0.7, Colour (0xff858a7f));
    g.setGradientFill (fill);
    g.fillEllipse (face);

    // Turned rings: alternating faint light and dark circles give the machined finish.
    for (int k = 1; k <= 13; ++k)
    {
        // Insets run from 0.65 to 8.45 pixels. On small faces the inner rings clamp to zero size.
        const float i = 0.65f * (float) k;
        const float u = std::max (0.0f, t - 2.0f * i);
        g.setColour ((k % 2 == 1 ? Colours::white : Colours::black).withAlpha (0.045f));
        g.drawEllipse (face.getX() + i, face.getY() + i, u, u, 0.4f);
    }

    g.setColour (Colours::black.withAlpha (0.5f));
    g.drawEllipse (face, 0.8f);
}
} // namespace

Look::Look()
{
    setColour (juce::Slider::textBoxTextColourId, Colour (0xffeee7d3));
    setColour (juce::Slider::textBoxBackgroundColourId, Colour (0xff242825));
    setColour (juce::Slider::textBoxOutlineColourId, Colour (0xff71716a));
    setColour (juce::TextButton::textColourOffId, Colour (0xffeee7d3));
    setColour (juce::ComboBox::backgroundColourId, Colour (0xff282c29));
    setColour (juce::ComboBox::outlineColourId, Colour (0xff73736c));
}

void Look::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                             float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
{
    // Subtracting 12 leaves room for the ticks, which reach r + 8, and for the shadow. For
    // example, a 80 × 100 area gives r = 28.
    const float r = (float) std::min (width, height) / 2.0f - 12.0f;
    const float cx = (float) x + (float) width / 2.0f;
    const float cy = (float) y + (float) height / 2.0f;
    // A knob area of 24 pixels or less leaves no body, but the shadow, scale and pointer
    // still mark the control.
    const float side = std::max (0.0f, 2.0f * r);
    const juce::Rectangle<float> knob (cx - r, cy - r, side, side);

    drawKnobShadow (g, cx, cy, r);
    drawKnobScale (g, cx, cy, r, rotaryStartAngle, rotaryEndAngle);

    // The dark body lies under the knurl. The rim and face drawn later cover all but its outer
    // 5-pixel band.
    g.setGradientFill (diagonal (knob, Colour (0xff676962), Colour (0xff070a09)));
    g.fillEllipse (knob);

    drawKnurl (g, cx, cy, r);

    // The rim is inset by 5 pixels. The clamp stops a negative size when r is below 5.
    const float q = std::max (0.0f, 2.0f * r - 10.0f);
    const juce::Rectangle<float> rim (cx - r + 5.0f, cy - r + 5.0f, q, q);
    auto rimFill = diagonal (rim, Colour (0xff41423d), Colour (0xff101411));
    rimFill.addColour (0.4, Colour (0xff292c26));
    g.setGradientFill (rimFill);
    g.fillEllipse (rim);
    g.setColour (Colours::black.withAlpha (0.5f));
    g.drawEllipse (rim, 1.0f);

    drawKnobFace (g, cx, cy, r);

    // sliderPos runs from 0 to 1 along the rotary range, so 0.5 points midway between the start
    // and end angles.
    const float phi = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const juce::Line<float> pointer (polar (cx, cy, phi, 0.48f * r), polar (cx, cy, phi, 0.85f * r));
    // The shadow is drawn first, offset one pixel down and right and one pixel wider than the
    // pointer, so it shows along one edge.
    const juce::Point<float> shadowOffset (1.0f, 1.0f);
    g.setColour (Colours::black.withAlpha (0.6f));
    g.drawLine ({ pointer.getStart() + shadowOffset, pointer.getEnd() + shadowOffset }, 3.0f);
    g.setColour (Colour (0xffeee5cb));
    g.drawLine (pointer, 2.0f);
}

void Look::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                             float, float, juce::Slider::SliderStyle, juce::Slider&)
{
    // Every linear slider of the panel is a vertical fader, whatever its style says.
    const float cx = (float) x + (float) width / 2.0f;
    const float top = (float) y;
    // For linear sliders JUCE passes sliderPos as a pixel coordinate, so the cap is centred
    // directly on it as a y value.
    const float p = sliderPos;

    g.setColour (Colour (0xff151a16));
    g.fillRoundedRectangle (cx - 4.0f, top, 8.0f, (float) height, 3.0f);
    g.setColour (Colours::white.withAlpha (0.2f));
    g.drawLine (cx + 5.0f, top, cx + 5.0f, top + (float) height);

    g.setColour (Colours::black.withAlpha (0.35f));
    // The cap's shadow spans cx − 18 to cx + 20 and p − 8 to p + 14, so it shows 3 pixels to the
    // right of the cap and 5 below it.
    g.fillRoundedRectangle (cx - 18.0f, p - 8.0f, 38.0f, 22.0f, 3.0f);
    g.setGradientFill ({ Colour (0xffd1d0c1), cx, p - 9.0f, Colour (0xff656c60), cx, p + 9.0f, false });
    g.fillRoundedRectangle (cx - 17.0f, p - 9.0f, 34.0f, 18.0f, 2.0f);
    g.setColour (Colour (0xff272e25));
    // The groove across the cap marks the exact value position p.
    g.drawLine (cx - 14.0f, p, cx + 14.0f, p, 2.0f);
}

void Look::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                 bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The dark well is inset 2 pixels from the bounds. The face is inset a further 2 pixels, so
    // the well shows as a border.
    const auto body = button.getLocalBounds().toFloat().reduced (2.0f);
    g.setColour (Colour (0xff111512));
    g.fillRoundedRectangle (body, 3.0f);

    // The face sinks by two pixels when pressed and its top edge loses most of its light.
    const auto face = body.reduced (2.0f).translated (0.0f, shouldDrawButtonAsDown ? 1.0f : -1.0f);
    // Hovering only lightens the top of the face gradient. The bottom colour stays the same.
    const Colour top (shouldDrawButtonAsHighlighted ? 0xff54584f : 0xff454940);
    g.setGradientFill ({ top, face.getX(), face.getY(), Colour (0xff1c201c), face.getX(), face.getBottom(), false });
    g.fillRoundedRectangle (face, 2.0f);

    // Pressing also dims the top-edge highlight, from 0.22 to 0.08 alpha.
    g.setColour (Colours::white.withAlpha (shouldDrawButtonAsDown ? 0.08f : 0.22f));
    g.drawLine (face.getX() + 2.0f, face.getY() + 1.0f, face.getRight() - 2.0f, face.getY() + 1.0f);
}

void Look::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const int w = button.getWidth();
    const int h = button.getHeight();
    // b is both the plate's height and the lever's down position. For example, h = 30 gives a
    // plate from y 5 to 25 and a lever centred at 20, or at 10 when on.
    const float b = (float) (h - 10);

    g.setColour (Colours::black.withAlpha (0.65f));
    // The clamps keep the plate's size non-negative for buttons shorter than 10 pixels.
    g.fillRoundedRectangle (1.0f, 3.0f, 34.0f, std::max (0.0f, b + 4.0f), 3.0f);
    g.setGradientFill ({ Colour (0xffa7a99c), 3.0f, 5.0f, Colour (0xff353d36), 33.0f, b + 5.0f, false });
    g.fillRoundedRectangle (3.0f, 5.0f, 30.0f, std::max (0.0f, b), 2.0f);

    // The lever sits up when the switch is on and down when it is off.
    const float yc = button.getToggleState() ? 10.0f : b;
    g.setColour (Colour (0xff111610));
    g.fillEllipse (12.0f, yc - 4.0f, 12.0f, 8.0f);
    g.setGradientFill ({ Colour (0xfff0f0dd), 13.0f, yc - 3.0f, Colour (0xff616a60), 23.0f, yc + 3.0f, false });
    g.fillRoundedRectangle (13.0f, yc - 3.0f, 11.0f, 6.0f, 2.0f);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (12.0f);
    // Text starts at x 40, just past the 34-pixel switch, and uses an ellipsis when it does not
    // fit.
    g.drawText (button.getButtonText(), juce::Rectangle<int> (40, 0, w - 40, h), juce::Justification::centredLeft, true);
}
} // namespace vykhardware

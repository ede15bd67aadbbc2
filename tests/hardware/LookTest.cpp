#include "hardware/Look.h"

#include "RenderFixtures.h"

#include <algorithm>
#include <cmath>

using vyktest::blankImage;
using vyktest::colourAt;

namespace
{
const juce::Colour paper (0xffffffff);

/** A point at angle phi (clockwise from twelve o'clock) and distance d from (cx, cy). */
juce::Point<int> pixelAt (float cx, float cy, float phi, float d)
{
    return { (int) std::floor (cx + d * std::sin (phi)), (int) std::floor (cy - d * std::cos (phi)) };
}

struct KnobRender
{
    juce::Image image;
    float cx, cy, r;
};

KnobRender renderKnob (int size, float sliderPos, float start, float end)
{
    vykhardware::Look look;
    juce::Slider slider;
    auto image = blankImage (size + 40, size + 40, paper);
    juce::Graphics g (image);
    look.drawRotarySlider (g, 20, 20, size, size, sliderPos, start, end, slider);
    return { image, 20.0f + (float) size / 2.0f, 20.0f + (float) size / 2.0f, (float) size / 2.0f - 12.0f };
}

int brightness (juce::Colour c)
{
    return (c.getRed() + c.getGreen() + c.getBlue()) / 3;
}

/** The darkest pixel of the 3 x 3 block around p: a thin antialiased line may cover the
    pixel under a point only partly. */
int darkestAround (const juce::Image& image, juce::Point<int> p)
{
    int darkest = 255;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            darkest = std::min (darkest, brightness (image.getPixelAt (p.x + dx, p.y + dy)));
    return darkest;
}
} // namespace

TEST (Look, SetsTheHardwareColours)
{
    vykhardware::Look look;
    EXPECT_EQ (look.findColour (juce::Slider::textBoxTextColourId), juce::Colour (0xffeee7d3));
    EXPECT_EQ (look.findColour (juce::Slider::textBoxBackgroundColourId), juce::Colour (0xff242825));
    EXPECT_EQ (look.findColour (juce::Slider::textBoxOutlineColourId), juce::Colour (0xff71716a));
    EXPECT_EQ (look.findColour (juce::TextButton::textColourOffId), juce::Colour (0xffeee7d3));
    EXPECT_EQ (look.findColour (juce::ComboBox::backgroundColourId), juce::Colour (0xff282c29));
    EXPECT_EQ (look.findColour (juce::ComboBox::outlineColourId), juce::Colour (0xff73736c));
}

// At 0 and 1 the cream pointer lies on the first and the last tick of the scale.
TEST (Look, KnobPointerEndsOnTheFirstAndLastTick)
{
    const float start = 1.2f * juce::MathConstants<float>::pi;
    const float end = 2.8f * juce::MathConstants<float>::pi;
    const juce::Colour cream (0xffeee5cb);

    const auto atStart = renderKnob (300, 0.0f, start, end);
    const auto atEnd = renderKnob (300, 1.0f, start, end);
    const float r = atStart.r;

    // Over the dark rim, three quarters of the way out.
    const auto startPoint = pixelAt (atStart.cx, atStart.cy, start, 0.75f * r);
    const auto endPoint = pixelAt (atStart.cx, atStart.cy, end, 0.75f * r);
    EXPECT_TRUE (colourAt (atStart.image, startPoint.x, startPoint.y, cream, 24));
    EXPECT_TRUE (colourAt (atEnd.image, endPoint.x, endPoint.y, cream, 24));
    EXPECT_LT (brightness (atStart.image.getPixelAt (endPoint.x, endPoint.y)), 100);
    EXPECT_LT (brightness (atEnd.image.getPixelAt (startPoint.x, startPoint.y)), 100);

    // The same angles carry ticks of the scale outside the knob; half-way to the next
    // tick only the paper shows, under the drop shadow on the lower right.
    const float halfStep = 0.5f * (end - start) / 10.0f;
    for (float phi : { start, end, start + (end - start) * 0.5f })
    {
        const auto tick = pixelAt (atStart.cx, atStart.cy, phi, r + 6.5f);
        const auto gap = pixelAt (atStart.cx, atStart.cy, phi == end ? phi - halfStep : phi + halfStep, r + 6.5f);
        EXPECT_LT (darkestAround (atStart.image, tick), darkestAround (atStart.image, gap) - 30) << phi;
        EXPECT_GT (darkestAround (atStart.image, gap), 190) << phi;
    }
}

TEST (Look, KnobTooSmallForABodyStillDrawsAroundItsCentre)
{
    // r = 20 / 2 - 12 < 0: no body; shadow, ticks and pointer stay within a few pixels.
    const auto knob = renderKnob (20, 0.5f, 1.2f * juce::MathConstants<float>::pi,
                                  2.8f * juce::MathConstants<float>::pi);
    bool drewSomething = false;
    for (int y = 0; y < knob.image.getHeight(); ++y)
        for (int x = 0; x < knob.image.getWidth(); ++x)
        {
            const bool touched = knob.image.getPixelAt (x, y) != paper;
            drewSomething = drewSomething || touched;
            if (std::hypot ((float) x + 0.5f - knob.cx, (float) y + 0.5f - knob.cy) > 12.0f)
            {
                EXPECT_FALSE (touched) << x << ", " << y;
            }
        }
    EXPECT_TRUE (drewSomething);
}

TEST (Look, FaderCapFollowsSliderPosWhateverTheStyle)
{
    const juce::Colour slot (0xff151a16), capLine (0xff272e25);

    for (auto style : { juce::Slider::LinearVertical, juce::Slider::LinearHorizontal, juce::Slider::LinearBar })
    {
        vykhardware::Look look;
        juce::Slider slider (style, juce::Slider::NoTextBox);
        auto image = blankImage (60, 200, paper);
        juce::Graphics g (image);
        look.drawLinearSlider (g, 0, 0, 60, 200, 120.0f, 190.0f, 10.0f, style, slider);

        // A vertical slot down the middle, and the cap's line across it at sliderPos.
        EXPECT_TRUE (colourAt (image, 30, 20, slot)) << style;
        EXPECT_TRUE (colourAt (image, 30, 190, slot)) << style;
        EXPECT_TRUE (colourAt (image, 30, 119, capLine)) << style;
        EXPECT_TRUE (colourAt (image, 30, 120, capLine)) << style;
        EXPECT_TRUE (colourAt (image, 20, 120, capLine)) << style;
        EXPECT_TRUE (colourAt (image, 5, 120, paper)) << style;
        EXPECT_GT (brightness (image.getPixelAt (30, 113)), 140) << "cap face above the line, " << style;
    }
}

TEST (Look, ButtonFaceSinksAndDimsWhenDown)
{
    vykhardware::Look look;
    juce::TextButton button ("SAVE");
    button.setSize (100, 30);

    const auto render = [&] (bool highlighted, bool down) {
        auto image = blankImage (100, 30, paper);
        juce::Graphics g (image);
        look.drawButtonBackground (g, button, juce::Colours::red, highlighted, down);
        return image;
    };

    const juce::Colour body (0xff111512);
    const auto up = render (false, false);
    const auto down = render (false, true);

    // Outer body from 2 to 28; the face spans 3 to 25 when up and 5 to 27 when down.
    EXPECT_TRUE (colourAt (up, 50, 26, body));
    EXPECT_TRUE (colourAt (down, 50, 3, body));
    EXPECT_TRUE (colourAt (down, 50, 4, body));
    EXPECT_FALSE (colourAt (up, 50, 3, body));
    EXPECT_FALSE (colourAt (down, 50, 26, body));

    // The top edge light, one row below the face's top, dims from 0.22 to 0.08.
    EXPECT_GT (brightness (up.getPixelAt (50, 4)) - brightness (down.getPixelAt (50, 6)), 8);

    // Highlighting brightens the face's top colour.
    const auto highlighted = render (true, false);
    EXPECT_GT (brightness (highlighted.getPixelAt (50, 8)), brightness (up.getPixelAt (50, 8)));
    EXPECT_TRUE (colourAt (highlighted, 0, 0, paper));
}

TEST (Look, SwitchLeverIsUpWhenOnAndDownWhenOff)
{
    vykhardware::Look look;
    juce::ToggleButton toggle ("BYPASS");
    toggle.setSize (110, 28);

    const auto render = [&] (bool on, bool highlighted, bool down) {
        toggle.setToggleState (on, juce::dontSendNotification);
        auto image = blankImage (110, 28, paper);
        juce::Graphics g (image);
        look.drawToggleButton (g, toggle, highlighted, down);
        return image;
    };

    const auto on = render (true, false, false);
    const auto off = render (false, false, false);

    // The lever's dark shadow shows just left of the lever at its centre line: y 10 when
    // on, y 18 (height - 10) when off; the well shows there otherwise.
    EXPECT_LT (brightness (on.getPixelAt (12, 10)), 0x30);
    EXPECT_GT (brightness (off.getPixelAt (12, 10)), 0x50);
    EXPECT_LT (brightness (off.getPixelAt (12, 18)), 0x30);
    EXPECT_GT (brightness (on.getPixelAt (12, 18)), 0x50);
    EXPECT_GT (brightness (on.getPixelAt (15, 8)), brightness (on.getPixelAt (12, 10)) + 60);

    // Hover and press change nothing.
    for (bool state : { true, false })
    {
        const auto plain = render (state, false, false);
        EXPECT_TRUE (vyktest::samePixels (plain, render (state, true, false), plain.getBounds()));
        EXPECT_TRUE (vyktest::samePixels (plain, render (state, false, true), plain.getBounds()));
        EXPECT_TRUE (vyktest::samePixels (plain, render (state, true, true), plain.getBounds()));
    }
}

TEST (Look, SwitchTextUsesTheButtonsOwnColour)
{
    vykhardware::Look look;
    juce::ToggleButton toggle ("BYPASS");
    toggle.setLookAndFeel (&look);
    toggle.setSize (110, 28);
    const juce::Colour ink (0xff1c2524);
    toggle.setColour (juce::ToggleButton::textColourId, ink);

    auto image = blankImage (110, 28, paper);
    {
        juce::Graphics g (image);
        g.setFont (vyktest::panelFont (20.0f));
        look.drawToggleButton (g, toggle, false, false);
    }

    auto expected = blankImage (110, 28, paper);
    {
        juce::Graphics g (expected);
        g.setColour (ink);
        g.setFont (vyktest::panelFont (12.0f));
        g.drawText ("BYPASS", juce::Rectangle<int> (40, 0, 70, 28), juce::Justification::centredLeft, true);
    }
    EXPECT_TRUE (vyktest::samePixels (image, expected, { 40, 0, 70, 28 }));
    toggle.setLookAndFeel (nullptr);
}

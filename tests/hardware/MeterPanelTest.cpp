/*
 * Renders the meter panel into a 1100-wide image filled with a mid grey, then checks chosen pixels
 * and text against the colours, scales and placements the painter should produce. Each case goes
 * through render, which sizes the canvas from the product's layout unless a height is given, sets
 * a known font and calls paintMeterPanel with the Panel's levels and waveform. Untouched pixels
 * keep the background, so comparing a region with a blank image shows that nothing was drawn
 * there. Section colours are worked out by sectionFill from the catalog's panel colour, so they
 * follow the catalog rather than fixed values.
 */
#include "catalog/Catalog.h"
#include "hardware/MeterPanel.h"
#include "hardware/PanelLayout.h"

#include "RenderFixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using vyktest::colourAt;
using vyktest::notColourAt;
using vyktest::showsText;

namespace
{
// Canvas fill for every render; any pixel still this colour was left unpainted.
const juce::Colour background (0xff5a5a5a);
const juce::Colour strip (0xff182326);
const juce::Colour reductionFace (0xffe3d2a8);
const juce::Colour scopeFace (0xff0e1c20);
const juce::Colour trace (0xffa9d9cd);
const juce::Colour levelText (0xffdce9df);
const juce::Colour levelTrack (0xff35433e);
const juce::Colour levelBar (0xff9bcdb0);
const juce::Colour levelHot (0xfff18863);
const juce::Colour lightInk (0xff1c2524);

// Feeds non-finite levels, reductions and waveform points, each of which the painter must turn
// into a bounded picture.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// A constant waveform of vykhardware::waveformPoints samples, handed to the painter by pointer.
std::vector<float> flatWave (float value)
{
    return std::vector<float> (vykhardware::waveformPoints, value);
}

// Inputs for one render; the tests' designated initialisers override only what a case needs. The
// defaults give product 8 at its own height, both levels at -90 dBFS, no reduction and a flat
// trace at zero.
struct Panel
{
    int product = 8;
    int height = 0; // 0: the product's own canvas height
    float inputDb = -90.0f;
    float outputDb = -90.0f;
    float reductionDb = 0.0f;
    std::vector<float> waveform = flatWave (0.0f);
};

int ownHeight (int product)
{
    const auto d = vyksuite::describeProduct (product);
    return vykhardware::canvasHeight (product, vykhardware::layoutPanel (product, d));
}

juce::Image render (const Panel& p)
{
    // A height of zero or below means the product's own canvasHeight; explicit heights are used to
    // test clipping.
    const int height = p.height > 0 ? p.height : ownHeight (p.product);
    auto image = vyktest::blankImage (1100, height, background);
    juce::Graphics g (image);
    // A known font is set before painting, and the last test checks that the painter restores
    // whatever font it found.
    g.setFont (vyktest::panelFont (14.0f));
    vykhardware::paintMeterPanel (g, p.product, vyksuite::describeProduct (p.product), height,
                                  p.inputDb, p.outputDb, p.reductionDb, p.waveform.data());
    return image;
}

// The section fill the tests expect: panels with perceived brightness above 0.6 are lifted 22%
// toward white, and darker panels are pulled 35% toward 0xff111c20.
juce::Colour sectionFill (int product)
{
    const juce::Colour panel (vyksuite::describeProduct (product).panelColour);
    return panel.getPerceivedBrightness() > 0.6f ? panel.interpolatedWith (juce::Colours::white, 0.22f)
                                                 : panel.interpolatedWith (juce::Colour (0xff111c20), 0.35f);
}

/** A bar of `width` from x 820 over the level track at `top`. */
testing::AssertionResult levelBarIs (const juce::Image& image, int top, int width, juce::Colour colour)
{
    // The last filled pixel sits at 820 + width - 1, sampled four rows into the track; a zero
    // width skips this, and only the track check applies.
    if (width > 0)
        if (auto r = colourAt (image, 820 + width - 1, top + 4, colour); ! r)
            return r;
    // A bar shorter than the 210-pixel track must stop exactly there, so the next pixel must show
    // the track colour; a full bar has no such pixel to test.
    if (width < 210)
        return colourAt (image, 820 + width, top + 4, levelTrack);
    return testing::AssertionSuccess();
}

// Sum of the three channels, 0 to 765, not their average; the thresholds in this file are on that
// scale.
int brightness (juce::Colour c)
{
    return c.getRed() + c.getGreen() + c.getBlue();
}
} // namespace

TEST (MeterPanel, DeEsserPanel)
{
    const auto image = render ({ .product = 8, .inputDb = -12.3f, .outputDb = -6.0f, .reductionDb = 4.2f });
    // 649 is the de-esser's canvas height, 45 below its layout bottom of 604.
    ASSERT_EQ (image.getHeight(), 649);

    // Sections: fill, title band, shadow three units below, titles in the light panel's ink.
    const auto fill = sectionFill (8);
    EXPECT_TRUE (colourAt (image, 100, 400, fill));
    EXPECT_TRUE (colourAt (image, 700, 590, fill));
    // A point in the title band near the section's top, which must be noticeably darker than the
    // fill.
    EXPECT_LT (brightness (image.getPixelAt (60, 285)), brightness (fill) - 20);
    // Section 0 ends at y 456 (270 + 186). One row below it the shadow darkens the background, and
    // by y 459 the shadow has gone.
    EXPECT_LT (brightness (image.getPixelAt (100, 457)), brightness (background));
    EXPECT_TRUE (colourAt (image, 100, 459, background));
    // x 900 lies right of the widest section, which ends at 850.
    EXPECT_TRUE (colourAt (image, 900, 400, background));
    EXPECT_TRUE (showsText (image, { 57, 273, 406, 23 }, lightInk, 11.0f, "SIBILANCE BAND"));
    EXPECT_TRUE (showsText (image, { 492, 273, 351, 23 }, lightInk, 11.0f, "ATTENUATION"));

    // The strip with the reduction meter and the two level meters.
    EXPECT_TRUE (colourAt (image, 520, 245, strip));
    // Products with the reduction meter show its cream face where other products show the scope.
    EXPECT_TRUE (colourAt (image, 550, 150, reductionFace));
    EXPECT_TRUE (showsText (image, { 545, 138, 240, 20 }, juce::Colour (0xff29322f), 11.0f, "AGGREGATE REDUCTION"));
    EXPECT_TRUE (showsText (image, { 545, 160, 240, 34 }, juce::Colour (0xff29322f), 24.0f, "4.2 dB"));
    EXPECT_TRUE (showsText (image, { 545, 220, 240, 14 }, juce::Colour (0xff835335), 9.0f,
                            "0                 18                 36 dB"));
    // At 4.2 dB the bar covers 4.2 / 36 of the 230-pixel scale, 26.8 pixels from x 550, truncated
    // to 26. So 575 is the last bar pixel and 576 is unlit track.
    EXPECT_TRUE (colourAt (image, 575, 212, juce::Colour (0xff835335)));
    EXPECT_TRUE (colourAt (image, 576, 212, juce::Colour (0xffada388)));

    // Level text puts two spaces after IN or OUT and shows one decimal place.
    EXPECT_TRUE (showsText (image, { 820, 139, 210, 20 }, levelText, 12.0f, "IN  -12.3 dBFS"));
    EXPECT_TRUE (showsText (image, { 820, 192, 210, 20 }, levelText, 12.0f, "OUT  -6.0 dBFS"));
    // The input bar. The cases fit a linear scale from -60 to 0 dBFS over 210 pixels, so -12.3
    // dBFS gives 47.7 / 60 x 210 = 166.95, truncated to 166.
    EXPECT_TRUE (levelBarIs (image, 163, 166, levelBar));
    EXPECT_TRUE (showsText (image, { 65, 127, 440, 20 }, juce::Colour (0xffa9b5ae), 10.0f,
                            "DYNAMICS / DETECTOR ARCHITECTURE"));
}

TEST (MeterPanel, LevelMeters)
{
    // Each case gives the level fed to both meters, the expected bar width and colour, and the
    // expected text, or nullptr where the text is not checked.
    const struct
    {
        float level;
        int width;
        juce::Colour colour;
        const char* value;
    } cases[] = {
        { 0.0f, 210, levelHot, "0.0 dBFS" },      { 3.5f, 210, levelHot, "3.5 dBFS" },
        { -30.0f, 105, levelBar, "-30.0 dBFS" },  { -60.0f, 0, levelBar, "-60.0 dBFS" },
        { -90.0f, 0, levelBar, "-90.0 dBFS" },    { -1.0e30f, 0, levelBar, nullptr },
        { notANumber, 0, levelBar, "--" },               { infinity, 0, levelBar, "--" },
        { -infinity, 0, levelBar, "--" },
    };

    // Levels at or above 0 dBFS fill the track in the hot colour, clamped at 210. At -60 and below
    // no bar is drawn. Non-finite levels draw no bar and show -- instead of a number.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.level);
        const auto image = render ({ .product = 8, .inputDb = c.level, .outputDb = c.level });
        // The output track lies 53 rows below the input track, at 216 against 163.
        EXPECT_TRUE (levelBarIs (image, 163, c.width, c.colour));
        EXPECT_TRUE (levelBarIs (image, 216, c.width, c.colour));
        if (c.value != nullptr)
        {
            EXPECT_TRUE (showsText (image, { 820, 139, 210, 20 }, levelText, 12.0f, juce::String ("IN  ") + c.value));
            EXPECT_TRUE (showsText (image, { 820, 192, 210, 20 }, levelText, 12.0f, juce::String ("OUT  ") + c.value));
        }
    }
}

TEST (MeterPanel, ReductionMeter)
{
    // 18 dB fills half of the 230-pixel scale (115) and 36 dB all of it; larger values clamp
    // there. Negative or non-finite reductions draw nothing and read 0.0 dB.
    const struct
    {
        float reduction;
        int width;
        const char* value;
    } cases[] = {
        { 0.0f, 0, "0.0 dB" },    { 18.0f, 115, "18.0 dB" }, { 36.0f, 230, "36.0 dB" }, { 50.0f, 230, "50.0 dB" },
        { -5.0f, 0, "0.0 dB" },   { notANumber, 0, "0.0 dB" },      { infinity, 0, "0.0 dB" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        // Product 3 is one of the detector products, so it carries the reduction meter.
        const auto image = render ({ .product = 3, .reductionDb = c.reduction });
        if (c.width > 0)
        {
            EXPECT_TRUE (colourAt (image, 550 + c.width - 1, 212, juce::Colour (0xff835335)));
        }
        if (c.width < 230)
        {
            EXPECT_TRUE (colourAt (image, 550 + c.width, 212, juce::Colour (0xffada388)));
        }
        EXPECT_TRUE (showsText (image, { 545, 160, 240, 34 }, juce::Colour (0xff29322f), 24.0f, c.value));
    }
}

TEST (MeterPanel, WaveformScopeKeepsEveryPointOnItsFace)
{
    // The scope's face; samePixels over this rectangle compares only the trace area, not the level
    // meters or sections.
    const juce::Rectangle<int> scope (535, 132, 260, 106);
    const auto flat = render ({ .product = 0 });
    const auto up = render ({ .product = 0, .waveform = flatWave (1.0f) });
    const auto down = render ({ .product = 0, .waveform = flatWave (-1.0f) });

    EXPECT_TRUE (colourAt (flat, 540, 140, scopeFace));
    EXPECT_TRUE (showsText (flat, { 543, 218, 244, 16 }, trace, 10.0f, "OUTPUT WAVEFORM"));

    // The trace at +1 runs along y 151.08, at -1 along 218.92, from x 543 to 787; the
    // centre line stays visible under it.
    EXPECT_TRUE (colourAt (up, 600, 151, trace, 80));
    // The centre line sits at y 185, midway between 151.08 and 218.92, so a full-scale point lies
    // 33.92 units from it.
    EXPECT_TRUE (colourAt (up, 600, 185, juce::Colour (0xff34464a)));
    EXPECT_TRUE (colourAt (up, 600, 155, scopeFace));
    EXPECT_TRUE (colourAt (up, 545, 151, trace, 80));
    EXPECT_TRUE (colourAt (up, 785, 151, trace, 80));
    // Just outside the trace's horizontal span of 543 to 787, the face shows through.
    EXPECT_TRUE (colourAt (up, 540, 151, scopeFace));
    EXPECT_TRUE (colourAt (up, 790, 151, scopeFace));
    EXPECT_TRUE (colourAt (down, 600, 218, trace, 80));
    EXPECT_TRUE (colourAt (flat, 600, 185, trace, 80));

    // Out-of-range points clamp to plus or minus 1: 7 draws like +1 and -1e9 like -1, pixel for
    // pixel inside the scope.
    EXPECT_TRUE (vyktest::samePixels (render ({ .product = 0, .waveform = flatWave (7.0f) }), up, scope));
    EXPECT_TRUE (vyktest::samePixels (render ({ .product = 0, .waveform = flatWave (-1.0e9f) }), down, scope));
    // NaN and -infinity points are drawn as zero, the same as the flat trace.
    EXPECT_TRUE (vyktest::samePixels (render ({ .product = 0, .waveform = flatWave (notANumber) }), flat, scope));
    EXPECT_TRUE (vyktest::samePixels (render ({ .product = 0, .waveform = flatWave (-infinity) }), flat, scope));

    // The scope serves every product with the strip except the detector products 2 to 10.
    for (int product : { 1, 19, 22, 40, 54, 55, 62, 63, -1 })
        EXPECT_TRUE (colourAt (render ({ .product = product }), 540, 140, scopeFace)) << product;
    // Products 2 and 10 bound the detector range, and both show the reduction face.
    for (int product : { 2, 10 })
        EXPECT_TRUE (colourAt (render ({ .product = product }), 540, 140, reductionFace)) << product;
}

TEST (MeterPanel, EqualisersShowALevelLineInsteadOfTheStrip)
{
    // Products 11 to 18 are the equalisers.
    for (int product = 11; product <= 18; ++product)
    {
        SCOPED_TRACE ("product " + std::to_string (product));
        // An input of NaN reads -90.0 dBFS in this line, whereas the level meters show -- for it.
        const auto image = render ({ .product = product, .inputDb = notANumber, .outputDb = -3.5f, .reductionDb = 6.5f });
        EXPECT_TRUE (colourAt (image, 520, 245, background));
        EXPECT_TRUE (colourAt (image, 540, 140, background));

        // The text ink follows the same 0.6 brightness split as sectionFill: light panels take
        // dark ink and dark ones ivory.
        const auto ink = juce::Colour (vyksuite::describeProduct (product).panelColour).getPerceivedBrightness() > 0.6f
                             ? lightInk
                             : juce::Colour (0xfffffff0);
        EXPECT_TRUE (showsText (image, { 55, 370, 650, 22 }, ink, 11.0f,
                                "INPUT -90.0 dBFS    /    OUTPUT -3.5 dBFS"));
        // Of the equalisers only 17 shows the reduction; for the others that region must stay
        // untouched background.
        if (product == 17)
        {
            EXPECT_TRUE (showsText (image, { 705, 370, 340, 22 }, ink, 11.0f, "AGGREGATE REDUCTION 6.5 dB"));
        }
        else
        {
            EXPECT_TRUE (vyktest::samePixels (image, vyktest::blankImage (1100, image.getHeight(), background),
                                              { 705, 370, 340, 22 }));
        }
    }

    // A negative reduction reads 0.0 dB here, as it does on the meter.
    const auto negative = render ({ .product = 17, .reductionDb = -2.0f });
    EXPECT_TRUE (showsText (negative, { 705, 370, 340, 22 }, lightInk, 11.0f, "AGGREGATE REDUCTION 0.0 dB"));
}

TEST (MeterPanel, AccentStripesMarkTheFirstFourSectionsOf39And57)
{
    // Products 38 and 8 are controls that must carry no stripe.
    for (int product : { 39, 57, 38, 8 })
    {
        const auto d = vyksuite::describeProduct (product);
        const auto layout = vykhardware::layoutPanel (product, d);
        const auto image = render ({ .product = product });
        const auto fill = sectionFill (product);

        for (int i = 0; i < layout.sectionCount; ++i)
        {
            const auto b = layout.sections[i].bounds;
            // On sections 0 to 3 of products 39 and 57 the stripe covers x + 4 but not x + 8,
            // which still shows the plain fill.
            const bool striped = (product == 39 || product == 57) && i <= 3;
            EXPECT_EQ (image.getPixelAt (b.getX() + 4, b.getY() + 40) != fill, striped) << product << " section " << i;
            EXPECT_TRUE (colourAt (image, b.getX() + 8, b.getY() + 40, fill)) << product << " section " << i;
        }
    }
}

TEST (MeterPanel, DarkPanelsTakeIvoryInk)
{
    // Product 23's panel, 0xFF383D42, is dark.
    const auto image = render ({ .product = 23 });
    EXPECT_TRUE (colourAt (image, 100, 400, sectionFill (23)));
    EXPECT_TRUE (showsText (image, { 57, 273, 426, 23 }, juce::Colour (0xfffffff0), 11.0f, "CASSETTE CONDITION"));
}

TEST (MeterPanel, ClipKeepsTheFooterAndKeyboardBandClear)
{
    // Clip bottom at H - 25: the de-esser's sections are cut at y 375.
    const auto cut = render ({ .product = 8, .height = 400 });
    // Height 400 puts the clip bottom at 375, so the section fill stops between rows 374 and 375.
    EXPECT_TRUE (colourAt (cut, 100, 374, sectionFill (8)));
    EXPECT_TRUE (colourAt (cut, 100, 375, background));

    // Instruments keep 105 units clear for the keyboard.
    const auto organ = render ({ .product = 60, .height = 700 });
    // Product 60 at height 700 stops at 700 - 105 = 595.
    EXPECT_TRUE (colourAt (organ, 100, 594, sectionFill (60)));
    EXPECT_TRUE (colourAt (organ, 100, 595, background));

    // Nothing at all shows on canvases too small for the panel.
    for (auto [product, height] : { std::pair (8, 145), std::pair (60, 225), std::pair (13, 100), std::pair (0, 0) })
    {
        // Height 0 is raised to 1 because render would treat 0 as the product's own canvas height.
        const auto image = render ({ .product = product, .height = std::max (height, 1) });
        EXPECT_TRUE (vyktest::samePixels (image, vyktest::blankImage (1100, image.getHeight(), background),
                                          image.getBounds()))
            << product;
    }
}

TEST (MeterPanel, LeavesTheGraphicsStateAsItFoundIt)
{
    auto image = vyktest::blankImage (1100, 649, background);
    juce::Graphics g (image);
    // A clip, colour and font set before painting must all survive the call.
    g.reduceClipRegion (0, 0, 1000, 600);
    g.setColour (juce::Colours::red);
    g.setFont (vyktest::panelFont (17.0f));

    const auto wave = flatWave (0.5f);
    vykhardware::paintMeterPanel (g, 8, vyksuite::describeProduct (8), 649, -3.0f, -3.0f, 3.0f, wave.data());

    EXPECT_EQ (g.getClipBounds(), juce::Rectangle<int> (0, 0, 1000, 600));
    EXPECT_EQ (g.getCurrentFont().getHeight(), 17.0f);
    // Filling after the call shows that the current colour is still red, not whatever the painter
    // used last.
    g.fillRect (0, 0, 2, 2);
    EXPECT_TRUE (colourAt (image, 0, 0, juce::Colours::red));
}

// The painted window: cheeks, header and footer where they belong, and the meters panel
// fed with the converted live values.
#include "EditorTestSupport.h"

#include "editor/MeterRefresh.h"
#include "editor/WindowFrame.h"
#include "hardware/MeterPanel.h"

#include <array>

using namespace vykeditortest;

namespace
{
/** Columns and rows of the area that hold pixels much darker than the panel around them. */
juce::Rectangle<int> darkPixelsIn (const juce::Image& image, juce::Rectangle<int> area, float brightnessBelow)
{
    int left = area.getRight(), right = area.getX() - 1, top = area.getBottom(), bottom = area.getY() - 1;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getPerceivedBrightness() < brightnessBelow)
            {
                left = std::min (left, x);
                right = std::max (right, x);
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }
    return right < left ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
}
} // namespace

TEST (EditorPaint, FooterTextPadsTheProductId)
{
    const juce::String tail = juce::String (juce::CharPointer_UTF8 ("     \xe2\x80\xa2     INDIVIDUAL EDITION 0.4"));
    EXPECT_EQ (vykplugin::footerText (8), "TAMSA COLLECTION / 08" + tail);
    EXPECT_EQ (vykplugin::footerText (5), "TAMSA COLLECTION / 05" + tail);
    EXPECT_EQ (vykplugin::footerText (53), "TAMSA COLLECTION / 53" + tail);
    EXPECT_EQ (vykplugin::footerText (100), "TAMSA COLLECTION / 100" + tail);
}

TEST (EditorPaint, DeEsserFrameHeaderAndFooter)
{
    OpenWindow open (8);
    const auto image = renderWindow (open.editor());
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 1100, 649));

    // Flat metal cheeks, clear of the screws.
    for (const auto& [x, y] : { std::pair { 5, 300 }, { 25, 100 }, { 1075, 300 }, { 1094, 500 } })
        EXPECT_EQ (image.getPixelAt (x, y), juce::Colour (0xff252c2c)) << x << " " << y;

    // Header: dark ink from the left edge of its box, inside its 48 units of height.
    const auto header = darkPixelsIn (image, { 40, 25, 720, 60 }, 0.3f);
    EXPECT_GE (header.getX(), 55);
    EXPECT_LE (header.getX(), 60);
    EXPECT_GE (header.getY(), 30);
    EXPECT_LE (header.getBottom(), 78);
    EXPECT_GT (header.getWidth(), 250);

    // Footer: centred in (50, 624, 1000, 18), in ink at 70 %, which is darker than the
    // texture's scratches.
    const auto footer = darkPixelsIn (image, { 40, 612, 1020, 32 }, 0.38f);
    EXPECT_GE (footer.getY(), 624);
    EXPECT_LE (footer.getBottom(), 642);
    EXPECT_NEAR (footer.getCentreX(), 550, 3);
    EXPECT_GT (footer.getWidth(), 250);
}

TEST (EditorPaint, WoodCheeksForTheFurnitureProducts)
{
    for (const int product : { 44, 55 })
    {
        OpenWindow open (product);
        const auto image = renderWindow (open.editor());
        const auto h = open.editor().getCanvasHeight();
        int distinct = 0;
        juce::Colour previous;
        for (int x = 0; x < 30; ++x)
        {
            const auto c = image.getPixelAt (x, h / 2);
            EXPECT_GT (c.getRed(), c.getBlue()) << product << " " << x;  // brown, not grey metal
            distinct += c != previous;
            previous = c;
        }
        EXPECT_GT (distinct, 10) << product << ": grain and gradient";
    }
    EXPECT_FALSE (vykplugin::hasWoodCheeks (43));
    EXPECT_FALSE (vykplugin::hasWoodCheeks (8));
}

TEST (EditorPaint, MetersPanelShowsTheConvertedLiveValues)
{
    OpenWindow open (8);
    open.processor.inputPeak = 0.5f;
    open.processor.outputPeak = 0.0f;
    open.editor().setDisplayedReduction (12.0f);
    open.processor.gainReduction = 30.0f;  // published, not yet shown
    const auto window = renderWindow (open.editor());

    // The same panel painted straight from dBFS values, over the same bold header font.
    juce::Image expected (juce::Image::ARGB, 1100, 649, true);
    {
        juce::Graphics g (expected);
        g.setFont (juce::Font (14.0f, juce::Font::bold));
        const std::array<float, vykhardware::waveformPoints> silence {};
        vykhardware::paintMeterPanel (g, 8, open.processor.descriptor, 649, vykplugin::peakToDbfs (0.5f), -90.0f, 12.0f,
                                      silence.data());
    }

    // Inside the rack strip, which the panel painter covers completely.
    int differing = 0;
    for (int y = 126; y < 246; ++y)
        for (int x = 56; x < 1044; ++x)
            differing += window.getPixelAt (x, y) != expected.getPixelAt (x, y);
    EXPECT_EQ (differing, 0);
}

// The painted view: the spectrum of known FIFO content where its frequency lies, the fall to
// the floor, the axis at 44.1 kHz, the curves and nodes, and views too small for a plot.
#include "SpectrumTestSupport.h"

#include "spectrum/PlotGeometry.h"

#include <algorithm>
#include <limits>

using namespace vykspectrumtest;

namespace
{
const juce::Colour background { 0xff0d151b };

/** The spectrum's translucent teal over the dark background, also where it covers a pixel
    only in part; the grey grid lines, the texts and the gold curve are far from it. */
bool isSpectrum (juce::Colour c)
{
    return c.getRed() < 70 && c.getBlue() > 35 && c.getBlue() - c.getRed() > 16;
}

bool isGold (juce::Colour c) { return c.getRed() > 180 && c.getGreen() > 140 && c.getBlue() < 140; }

/** The columns of a row that show the spectrum. */
std::vector<int> spectrumColumns (const juce::Image& image, int y)
{
    std::vector<int> columns;
    for (int x = 42; x < image.getWidth() - 42; ++x)
        if (isSpectrum (image.getPixelAt (x, y)))
            columns.push_back (x);
    return columns;
}

/** Rows of column x that show the gold curve. */
std::vector<int> goldRows (const juce::Image& image, int x)
{
    std::vector<int> rows;
    for (int y = 28; y <= image.getHeight() - 32; ++y)
        if (isGold (image.getPixelAt (x, y)))
            rows.push_back (y);
    return rows;
}

int brightPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.4f)
                ++count;
    return count;
}
} // namespace

TEST (ViewPaint, SineShowsItsPeakAtItsFrequency)
{
    const auto plot = vykspectrum::Plot::of (990, 240, 48000);
    const double binWidth = 48000.0 / 2048.0;
    for (const double frequency : { 100.0, 1000.0, 8000.0 })
    {
        Processor processor (15);
        feedSine (processor, frequency, 1.0, 2);
        auto view = makeView (processor);  // the waiting audio is analysed at once
        const auto image = render (*view);

        // The top of the spectrum in every column.
        std::vector<int> tops;
        for (int x = 42; x <= 948; ++x)
        {
            int y = 28;
            while (y < 208 && ! isSpectrum (image.getPixelAt (x, y)))
                ++y;
            tops.push_back (y);
        }
        const int highest = *std::min_element (tops.begin(), tops.end());
        EXPECT_LT (highest, plot.yOfLevel (-8.0)) << frequency;

        // The highest columns draw the bin nearest the tone, and no others.
        const double nearest = std::round (frequency / binWidth);
        const double from = plot.xOf (nearest * binWidth), to = plot.xOf ((nearest + 1.0) * binWidth);
        for (int x = 42; x <= 948; ++x)
            if (tops[static_cast<std::size_t> (x - 42)] == highest)
            {
                EXPECT_TRUE (x >= std::floor (from) - 1 && x <= std::ceil (to) + 1) << frequency << " Hz peak drawn at x " << x;
            }

        // Fifty bins above the tone the spectrum lies on the floor.
        for (int x = static_cast<int> (plot.xOf (frequency + 50.0 * binWidth)); x < 948; ++x)
            ASSERT_FALSE (isSpectrum (image.getPixelAt (x, 200))) << frequency << " at x " << x;
    }
}

TEST (ViewPaint, SilenceSinksToTheFloorAndStays)
{
    Processor processor (15);
    feedSine (processor, 1000.0, 1.0, 1);
    auto view = makeView (processor);
    ASSERT_FALSE (spectrumColumns (render (*view), 60).empty());

    // No audio arrives: 1.5 dB per tick, so from 0 dBFS the floor is reached within 67 ticks.
    for (int tick = 0; tick < 66; ++tick)
        view->timerCallback();
    EXPECT_GT (*std::max_element (view->getSpectrumLevels().begin(), view->getSpectrumLevels().end()), -100.0f);
    view->timerCallback();
    for (const float level : view->getSpectrumLevels())
        ASSERT_EQ (level, -100.0f);
    const auto image = render (*view);
    EXPECT_TRUE (spectrumColumns (image, 200).empty());
}

TEST (ViewPaint, At44100TheAxisEndsBelow20kWithoutItsLine)
{
    const auto lineAndLabel = [] (double rate)
    {
        Processor processor (13);
        processor.publishedSampleRate = rate;
        auto view = makeView (processor);
        const auto image = render (*view);
        const int x = static_cast<int> (vykspectrum::Plot::of (990, 240, rate).xOf (20000.0));
        return std::pair { image.getPixelAt (x, 150) != background, brightPixels (image, { x - 18, 211, 36, 10 }) };
    };

    const auto at48 = lineAndLabel (48000.0);
    EXPECT_TRUE (at48.first);
    EXPECT_GT (at48.second, 0);

    // A processor that was never prepared publishes no usable rate: drawn as at 44.1 kHz.
    for (const double rate : { 44100.0, 0.0, std::numeric_limits<double>::quiet_NaN() })
    {
        const auto drawn = lineAndLabel (rate);
        EXPECT_FALSE (drawn.first) << rate;
        EXPECT_EQ (drawn.second, 0) << rate;
    }
}

TEST (ViewPaint, CurvesFollowTheSettingsAndLieFlatWhenBypassed)
{
    Processor processor (12);
    setPlainValue (processor, "mid_gain", 12.0f);
    auto view = makeView (processor);
    const auto plot = vykspectrum::Plot::of (990, 240, 48000);
    // Beside the node, which sits on the curve's peak; the curve has a point at every second column.
    const int bellX = (static_cast<int> (plot.xOf (1000.0)) + 16) & ~1;

    auto image = render (*view);
    auto rows = goldRows (image, bellX);
    ASSERT_FALSE (rows.empty());
    EXPECT_NEAR (rows.front(), plot.yOfGain (12.0), 3.0);

    // Bypassed: the curve lies on 0 dB everywhere, the node still shows its gain.
    setPlainValue (processor, "bypass", 1.0f);
    image = render (*view);
    for (int x = 44; x < 946; x += 50)
    {
        const auto besideANode = [&] (int i) { return std::abs (view->nodePosition (i).x - static_cast<float> (x)) < 10.0f; };
        if (besideANode (0) || besideANode (1) || besideANode (2) || besideANode (3))
            continue;
        rows = goldRows (image, x);
        ASSERT_FALSE (rows.empty()) << x;
        EXPECT_GE (rows.front(), 116) << x;
        EXPECT_LE (rows.back(), 120) << x;
    }
    const auto node = view->nodePosition (2);
    EXPECT_NEAR (node.y, plot.yOfGain (12.0), 1e-3);
    EXPECT_FALSE (isGold (image.getPixelAt (static_cast<int> (node.x) + 4, static_cast<int> (node.y))));
    EXPECT_NE (image.getPixelAt (static_cast<int> (node.x) + 4, static_cast<int> (node.y)), background);
}

TEST (ViewPaint, DynamicBellsDrawTheTealCurveFromTheBandValues)
{
    Processor processor (17);  // ranges -6 dB, mix 100 %
    auto view = makeView (processor);
    const auto plot = vykspectrum::Plot::of (990, 240, 48000);
    const int x = (static_cast<int> (plot.xOf (600.0)) + 16) & ~1;  // beside the node on the gold curve
    const auto isTeal = [] (juce::Colour c) { return c.getGreen() > 180 && c.getBlue() > 160 && c.getRed() < 160; };
    const auto tealRows = [&] (const juce::Image& image)
    {
        std::vector<int> rows;
        for (int y = 28; y <= 208; ++y)
            if (isTeal (image.getPixelAt (x, y)))
                rows.push_back (y);
        return rows;
    };

    // At rest the teal curve is the 0 dB line; the gold one shows the -6 dB range.
    auto image = render (*view);
    auto rows = tealRows (image);
    ASSERT_FALSE (rows.empty());
    EXPECT_NEAR (rows.front(), 118, 2);
    const auto gold = goldRows (image, x);
    ASSERT_FALSE (gold.empty());
    EXPECT_NEAR (gold.front(), plot.yOfGain (-6.0), 3.0);

    processor.bandGains[1] = -4.5f;
    image = render (*view);
    rows = tealRows (image);
    ASSERT_FALSE (rows.empty());
    EXPECT_NEAR (rows.front(), plot.yOfGain (-4.5), 3.0);
}

TEST (ViewPaint, ViewTooSmallForAPlotPaintsOnlyItsBackground)
{
    for (const auto& [w, h] : { std::pair { 84, 240 }, { 990, 60 }, { 40, 30 }, { 85, 30 } })
    {
        Processor processor (16);
        feedSine (processor, 1000.0, 1.0, 1);
        auto view = makeView (processor, w, h);
        const auto image = render (*view);
        for (int y = 4; y < h - 4; ++y)
            for (int x = 4; x < w - 4; ++x)
                ASSERT_EQ (image.getPixelAt (x, y), background) << w << "x" << h << " at " << x << ", " << y;
    }

    // The smallest view with room has a plot one pixel by one pixel wide; it paints without fault.
    Processor processor (16);
    auto view = makeView (processor, 85, 61);
    EXPECT_TRUE (render (*view).isValid());
}

/*
 * Paints the spectrum EQ view from one ViewFrame snapshot, using Plot for every mapping from
 * frequency, gain and analyser level to pixels. paintView fills the background first and stops
 * there when the plot has no room. Otherwise it paints the grid, spectrum area, response curves,
 * numbered nodes and text in that order, so each later step draws over the earlier ones. The
 * functions keep no state between calls.
 */
#include "ViewPainting.h"

#include "Response.h"

#include <algorithm>
#include <cmath>

namespace vykspectrum
{
namespace
{
const juce::Colour background { 0xff0d151b };
const juce::Colour gridLabelColour { 0xffb0bec5 };
const juce::Colour spectrumColour { 0xff69aab5 };
const juce::Colour gold { 0xffefc478 };
const juce::Colour teal { 0xff82d9cf };
const juce::Colour textColour { 0xffd5e1e5 };

// A grid frequency above plot.fmax is skipped, so a low display rate loses its top labels.
constexpr int gridFrequencies[] = { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 };
constexpr int gridGains[] = { -24, -12, 0, 12, 24 };

float px (double v) noexcept { return static_cast<float> (v); }

/** The gain a curve shows at one frequency: its level in dB, -24 for a response too small
    to measure, held to the plot. */
double curveGain (std::complex<double> response) noexcept
{
    const double magnitude = std::abs (response);
    // The floor keeps log10 away from zero. Magnitude 2 gives 6.02 dB, while 0.001 gives -60 dB
    // and is clamped to -24.
    const double db = magnitude > 1.0e-8 ? 20.0 * std::log10 (magnitude) : -24.0;
    return std::clamp (db, -24.0, 24.0);
}
} // namespace

juce::String viewTitle (ProductId product)
{
    // Products 17 and 18 draw two curves, and the title names what each colour shows; every other
    // product gets the single-curve title.
    if (product == 17)
        return "DYNAMIC EQ  /  gold: range  |  teal: active response";
    if (product == 18)
        return "MID / SIDE EQ  /  gold: mid  |  teal: side";
    return "SPECTRUM EQ  /  gold: filter response";
}

juce::String helpLine (ProductId product)
{
    // Only products 15 and 17 link frequency and Q across bands, so their help line omits the
    // wheel and double-click hints.
    if (product == 15 || product == 17)
        return juce::String ("Frequency and Q are linked across bands  |  vertical drag: individual ")
               + (product == 17 ? "range" : "gain") + "  |  FFT: output";
    return "Drag nodes: gain / frequency  |  wheel: Q  |  double-click: reset   |   FFT: stereo output, dBFS";
}

juce::String frequencyLabel (int hz)
{
    // Whole kilohertz by integer division: 20000 becomes "20k".
    return hz < 1000 ? juce::String (hz) : juce::String (hz / 1000) + "k";
}

int binOf (double frequency, double sampleRate) noexcept
{
    // The bin width is sampleRate / 2048. For example, 1000 Hz at 48000 Hz gives bin 42.67, which
    // becomes 42. The negated test also sends NaN to bin 1, and bin 0 (DC) is never drawn.
    const double bin = frequency * 2048.0 / sampleRate;
    // Compared before the conversion, which is undefined for values an int cannot hold.
    if (! (bin >= 1.0))
        return 1;
    // 1023 is the last index of the analyser's 1024 levels, so levels[bin] never reads past the
    // array.
    if (bin >= 1023.0)
        return 1023;
    return static_cast<int> (bin);
}

void paintView (juce::Graphics& g, const ViewFrame& frame)
{
    paintBackground (g, frame.plot);
    // With no room, only the rounded background is drawn.
    if (! frame.plot.hasRoom())
        return;
    paintGrid (g, frame.plot);
    paintSpectrum (g, frame.plot, frame.levels, frame.sampleRate);
    paintCurves (g, frame);
    paintNodes (g, frame);
    paintTexts (g, frame.plot, frame.product);
}

void paintBackground (juce::Graphics& g, const Plot& plot)
{
    g.setColour (background);
    g.fillRoundedRectangle (0.0f, 0.0f, px (plot.width), px (plot.height), 8.0f);
}

void paintGrid (juce::Graphics& g, const Plot& plot)
{
    g.setFont (juce::Font (11.0f));
    for (const int hz : gridFrequencies)
    {
        if (hz > plot.fmax)
            continue;
        const int x = static_cast<int> (plot.xOf (hz));
        g.setColour (juce::Colours::white.withAlpha (0.09f));
        g.drawVerticalLine (x, px (Plot::top), px (plot.bottom()));
        g.setColour (gridLabelColour);
        g.drawText (frequencyLabel (hz), juce::Rectangle<float> (px (x - 18), px (plot.height - 29), 36.0f, 16.0f),
                    juce::Justification::centred);
    }

    for (const int gain : gridGains)
    {
        const double y = plot.yOfGain (gain);
        // The 0 dB line is drawn brighter so the unity level stands out from the ±12 and ±24
        // lines.
        g.setColour (juce::Colours::white.withAlpha (gain == 0 ? 0.25f : 0.08f));
        g.drawHorizontalLine (static_cast<int> (y), px (Plot::left), px (plot.right()));
        g.setColour (gridLabelColour);
        g.drawText (juce::String (gain), juce::Rectangle<float> (0.0f, px (y - 7), 37.0f, 14.0f), juce::Justification::centredRight);
        // The analyser level at the same height: the spectrum scale is 2 dB per curve dB, 0 dBFS at the top.
        g.drawText (juce::String (2 * gain - 48), juce::Rectangle<float> (px (plot.width - 38), px (y - 7), 35.0f, 14.0f),
                    juce::Justification::centredLeft);
    }
}

void paintSpectrum (juce::Graphics& g, const Plot& plot, const float* levels, double sampleRate)
{
    juce::Path area;
    area.startNewSubPath (px (Plot::left), px (plot.bottom()));
    // There is one vertex per pixel column, and the path starts and ends on the plot's bottom edge
    // so that closing it fills down to the baseline.
    const int columns = static_cast<int> (plot.plotWidth());
    for (int j = 0; j <= columns; ++j)
    {
        const int bin = binOf (plot.columnFrequency (j), sampleRate);
        area.lineTo (px (Plot::left + j), px (plot.yOfLevel (levels[bin])));
    }
    area.lineTo (px (plot.right()), px (plot.bottom()));
    area.closeSubPath();
    g.setColour (spectrumColour.withAlpha (0.28f));
    g.fillPath (area);
}

void paintCurves (juce::Graphics& g, const ViewFrame& frame)
{
    const auto& plot = frame.plot;
    const int columns = static_cast<int> (plot.plotWidth());
    // Curve 0 is drawn gold and curve 1 teal, matching the colours the title names.
    for (int curve = 0; curve < curveCount (frame.product); ++curve)
    {
        // The sections are designed once per curve and paint, not at every column.
        const ResponseCurve response (frame.product, frame.values, frame.sampleRate, frame.bandValues.data(), curve);
        juce::Path path;
        // The response is evaluated at every second column, which halves the cost; the straight
        // segments between points hide the gap.
        for (int i = 0; i <= columns; i += 2)
        {
            double gain = 0.0;
            // When bypassed, the curve is a flat 0 dB line, whatever the settings.
            if (! frame.bypassed)
                gain = curveGain (response.at (plot.columnFrequency (i)));
            const juce::Point<float> point (px (Plot::left + i), px (plot.yOfGain (gain)));
            if (i == 0)
                path.startNewSubPath (point);
            else
                path.lineTo (point);
        }
        g.setColour (curve == 0 ? gold : teal);
        g.strokePath (path, juce::PathStrokeType (curve == 0 ? 2.0f : 2.5f));
    }
}

void paintNodes (juce::Graphics& g, const ViewFrame& frame)
{
    const auto& nodes = *frame.nodes;
    g.setFont (juce::Font (10.0f));
    for (int k = 0; k < static_cast<int> (nodes.size()); ++k)
    {
        const auto p = nodePosition (frame.product, nodes, k, frame.values, frame.plot);
        const auto centre = juce::Point<float> (px (p.x), px (p.y));
        // Hues step by 0.155 from 0.09 and wrap: node 0 gets 0.09, and node 6 gets 1.02, which
        // wraps to 0.02.
        const float hue = std::fmod (0.155f * static_cast<float> (k) + 0.09f, 1.0f);
        g.setColour (juce::Colour (hue, 0.65f, 0.98f, 1.0f));
        g.fillEllipse (juce::Rectangle<float> (14.0f, 14.0f).withCentre (centre));
        // The selected node gets a white ring 3 pixels outside its 14-pixel dot.
        if (k == frame.selectedNode)
        {
            g.setColour (juce::Colours::white);
            g.drawEllipse (juce::Rectangle<float> (20.0f, 20.0f).withCentre (centre), 1.5f);
        }
        g.setColour (juce::Colours::black);
        // Labels are 1-based, so node index 0 is shown as "1".
        g.drawText (juce::String (k + 1), juce::Rectangle<float> (14.0f, 14.0f).withCentre (centre), juce::Justification::centred);
    }
}

void paintTexts (juce::Graphics& g, const Plot& plot, ProductId product)
{
    g.setColour (textColour);
    g.setFont (juce::Font (11.0f));
    g.drawText (viewTitle (product), juce::Rectangle<float> (14.0f, 5.0f, px (plot.width - 28), 18.0f), juce::Justification::centredLeft);
    g.drawText (helpLine (product), juce::Rectangle<float> (12.0f, px (plot.height - 19), px (plot.width - 24), 16.0f),
                juce::Justification::centredLeft);
}
} // namespace vykspectrum

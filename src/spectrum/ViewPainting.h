#pragma once

#include "Nodes.h"
#include "PlotGeometry.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace vykspectrum
{
/** What one paint of the view shows, read once at the start of the paint. */
struct ViewFrame
{
    ProductId product = 0;
    Plot plot;
    double sampleRate = 44100.0;          ///< the display rate (see displayRate)
    const float* levels = nullptr;        ///< the analyser's 1024 levels in dBFS
    const float* values = nullptr;        ///< parameter values in catalog order
    std::array<float, 4> bandValues {};   ///< the engine's band gains in dB
    bool bypassed = false;
    const std::vector<SpectrumNode>* nodes = nullptr;
    int selectedNode = -1;
};

/** The title line of a product's view. */
juce::String viewTitle (ProductId product);

/** The help line at the foot of a product's view. */
juce::String helpLine (ProductId product);

/** The grid label of a frequency: "500" below 1 kHz, "2k" from there. */
juce::String frequencyLabel (int hz);

/** The spectrum bin drawn in a column of the given frequency: 1 to 1023. */
int binOf (double frequency, double sampleRate) noexcept;

/** The whole view into (0, 0, W, H): the background, and when there is room the grid,
    the spectrum, the curves, the nodes, the title and the help line. */
void paintView (juce::Graphics& g, const ViewFrame& frame);

// The steps of paintView, in painting order.
void paintBackground (juce::Graphics& g, const Plot& plot);
void paintGrid (juce::Graphics& g, const Plot& plot);
void paintSpectrum (juce::Graphics& g, const Plot& plot, const float* levels, double sampleRate);
void paintCurves (juce::Graphics& g, const ViewFrame& frame);
void paintNodes (juce::Graphics& g, const ViewFrame& frame);
void paintTexts (juce::Graphics& g, const Plot& plot, ProductId product);
} // namespace vykspectrum

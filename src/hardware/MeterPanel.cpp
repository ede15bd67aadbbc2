/*
 * Paints the framing and metering layer of a product panel in design units. `paintMeterPanel`
 * clips to the panel area, builds the layout with `layoutPanel`, and derives ink and section fill
 * from the descriptor's panel colour. It then draws every section frame. After that it either
 * writes the equalisers' level line and stops, or fills the rack strip and draws the illustration,
 * the reduction meter or waveform scope, and both level meters. The product id alone picks each
 * branch through the range helpers at the top.
 */
#include "MeterPanel.h"

#include "PanelColours.h"
#include "PanelLayout.h"
#include "RackInstruments.h"
#include "SectionIllustration.h"

#include <algorithm>
#include <cmath>

namespace vykhardware
{
namespace
{
using vyksuite::ProductId;

// These ranges match the ones `PanelLayout.cpp` and `canvasHeight` test: 11 to 18 are the products
// whose sections start at 400 to leave room for the readout, 55 to 62 the ones given extra canvas
// height.
bool showsReadout (ProductId product) noexcept { return product >= 11 && product <= 18; }
bool showsReductionMeter (ProductId product) noexcept { return product >= 2 && product <= 10; }
bool isInstrumentPanel (ProductId product) noexcept { return product >= 55 && product <= 62; }

/** Products whose first sections carry a vertical accent stripe. */
bool hasAccentStripes (ProductId product) noexcept { return product == 39 || product == 57; }

// Each frame gets a shadow 3 units lower, its fill, a 1-unit outline and a 27-unit title band
// across its top.
void drawSectionFrames (juce::Graphics& g, ProductId product, const PanelLayout& layout,
                        juce::Colour ink, juce::Colour fill)
{
    for (int i = 0; i < layout.sectionCount; ++i)
    {
        const auto& section = layout.sections[i];
        const int x = section.bounds.getX();
        const int y = section.bounds.getY();
        const int w = section.bounds.getWidth();
        const int h = section.bounds.getHeight();
        const auto frame = section.bounds.toFloat();

        g.setColour (juce::Colours::black.withAlpha (0.2f));
        g.fillRoundedRectangle (frame.translated (0.0f, 3.0f), 6.0f);
        g.setColour (fill);
        g.fillRoundedRectangle (frame, 6.0f);
        g.setColour (ink.withAlpha (0.32f));
        // The outline is inset by half a unit so the 1-unit stroke stays inside the frame;
        // `std::max` keeps a frame under one unit wide from getting a negative size.
        g.drawRoundedRectangle (frame.getX() + 0.5f, frame.getY() + 0.5f,
                                std::max (frame.getWidth() - 1.0f, 0.0f),
                                std::max (frame.getHeight() - 1.0f, 0.0f), 6.0f, 1.0f);

        g.setColour (ink.withAlpha (0.12f));
        g.fillRect (x + 1, y + 1, w - 2, 27);
        g.setColour (ink);
        detail::drawCentredText (g, section.title, { x + 7, y + 3, w - 14, 23 }, 11.0f);

        // Only sections 0 to 3 get the stripe, which runs from 32 units below the frame's top to 8
        // above its bottom (y + 32 plus h - 40).
        if (hasAccentStripes (product) && i <= 3)
        {
            g.setColour (ink.withAlpha (0.22f));
            g.fillRect (x + 3, y + 32, 3, h - 40);
        }
    }
}

/** The equalisers show their levels as one line of text under the spectrum view. */
void drawReadout (juce::Graphics& g, ProductId product, juce::Colour ink,
                  float inputDb, float outputDb, float reductionDb)
{
    // A non-finite level prints as "-90.0" instead of "inf" or "nan".
    const auto level = [] (float db) { return juce::String (std::isfinite (db) ? db : -90.0f, 1); };

    g.setColour (ink);
    detail::drawCentredText (g, "INPUT " + level (inputDb) + " dBFS    /    OUTPUT " + level (outputDb) + " dBFS",
                             { 55, 370, 650, 22 }, 11.0f);

    // `shownReduction` turns a negative or non-finite reduction into 0.0.
    if (product == 17)
        detail::drawCentredText (g, "AGGREGATE REDUCTION " + juce::String (detail::shownReduction (reductionDb), 1) + " dB",
                                 { 705, 370, 340, 22 }, 11.0f);
}
} // namespace

void paintMeterPanel (juce::Graphics& g, ProductId product, const vyksuite::ProductDescriptor& descriptor,
                      int canvasHeight, float inputDb, float outputDb, float reductionDb, const float* waveform)
{
    juce::Graphics::ScopedSaveState saved (g);

    // The footer stays clear below the panel, and for the instruments the on-screen
    // keyboard as well.
    const int keepClear = isInstrumentPanel (product) ? 105 : 25;
    // For example, a canvas 700 high on a non-instrument panel clips to y 120 to 675 (700 - 120 -
    // 25 = 555 high). `std::max` keeps a short canvas from giving a negative height, and an empty
    // clip returns with nothing drawn.
    if (! g.reduceClipRegion (50, 120, 1000, std::max (0, canvasHeight - 120 - keepClear)))
        return;

    const auto layout = layoutPanel (product, descriptor);
    const juce::Colour panel (descriptor.panelColour);
    const auto ink = inkFor (panel);

    drawSectionFrames (g, product, layout, ink, sectionFillFor (panel));

    // The equalisers return before the rack strip is filled, so their readout at y 370 stands on
    // the section frames' background alone.
    if (showsReadout (product))
    {
        drawReadout (g, product, ink, inputDb, outputDb, reductionDb);
        return;
    }

    // The strip spans x 50 to 1050 and y 120 to 252, behind the illustration and instruments drawn
    // next.
    g.setColour (juce::Colour (0xff182326));
    g.fillRoundedRectangle (50.0f, 120.0f, 1000.0f, 132.0f, 7.0f);
    {
        // `paintIllustration` leaves its colour and font set, so they are restored here before the
        // meters draw.
        juce::Graphics::ScopedSaveState illustrationState (g);
        paintIllustration (g, product);
    }

    if (showsReductionMeter (product))
        detail::drawReductionMeter (g, reductionDb);
    else
        detail::drawWaveformScope (g, waveform);

    // The IN text and bar sit above the OUT ones, each bar 24 units below its text top.
    detail::drawLevelMeter (g, "IN", inputDb, 139, 163);
    detail::drawLevelMeter (g, "OUT", outputDb, 192, 216);
}
} // namespace vykhardware

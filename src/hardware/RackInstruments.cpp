/*
 * Draws the rack strip's instruments at fixed design coordinates. The reduction meter and the
 * waveform scope fill the same 260 x 106 box at (535, 132), so a panel shows one or the other. The
 * level meters stack at x 820. `drawCentredText` and `shownReduction` also serve
 * `MeterPanel.cpp`'s readout. Every function sets its own colours and leaves the last colour and
 * font set.
 */
#include "RackInstruments.h"

#include "MeterPanel.h"

#include <algorithm>
#include <cmath>

namespace vykhardware::detail
{
namespace
{
// The full-scale value matches the "0 18 36 dB" scale printed under the bar.
constexpr float reductionFullScaleDb = 36.0f;
constexpr int reductionBarWidth = 230;

constexpr int levelBarWidth = 210;
constexpr float levelFloorDb = -60.0f;

// The trace spans x 543 to 787 around y 185, so a sample of +1 or -1 reaches y 151.08 or 218.92.
constexpr float scopeLeft = 543.0f;
constexpr float scopeWidth = 244.0f;
constexpr float scopeCentre = 185.0f;
constexpr float scopeHalfHeight = 33.92f;

juce::String oneDecimal (float value)
{
    return juce::String (value, 1);
}

/** Width of the reduction bar: linear in dB, full at 36 dB. */
int reductionBar (float reductionDb) noexcept
{
    // For example, 9 dB gives 0.25 of 230, i.e. 57.5, truncated to 57 units; negative values give
    // 0 and anything above 36 dB the full width.
    const float fraction = reductionDb / reductionFullScaleDb;
    if (fraction < 0.0f)
        return 0;
    if (fraction > 1.0f)
        return reductionBarWidth;
    return (int) (fraction * (float) reductionBarWidth);
}

/** Width of a level bar below 0 dBFS: linear in dB, empty at -60 dBFS and below. The
    level is tested before the conversion, which a huge negative level would overflow. */
int levelBar (float levelDb) noexcept
{
    // For example, -30 dBFS gives 30 / 60 * 210 = 105 units. At -60 or below the width is not
    // positive and the bar is empty; a NaN also fails the test and gives 0. Levels at or above 0
    // would exceed 210, so `drawLevelMeter` never passes them here.
    const float width = (levelDb - levelFloorDb) / -levelFloorDb * (float) levelBarWidth;
    return width > 0.0f ? (int) width : 0;
}
} // namespace

void drawCentredText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box, float height)
{
    g.setFont (height);
    // The framework may squash or shorten text that does not fit the box in two lines.
    g.drawFittedText (text, box, juce::Justification::centred, 2);
}

float shownReduction (float reductionDb) noexcept
{
    // NaN fails `std::isfinite`, so it shows as 0 like any negative reduction.
    return std::isfinite (reductionDb) && reductionDb > 0.0f ? reductionDb : 0.0f;
}

void drawReductionMeter (juce::Graphics& g, float reductionDb)
{
    // The value is clamped once here, so the printed number and the bar always agree.
    const float reduction = shownReduction (reductionDb);

    g.setColour (juce::Colour (0xffe3d2a8));
    g.fillRoundedRectangle (535.0f, 132.0f, 260.0f, 106.0f, 5.0f);

    g.setColour (juce::Colour (0xff29322f));
    drawCentredText (g, "AGGREGATE REDUCTION", { 545, 138, 240, 20 }, 11.0f);
    drawCentredText (g, oneDecimal (reduction) + " dB", { 545, 160, 240, 34 }, 24.0f);

    g.setColour (juce::Colour (0xffada388));
    g.fillRect (550, 209, reductionBarWidth, 8);

    const juce::Colour bar (0xff835335);
    g.setColour (bar);
    // The coloured bar is drawn over the full-width track, leaving the unfilled rest of the track
    // visible to its right.
    g.fillRect (550, 209, reductionBar (reduction), 8);
    drawCentredText (g, "0                 18                 36 dB", { 545, 220, 240, 14 }, 9.0f);
}

void drawWaveformScope (juce::Graphics& g, const float* waveform)
{
    g.setColour (juce::Colour (0xff0e1c20));
    g.fillRoundedRectangle (535.0f, 132.0f, 260.0f, 106.0f, 5.0f);

    g.setColour (juce::Colour (0xff34464a));
    g.drawHorizontalLine ((int) scopeCentre, scopeLeft, scopeLeft + scopeWidth);

    juce::Path trace;
    // Reads exactly `waveformPoints` values, so `waveform` must hold at least that many. Points
    // step by 244 / 255 units, and point 255 lands on x 787.
    for (int i = 0; i < waveformPoints; ++i)
    {
        // Out-of-range points sit on the scope's edge and broken ones on the centre line,
        // so one bad sample cannot throw the trace off the face.
        const float v = waveform[i];
        const float shown = std::isfinite (v) ? std::clamp (v, -1.0f, 1.0f) : 0.0f;
        const juce::Point<float> point (scopeLeft + (float) i * scopeWidth / (float) (waveformPoints - 1),
                                        scopeCentre - scopeHalfHeight * shown);
        if (i == 0)
            trace.startNewSubPath (point);
        else
            trace.lineTo (point);
    }

    const juce::Colour traceColour (0xffa9d9cd);
    g.setColour (traceColour);
    // Butt caps end the trace flush at the scope's first and last points instead of beyond them.
    g.strokePath (trace, juce::PathStrokeType (1.3f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    drawCentredText (g, "OUTPUT WAVEFORM", { 543, 218, 244, 16 }, 10.0f);
}

void drawLevelMeter (juce::Graphics& g, const juce::String& label, float levelDb, int textTop, int barTop)
{
    // A non-finite level prints "--" and draws from -90, which `levelBar` turns into an empty bar.
    const bool known = std::isfinite (levelDb);
    const float level = known ? levelDb : -90.0f;

    g.setColour (juce::Colour (0xffdce9df));
    drawCentredText (g, label + "  " + (known ? oneDecimal (levelDb) + " dBFS" : juce::String ("--")),
                     { 820, textTop, levelBarWidth, 20 }, 12.0f);

    g.setColour (juce::Colour (0xff35433e));
    g.fillRect (820, barTop, levelBarWidth, 8);

    // At or above 0 dBFS the whole track is painted in a second colour, instead of a bar sized by
    // `levelBar`.
    if (level >= 0.0f)
    {
        g.setColour (juce::Colour (0xfff18863));
        g.fillRect (820, barTop, levelBarWidth, 8);
    }
    else
    {
        g.setColour (juce::Colour (0xff9bcdb0));
        g.fillRect (820, barTop, levelBar (level), 8);
    }
}
} // namespace vykhardware::detail

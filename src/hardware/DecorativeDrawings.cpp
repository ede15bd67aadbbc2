/*
 * Draws fixed-coordinate device sketches onto a juce::Graphics, all inside one strip of about x 77
 * to 472 and y 150 to 230. The public drawings are built from four file-local pieces: reel,
 * mechanical frame, cabinet front and speaker. Colour is shared state: drawReel switches to the
 * reel colour and leaves it set, and drawDrumPads leaves its label colour set. Functions that set
 * no colour draw in whatever colour the caller left on the Graphics.
 */
#include "DecorativeDrawings.h"

#include <cmath>

namespace vykhardware::detail
{
namespace
{
// Leaves the reel colour set, so any caller that draws more after a reel must set its own colour
// again.
void drawReel (juce::Graphics& g, float cx, float cy, float radius)
{
    g.setColour (juce::Colour (reelColour));
    g.drawEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius, 2.0f);
    const float inner = 0.72f * radius;
    g.drawEllipse (cx - inner, cy - inner, 2.0f * inner, 2.0f * inner, 1.0f);
    g.fillEllipse (cx - 6.0f, cy - 6.0f, 12.0f, 12.0f);

    for (int spoke = 0; spoke < 3; ++spoke)
    {
        // The three spokes sit at 0, 2π/3 and 4π/3. With y growing downward, the first points
        // right and the others follow clockwise. Each runs from just outside the 6-pixel hub to
        // 0.85 of the radius, between the inner and outer rings.
        const float a = (float) spoke * juce::MathConstants<float>::twoPi / 3.0f;
        const float c = std::cos (a);
        const float s = std::sin (a);
        g.drawLine (cx + 10.0f * c, cy + 10.0f * s, cx + 0.85f * radius * c, cy + 0.85f * radius * s, 6.0f);
    }
}

void drawMechanicalFrame (juce::Graphics& g)
{
    // Lies 5 pixels inside the cabinet-front outline, so the plate and springs share the cabinet's
    // footprint.
    g.drawRoundedRectangle (90.0f, 153.0f, 370.0f, 75.0f, 5.0f, 2.0f);
}

void drawCabinetFront (juce::Graphics& g)
{
    g.drawRoundedRectangle (85.0f, 150.0f, 380.0f, 80.0f, 5.0f, 2.0f);
    // Steps of 9 from 93 to 453 give 41 grille lines, all inside the outline's x range of 85 to
    // 465.
    for (int x = 93; x <= 453; x += 9)
        g.drawVerticalLine (x, 155.0f, 225.0f);
}

void drawSpeaker (juce::Graphics& g, float k)
{
    // k is the speaker's centre x. Both circles are centred at y 190 (160 + 30 and 179 + 11).
    g.drawEllipse (k - 30.0f, 160.0f, 60.0f, 60.0f, 3.0f);
    g.drawEllipse (k - 11.0f, 179.0f, 22.0f, 22.0f, 2.0f);
}
} // namespace

void drawTapeReels (juce::Graphics& g, float reelRadius)
{
    drawReel (g, 155.0f, 185.0f, reelRadius);
    drawReel (g, 385.0f, 185.0f, reelRadius);

    // Needed because drawReel left the reel colour set. The tape runs from 30 below each reel
    // centre down to the head box at y 225.
    g.setColour (juce::Colour (lineColour));
    g.drawLine (155.0f, 215.0f, 240.0f, 225.0f, 2.0f);
    g.drawLine (240.0f, 225.0f, 300.0f, 225.0f, 2.0f);
    g.drawLine (300.0f, 225.0f, 385.0f, 215.0f, 2.0f);
    g.drawRect (247.0f, 210.0f, 46.0f, 20.0f, 1.0f);
}

void drawCassette (juce::Graphics& g)
{
    // Only the outline uses this colour. The reels drawn next switch back to the reel colour.
    g.setColour (juce::Colour (lineColour));
    g.drawRoundedRectangle (77.0f, 153.0f, 395.0f, 69.0f, 10.0f, 2.0f);
    drawReel (g, 170.0f, 188.0f, 25.0f);
    drawReel (g, 380.0f, 188.0f, 25.0f);
    // The tape window stays in the reel colour.
    g.drawRect (218.0f, 177.0f, 112.0f, 22.0f, 1.0f);
}

void drawRoom (juce::Graphics& g, float inset)
{
    // With an inset of 20, for example, the back wall spans x 108 to 438, and the four diagonals
    // join it to the front corners.
    const float c = inset;
    g.drawRect (88.0f, 154.0f, 370.0f, 72.0f, 2.0f);
    g.drawRect (88.0f + c, 167.0f, 370.0f - 2.0f * c, 44.0f, 1.0f);
    g.drawLine (88.0f, 154.0f, 88.0f + c, 167.0f, 1.0f);
    g.drawLine (458.0f, 154.0f, 458.0f - c, 167.0f, 1.0f);
    g.drawLine (88.0f, 226.0f, 88.0f + c, 211.0f, 1.0f);
    g.drawLine (458.0f, 226.0f, 458.0f - c, 211.0f, 1.0f);
}

void drawHallColumns (juce::Graphics& g)
{
    // Six columns, at x 120, 180, 240, 300, 360 and 420.
    for (int x = 120; x <= 420; x += 60)
        g.drawVerticalLine (x, 175.0f, 204.0f);
}

void drawShimmerStrokes (juce::Graphics& g)
{
    for (int k = 0; k < 4; ++k)
    {
        // Starts at x 180, 235, 290 and 345. Each stroke rises 28 pixels while moving 20 to the
        // right.
        const float x = 180.0f + 55.0f * (float) k;
        g.drawLine (x, 205.0f, x + 20.0f, 177.0f, 2.0f);
    }
}

void drawPlate (juce::Graphics& g)
{
    drawMechanicalFrame (g);
    g.drawRect (120.0f, 166.0f, 310.0f, 48.0f, 1.0f);
    g.drawLine (105.0f, 162.0f, 120.0f, 166.0f, 2.0f);
    g.drawLine (105.0f, 218.0f, 120.0f, 214.0f, 2.0f);
    g.drawLine (445.0f, 162.0f, 430.0f, 166.0f, 2.0f);
    g.drawLine (445.0f, 218.0f, 430.0f, 214.0f, 2.0f);
}

void drawSprings (juce::Graphics& g)
{
    drawMechanicalFrame (g);
    // Each spring is 60 segments of 5.5 pixels, running from x 108 to 438. Odd points fall 5 below
    // y0 and even points rise 5 above it.
    for (float y0 : { 169.0f, 190.0f, 211.0f })
    {
        juce::Path spring;
        spring.startNewSubPath (108.0f, y0);
        for (int j = 1; j <= 60; ++j)
            spring.lineTo (108.0f + 5.5f * (float) j, j % 2 != 0 ? y0 + 5.0f : y0 - 5.0f);
        g.strokePath (spring, juce::PathStrokeType (1.2f));
    }
}

void drawHornAndRotor (juce::Graphics& g)
{
    drawCabinetFront (g);
    g.drawLine (165.0f, 171.0f, 240.0f, 155.0f, 3.0f);
    g.drawLine (165.0f, 171.0f, 240.0f, 188.0f, 3.0f);
    // The rotor reuses the reel drawing, so the reel colour stays set after this call.
    drawReel (g, 350.0f, 191.0f, 29.0f);
}

void drawCabinet (juce::Graphics& g, int speakers)
{
    drawCabinetFront (g);
    // The speakers are spaced 105 apart and centred on the cabinet.
    const float middle = (float) (speakers - 1) / 2.0f;
    // For 2 speakers, middle is 0.5 and the centres fall at 222.5 and 327.5. For 1 speaker, the
    // centre is 275, the cabinet's middle.
    for (int j = 0; j < speakers; ++j)
        drawSpeaker (g, 275.0f + 105.0f * ((float) j - middle));
}

void drawDrumPads (juce::Graphics& g)
{
    static constexpr const char* labels[] = { "KICK", "SNARE", "CLAP", "HAT", "TOM", "METAL" };

    g.setFont (11.0f);
    for (int j = 0; j < 6; ++j)
    {
        // j % 3 picks the column (x 78, 216, 354) and j / 3 the row (y 151, 191). This gives a
        // 3-by-2 grid of 126 × 34 pads.
        const juce::Rectangle<int> pad (78 + 138 * (j % 3), 151 + 40 * (j / 3), 126, 34);
        g.setColour (juce::Colour (0xff344441));
        g.fillRoundedRectangle (pad.toFloat(), 4.0f);
        g.setColour (juce::Colour (0xffd3d6c5));
        // Allows the label at most two lines. The label colour remains set after the loop.
        g.drawFittedText (labels[j], pad, juce::Justification::centred, 2);
    }
}
} // namespace vykhardware::detail

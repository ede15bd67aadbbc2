/*
 * Chooses and draws the rack strip's picture for a product, with a title above it.
 * `paintIllustration` sets the line colour first, then calls `drawProductPicture`. Products 2 to
 * 10 get a four-box dynamics diagram, a set of listed products get a device drawing from
 * `DecorativeDrawings.h`, and every other product gets a three-box signal diagram. The diagrams
 * here set a font but no colour, so they draw in the line colour set beforehand. The picture
 * function returns its title, which is drawn last in its own colour.
 */
#include "SectionIllustration.h"

#include "DecorativeDrawings.h"

namespace vykhardware
{
namespace
{
using vyksuite::ProductId;

// Holds pointers to string literals, so a copy returned by value needs no ownership or lifetime
// care.
struct BoxLabels
{
    const char* first;
    const char* second;
    const char* third;
};

/** Middle boxes of the dynamics diagram; the outer ones are always INPUT and RETURN. */
BoxLabels dynamicsLabels (ProductId product) noexcept
{
    // The first box reads "INPUT" in every case, so the diagram shows input, two product-specific
    // stages, and the fixed RETURN box.
    switch (product)
    {
        case 6: return { "INPUT", "FAST / SLOW", "TRANSIENT" };
        case 7: return { "INPUT", "HYSTERESIS", "GATE" };
        case 8: return { "INPUT", "SIBILANCE", "BAND GAIN" };
        case 9: return { "INPUT", "LOOKAHEAD", "LIMIT" };
        case 10: return { "INPUT", "3 BANDS", "COMPRESSION" };
        // Products 2 to 5 are not listed and take this generic detector and gain pair.
        default: return { "INPUT", "DETECTOR", "GAIN" };
    }
}

// Only reached from `drawSignalDiagram`, so products that `drawProductPicture` sends to a device
// drawing never use their entry here; any unlisted product gets the default trio.
BoxLabels signalLabels (ProductId product) noexcept
{
    switch (product)
    {
        case 19: return { "DRIVE", "4-POLE LADDER", "ENVELOPE FOLLOW" };
        case 20: return { "VOWEL MORPH", "3 RESONATORS", "MOTION" };
        case 24: return { "DRIVE", "ASYMMETRY", "TONE" };
        case 25: return { "LOW EMPHASIS", "SATURATION", "DAMPING" };
        case 26: return { "PRE-EMPHASIS", "DRIVE", "OUTPUT" };
        case 27: return { "DRIVE", "DIODE SHAPING", "TONE" };
        case 28: return { "BIAS", "CASCADED FUZZ", "TONE" };
        case 29: return { "OFFSET", "FOLD / SYMMETRY", "OUTPUT" };
        case 30: return { "SAMPLE CLOCK", "QUANTIZATION", "FILTER" };
        case 37: return { "CLOCK", "BUCKET DELAY", "FEEDBACK" };
        case 38: return { "LEFT TIME", "CROSSFEED", "RIGHT TIME" };
        case 39: return { "4 TAP POSITIONS", "GAIN / PAN", "FEEDBACK" };
        case 41: return { "MODULATION", "6 DELAY VOICES", "STEREO SUM" };
        case 42: return { "OFFSET", "ZERO CROSSING", "WET POLARITY" };
        case 43: return { "SWEEP", "ALL-PASS STAGES", "REGENERATION" };
        case 45: return { "RATE / SHAPE", "AMPLITUDE", "STEREO PHASE" };
        case 46: return { "MID / SIDE", "BASS FOLD", "BALANCE" };
        case 47: return { "MICRO PITCH", "GRAIN WINDOW", "VOICE IMAGE" };
        case 48: return { "HILBERT PAIR", "SIDEBAND / RING", "STEREO OFFSET" };
        case 49: return { "FRONT", "CLARITY", "WEIGHT" };
        case 50: return { "KEY / SCALE", "RETUNE", "AMOUNT" };
        case 51: return { "KEY / SCALE", "DUAL HARMONY", "SPREAD" };
        case 55: return { "DUAL OSCILLATOR", "LADDER FILTER", "AMPLITUDE" };
        case 56: return { "OSCILLATOR / SUB", "FILTER / DRIVE", "LEGATO" };
        case 57: return { "4 FM OPERATORS", "CHAIN / PAIRS", "AMPLITUDE" };
        case 58: return { "SPECTRAL TABLE", "SCAN / WARP", "FILTER" };
        case 59: return { "STRUCK TINES", "PICKUP", "TREMOLO" };
        case 60: return { "9 TONEWHEELS", "PERCUSSION", "ROTARY" };
        case 62: return { "PITCH DROP", "DRIVE / CLICK", "AMPLITUDE" };
        default: return { "INPUT", "SHAPING", "RETURN" };
    }
}

void drawDynamicsDiagram (juce::Graphics& g, ProductId product)
{
    const auto labels = dynamicsLabels (product);
    // The labels are extended with the fixed fourth box, so the loop below can treat all four
    // alike.
    const char* boxes[] = { labels.first, labels.second, labels.third, "RETURN" };

    g.setFont (10.0f);
    for (int k = 0; k < 4; ++k)
    {
        // For example, the boxes start at x 67, 177, 287 and 397, each 102 wide, so the last ends
        // at 499 inside the strip's 505 limit. The 8-unit gaps are bridged at y 191, the boxes'
        // vertical middle.
        const int x = 67 + 110 * k;
        const juce::Rectangle<int> box (x, 174, 102, 35);
        g.drawRect (box.toFloat(), 1.0f);
        g.drawFittedText (boxes[k], box, juce::Justification::centred, 2);
        // No connector follows the fourth box, as there is nothing to its right.
        if (k < 3)
            g.drawLine ((float) (x + 102), 191.0f, (float) (x + 110), 191.0f, 1.0f);
    }

    // The loop leaves the third box (x 287 to 389) at x 330 and returns into the second (177 to
    // 279) at x 225. It starts 2 units under the boxes' bottom edge at 209 and runs 15 units
    // lower.
    if (product == 2) // a return path from the gain stage back to the detector
    {
        g.drawLine (330.0f, 211.0f, 330.0f, 226.0f, 1.0f);
        g.drawLine (330.0f, 226.0f, 225.0f, 226.0f, 1.0f);
        g.drawLine (225.0f, 226.0f, 225.0f, 211.0f, 1.0f);
    }
    else if (product == 5) // a path from the input around both stages to the return
    {
        // The bypass runs from inside the first box (67 to 169) to inside the fourth (397 to 499),
        // under both middle boxes.
        g.drawLine (115.0f, 211.0f, 115.0f, 226.0f, 1.0f);
        g.drawLine (115.0f, 226.0f, 448.0f, 226.0f, 1.0f);
        g.drawLine (448.0f, 226.0f, 448.0f, 211.0f, 1.0f);
    }
}

void drawSignalDiagram (juce::Graphics& g, ProductId product)
{
    const auto labels = signalLabels (product);
    const char* boxes[] = { labels.first, labels.second, labels.third };

    g.setFont (11.0f);
    for (int k = 0; k < 3; ++k)
    {
        // Boxes start at x 72, 217 and 362, 130 wide with 15-unit connectors at y 190, so the
        // diagram ends at 492.
        const int x = 72 + 145 * k;
        const juce::Rectangle<int> box (x, 166, 130, 48);
        g.drawRoundedRectangle (box.toFloat(), 3.0f, 1.0f);
        g.drawFittedText (boxes[k], box, juce::Justification::centred, 2);
        if (k < 2)
            g.drawLine ((float) (x + 130), 190.0f, (float) (x + 145), 190.0f, 1.0f);
    }
}

/** Draws the product's picture and answers its title. */
const char* drawProductPicture (juce::Graphics& g, ProductId product)
{
    // The range test comes before the switch, so the dynamics products need no case labels of
    // their own.
    if (product >= 2 && product <= 10)
    {
        drawDynamicsDiagram (g, product);
        return "DYNAMICS / DETECTOR ARCHITECTURE";
    }

    switch (product)
    {
        case 21:
        case 22:
        case 36:
            // Product 22 draws larger reels (36) than 21 and 36 (30).
            detail::drawTapeReels (g, product == 22 ? 36.0f : 30.0f);
            return "TAPE / DECORATIVE REELS";
        case 23:
            detail::drawCassette (g);
            return "CASSETTE / DECORATIVE TRANSPORT";
        case 31:
            detail::drawRoom (g, 28.0f);
            return "CHAMBER / SPACE ILLUSTRATION";
        case 34:
            detail::drawRoom (g, 45.0f);
            return "ROOM / SPACE ILLUSTRATION";
        case 35:
            detail::drawRoom (g, 12.0f);
            detail::drawHallColumns (g);
            return "HALL / SPACE ILLUSTRATION";
        case 40:
            detail::drawRoom (g, 28.0f);
            detail::drawShimmerStrokes (g);
            return "SHIMMER / SPACE ILLUSTRATION";
        case 32:
            detail::drawPlate (g);
            return "PLATE / MECHANICAL ILLUSTRATION";
        case 33:
            detail::drawSprings (g);
            return "SPRINGS / MECHANICAL ILLUSTRATION";
        case 44:
            detail::drawHornAndRotor (g);
            return "HORN / ROTOR ILLUSTRATION";
        case 52:
        case 53:
        case 54:
            // Passes 3, 2 or 1 for products 52, 53 and 54 respectively.
            detail::drawCabinet (g, 55 - product);
            return "CABINET / DECORATIVE GRILLE";
        case 61:
            detail::drawDrumPads (g);
            return "GM VOICE MAP / DECORATIVE PADS";
        // Every product without a case, including those with entries in `signalLabels`, ends up in
        // the signal diagram.
        default:
            drawSignalDiagram (g, product);
            return "SIGNAL ARCHITECTURE / ILLUSTRATION";
    }
}
} // namespace

void paintIllustration (juce::Graphics& g, ProductId product)
{
    // This colour must be set before the dispatch, since the diagrams above rely on it.
    g.setColour (juce::Colour (detail::lineColour));
    const char* title = drawProductPicture (g, product);

    // The title is drawn after the picture in its own colour. It fits in x 65 to 505, y 127 to
    // 147, on at most two lines.
    g.setColour (juce::Colour (0xffa9b5ae));
    g.setFont (10.0f);
    g.drawFittedText (title, { 65, 127, 440, 20 }, juce::Justification::centred, 2);
}
} // namespace vykhardware

/*
 * Checks the section drawings that paintIllustration makes for product ids, by painting each into
 * a 560 by 260 image cleared to the strip colour and probing single pixels or whole text areas.
 * Four colours carry the checks: strip for background, line for outlines and box labels, reel for
 * filled device parts and title for the heading. The tests cover the four-box dynamics diagrams
 * with their return and bypass paths, the three-box signal diagrams, the title of each id and one
 * telling feature of each device drawing. Box labels go through showsBox, which compares each
 * box's interior pixel for pixel with freshly drawn text.
 */
#include "hardware/SectionIllustration.h"

#include "RenderFixtures.h"

#include <gtest/gtest.h>

using vyktest::colourAt;
using vyktest::notColourAt;
using vyktest::showsText;

namespace
{
// The colour every image is cleared to; a pixel still of this colour is taken as undrawn.
const juce::Colour strip (0xff182326);
const juce::Colour line (0xffb2c1b8);
const juce::Colour reel (0xff9fada7);
const juce::Colour title (0xffa9b5ae);

// Each call paints a fresh image, so no test depends on another's drawing.
juce::Image illustrate (int product)
{
    auto image = vyktest::blankImage (560, 260, strip);
    juce::Graphics g (image);
    g.setFont (vyktest::panelFont (14.0f));
    vykhardware::paintIllustration (g, product);
    return image;
}

// Only box.reduced (2) is compared, which keeps the outline on the box edge out of the text
// comparison; for box {67, 174, 102, 35} the compared area is {69, 176, 98, 31}.
testing::AssertionResult showsBox (const juce::Image& image, juce::Rectangle<int> box, float height, const char* label)
{
    return showsText (image, box, line, height, label, box.reduced (2));
}
} // namespace

TEST (SectionIllustration, DeEsserShowsItsFourBoxes)
{
    const auto image = illustrate (8);
    const char* labels[] = { "INPUT", "SIBILANCE", "BAND GAIN", "RETURN" };
    for (int k = 0; k < 4; ++k)
    {
        // Boxes 102 wide at a pitch of 110 start at x 67, 177, 287 and 397, leaving gaps of 8
        // pixels; their edges lie at x and x + 101.
        const int x = 67 + 110 * k;
        EXPECT_TRUE (showsBox (image, { x, 174, 102, 35 }, 10.0f, labels[k]));
        EXPECT_TRUE (colourAt (image, x, 190, line)) << "left edge of box " << k;
        EXPECT_TRUE (colourAt (image, x + 101, 190, line)) << "right edge of box " << k;
        // x - 1 is the last gap pixel before box k, which must stay strip; for the first box that
        // is x 66.
        EXPECT_TRUE (colourAt (image, x - 1, 180, strip)) << "gap before box " << k;
    }
    // x 173 + 110k lies inside the gap between box k, which ends at 168 + 110k, and box k + 1,
    // which starts at 177 + 110k.
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE (notColourAt (image, 173 + 110 * k, 191, strip)) << "connector " << k;

    // The title sits in the same 440 by 20 area at (65, 127) for every product.
    EXPECT_TRUE (showsText (image, { 65, 127, 440, 20 }, title, 10.0f, "DYNAMICS / DETECTOR ARCHITECTURE"));
}

// The detector products' middle boxes, and the paths under the boxes of 2 and 5 only.
TEST (SectionIllustration, DynamicsDiagramsOfTwoToTen)
{
    // Each case gives the expected labels of the second and third boxes and which of the two extra
    // paths is drawn.
    const struct
    {
        int product;
        const char* second;
        const char* third;
        bool returnPath, bypassPath;
    } cases[] = {
        { 2, "DETECTOR", "GAIN", true, false },   { 3, "DETECTOR", "GAIN", false, false },
        { 4, "DETECTOR", "GAIN", false, false },  { 5, "DETECTOR", "GAIN", false, true },
        { 6, "FAST / SLOW", "TRANSIENT", false, false }, { 7, "HYSTERESIS", "GATE", false, false },
        { 9, "LOOKAHEAD", "LIMIT", false, false }, { 10, "3 BANDS", "COMPRESSION", false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("product " + std::to_string (c.product));
        const auto image = illustrate (c.product);
        EXPECT_TRUE (showsBox (image, { 67, 174, 102, 35 }, 10.0f, "INPUT"));
        EXPECT_TRUE (showsBox (image, { 177, 174, 102, 35 }, 10.0f, c.second));
        EXPECT_TRUE (showsBox (image, { 287, 174, 102, 35 }, 10.0f, c.third));
        EXPECT_TRUE (showsBox (image, { 397, 174, 102, 35 }, 10.0f, "RETURN"));

        // Return path: down from the third box at x 330, back to the second at x 225.
        EXPECT_EQ (image.getPixelAt (330, 220) != strip, c.returnPath);
        // Pixel (270, 226) lies where both paths run under the boxes, so it is drawn when either
        // of them is.
        EXPECT_EQ (image.getPixelAt (270, 226) != strip, c.returnPath || c.bypassPath);
        // Bypass path: from under the first box at x 115 to under the fourth at x 448.
        EXPECT_EQ (image.getPixelAt (115, 220) != strip, c.bypassPath);
        // x 115 and x 448 are the two ends of the bypass, below the first and the fourth box.
        EXPECT_EQ (image.getPixelAt (448, 220) != strip, c.bypassPath);
    }
}

TEST (SectionIllustration, SignalDiagramsForEveryOtherProduct)
{
    // Ids 0, 1, 14, 63 and -1 all expect the labels INPUT, SHAPING and RETURN; the others expect
    // their own three.
    const struct
    {
        int product;
        const char* boxes[3];
    } cases[] = {
        { 0, { "INPUT", "SHAPING", "RETURN" } },
        { 1, { "INPUT", "SHAPING", "RETURN" } },
        { 14, { "INPUT", "SHAPING", "RETURN" } },
        { 63, { "INPUT", "SHAPING", "RETURN" } },
        { -1, { "INPUT", "SHAPING", "RETURN" } },
        { 19, { "DRIVE", "4-POLE LADDER", "ENVELOPE FOLLOW" } },
        { 30, { "SAMPLE CLOCK", "QUANTIZATION", "FILTER" } },
        { 39, { "4 TAP POSITIONS", "GAIN / PAN", "FEEDBACK" } },
        { 51, { "KEY / SCALE", "DUAL HARMONY", "SPREAD" } },
        { 60, { "9 TONEWHEELS", "PERCUSSION", "ROTARY" } },
        { 62, { "PITCH DROP", "DRIVE / CLICK", "AMPLITUDE" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("product " + std::to_string (c.product));
        const auto image = illustrate (c.product);
        for (int k = 0; k < 3; ++k)
        {
            // Three boxes 130 wide at a pitch of 145 start at x 72, 217 and 362, 48 high from y
            // 166.
            const int x = 72 + 145 * k;
            EXPECT_TRUE (showsBox (image, { x, 166, 130, 48 }, 11.0f, c.boxes[k]));
            // x + 65 is the middle of each box's top edge, which must be drawn.
            EXPECT_TRUE (notColourAt (image, x + 65, 166, strip)) << "top edge of box " << k;
        }
        // x 60 lies 12 pixels left of the first box and must stay background.
        EXPECT_TRUE (colourAt (image, 60, 190, strip));
        EXPECT_TRUE (showsText (image, { 65, 127, 440, 20 }, title, 10.0f, "SIGNAL ARCHITECTURE / ILLUSTRATION"));
    }
}

// Every id gets its drawing's title in the same place.
TEST (SectionIllustration, EveryProductHasItsTitle)
{
    // Each group of ids shares one title; the last group also holds -1 and 1000, which must get
    // the signal title too.
    const struct
    {
        std::initializer_list<int> products;
        const char* text;
    } titles[] = {
        { { 2, 3, 4, 5, 6, 7, 8, 9, 10 }, "DYNAMICS / DETECTOR ARCHITECTURE" },
        { { 21, 22, 36 }, "TAPE / DECORATIVE REELS" },
        { { 23 }, "CASSETTE / DECORATIVE TRANSPORT" },
        { { 31 }, "CHAMBER / SPACE ILLUSTRATION" },
        { { 34 }, "ROOM / SPACE ILLUSTRATION" },
        { { 35 }, "HALL / SPACE ILLUSTRATION" },
        { { 40 }, "SHIMMER / SPACE ILLUSTRATION" },
        { { 32 }, "PLATE / MECHANICAL ILLUSTRATION" },
        { { 33 }, "SPRINGS / MECHANICAL ILLUSTRATION" },
        { { 44 }, "HORN / ROTOR ILLUSTRATION" },
        { { 52, 53, 54 }, "CABINET / DECORATIVE GRILLE" },
        { { 61 }, "GM VOICE MAP / DECORATIVE PADS" },
        { { -1, 0, 1, 11, 18, 19, 20, 24, 30, 37, 39, 41, 43, 45, 48, 49, 51, 55, 60, 62, 63, 1000 },
          "SIGNAL ARCHITECTURE / ILLUSTRATION" },
    };

    // Every id is painted afresh and checked in the same title area.
    for (const auto& t : titles)
        for (int product : t.products)
            EXPECT_TRUE (showsText (illustrate (product), { 65, 127, 440, 20 }, title, 10.0f, t.text))
                << "product " << product;
}

// One telling pixel or text per device drawing.
TEST (SectionIllustration, DeviceDrawings)
{
    // Shorthand for a pixel that still has the strip colour.
    const auto unchanged = [] (const juce::Image& image, int x, int y) { return colourAt (image, x, y, strip); };

    // Reels: hubs and spokes in the reel colour; 22 has the larger reels.
    for (int product : { 21, 22, 36 })
    {
        const auto image = illustrate (product);
        EXPECT_TRUE (colourAt (image, 155, 185, reel)) << product;
        EXPECT_TRUE (colourAt (image, 385, 185, reel)) << product;
        EXPECT_TRUE (colourAt (image, 247, 220, line)) << "tape head, " << product;
        // The probe at (190, 185) must be reel colour for 22 and must not be for 21 and 36.
        EXPECT_EQ (image.getPixelAt (190, 185) == reel, product == 22) << product;
    }

    const auto cassette = illustrate (23);
    // x 77 on row 188 must be the line colour, while x 170 and 218 on the same row are filled in
    // the reel colour.
    EXPECT_TRUE (colourAt (cassette, 77, 188, line));
    EXPECT_TRUE (colourAt (cassette, 170, 188, reel));
    EXPECT_TRUE (colourAt (cassette, 218, 188, reel)) << "the tape window is drawn in the reel colour";

    // Rooms: the back wall sits `inset` inside the front; the hall adds columns.
    const struct
    {
        int product, inset;
    } rooms[] = { { 31, 28 }, { 34, 45 }, { 35, 12 }, { 40, 28 } };
    // The front wall is probed at x 88 and the back wall at 88 + inset, for example 116 for
    // product 31; 3 pixels left of the back wall must stay background.
    for (const auto& room : rooms)
    {
        const auto image = illustrate (room.product);
        EXPECT_TRUE (colourAt (image, 88, 190, line)) << room.product;
        EXPECT_TRUE (colourAt (image, 88 + room.inset, 190, line)) << room.product;
        EXPECT_TRUE (unchanged (image, 88 + room.inset - 3, 190)) << room.product;
        // x 120 on row 190 is the line colour only for product 35, and (190, 191) is drawn only
        // for product 40.
        EXPECT_EQ (image.getPixelAt (120, 190) == line, room.product == 35) << room.product;
        EXPECT_EQ (image.getPixelAt (190, 191) != strip, room.product == 40) << room.product;
    }

    const auto plate = illustrate (32);
    EXPECT_TRUE (colourAt (plate, 120, 190, line));
    EXPECT_TRUE (notColourAt (plate, 112, 164, strip)) << "suspension";

    const auto springs = illustrate (33);
    // (120, 150) must stay background.
    EXPECT_TRUE (unchanged (springs, 120, 150));
    int crossings = 0;
    // Counts drawn pixels on row 190 from x 110 to 429; more than 50 of these 320 must be drawn.
    for (int x = 110; x < 430; ++x)
        crossings += springs.getPixelAt (x, 190) != strip ? 1 : 0;
    EXPECT_GT (crossings, 50);

    const auto horn = illustrate (44);
    // The three probes need a drawn pixel at (202, 163), the reel colour at (350, 191) and the
    // line colour at (93, 200).
    EXPECT_TRUE (notColourAt (horn, 202, 163, strip));
    EXPECT_TRUE (colourAt (horn, 350, 191, reel));
    EXPECT_TRUE (colourAt (horn, 93, 200, line)) << "grille";

    // Cabinets with three, two and one speakers; a cone shows at the top of each.
    const struct
    {
        // Each cabinet lists the x positions on row 179 that must show a cone and those that must
        // stay background.
        int product;
        std::initializer_list<int> cones, empty;
    } cabinets[] = { { 52, { 170, 275, 380 }, {} }, { 53, { 222, 327 }, { 275 } }, { 54, { 275 }, { 170, 380 } } };
    for (const auto& cabinet : cabinets)
    {
        const auto image = illustrate (cabinet.product);
        for (int x : cabinet.cones)
            EXPECT_TRUE (notColourAt (image, x, 179, strip)) << cabinet.product << " at " << x;
        for (int x : cabinet.empty)
            EXPECT_TRUE (unchanged (image, x, 179)) << cabinet.product << " at " << x;
    }

    const auto pads = illustrate (61);
    const char* labels[] = { "KICK", "SNARE", "CLAP", "HAT", "TOM", "METAL" };
    for (int j = 0; j < 6; ++j)
    {
        // Six pads in two rows of three, each 126 by 34 at x 78 + 138 × column and y 151 + 40 ×
        // row; for j = 4 that is column 1, row 1, at (216, 191).
        const juce::Rectangle<int> pad (78 + 138 * (j % 3), 151 + 40 * (j / 3), 126, 34);
        // The pad fill is probed 6 pixels right of and 3 below each pad's top-left corner.
        EXPECT_TRUE (colourAt (pads, pad.getX() + 6, pad.getY() + 3, juce::Colour (0xff344441))) << labels[j];
        // Labels are compared inside pad.reduced (4), so the pad's edge is left out.
        EXPECT_TRUE (showsText (pads, pad, juce::Colour (0xffd3d6c5), 11.0f, labels[j], pad.reduced (4)));
    }
}

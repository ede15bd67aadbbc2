/*
 * Checks layoutPanel and canvasHeight against fixed geometry: the section table that places each
 * product's parameters by index, the full-width sections added for parameters the table leaves
 * out, and the caps on sections and controls. Descriptors come either from the catalog or from
 * withParameters, which sets only the parameter count. This shows that table placement does not
 * depend on the count, while fallback sections do. Worked rectangles pin the arithmetic: sections
 * inset 8 units, captions 32 below the section top and 34 high, controls 3 units inside their
 * column and 108 high, rows 148 apart.
 */
#include "catalog/Catalog.h"
#include "hardware/PanelLayout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

using juce::Rectangle;
using vykhardware::canvasHeight;
using vykhardware::layoutPanel;
using vykhardware::PanelLayout;

namespace
{
// Value-initialised, so every field but parameterCount is zero or null.
vyksuite::ProductDescriptor withParameters (int count)
{
    vyksuite::ProductDescriptor d {};
    d.parameterCount = count;
    return d;
}

// Titles are compared as C strings; fallback sections carry the title ADDITIONAL CONTROL.
int countSections (const PanelLayout& layout, const char* title)
{
    int n = 0;
    for (int i = 0; i < layout.sectionCount; ++i)
        n += std::strcmp (layout.sections[i].title, title) == 0 ? 1 : 0;
    return n;
}

// An unplaced control is left as an empty rectangle, so a positive size marks a placed one.
bool placed (const Rectangle<int>& r)
{
    return r.getWidth() > 0 && r.getHeight() > 0;
}
} // namespace

TEST (PanelLayout, DeEsserMatchesTheWorkedExample)
{
    const auto layout = layoutPanel (8, vyksuite::describeProduct (8));

    ASSERT_EQ (layout.sectionCount, 2);
    EXPECT_STREQ (layout.sections[0].title, "SIBILANCE BAND");
    // The inner width, 420 - 16 = 404, splits into thirds of 134.67. Each edge is truncated on its
    // own, giving columns at 58, 192, 327 and 462 and widths of 134, 135 and 135.
    EXPECT_EQ (layout.sections[0].bounds, Rectangle<int> (50, 270, 420, 186));
    EXPECT_STREQ (layout.sections[1].title, "ATTENUATION");
    EXPECT_EQ (layout.sections[1].bounds, Rectangle<int> (485, 270, 365, 334));
    // Slots past sectionCount hold an empty title.
    EXPECT_STREQ (layout.sections[2].title, "");
    EXPECT_EQ (layout.bottom, 604);
    EXPECT_EQ (canvasHeight (8, layout), 649);

    const struct
    {
        // Parameters land in table order, not index order: section 0 takes 0, 4 and 3, and section
        // 1 takes 1, 2, 5 and 6.
        int index;
        Rectangle<int> caption, control;
    } expected[] = {
        { 0, { 58, 302, 134, 34 }, { 61, 338, 128, 108 } },
        { 4, { 192, 302, 135, 34 }, { 195, 338, 129, 108 } },
        { 3, { 327, 302, 135, 34 }, { 330, 338, 129, 108 } },
        { 1, { 493, 302, 174, 34 }, { 496, 338, 168, 108 } },
        { 2, { 667, 302, 175, 34 }, { 670, 338, 169, 108 } },
        { 5, { 493, 450, 174, 34 }, { 496, 486, 168, 108 } },
        { 6, { 667, 450, 175, 34 }, { 670, 486, 169, 108 } },
    };
    for (const auto& e : expected)
    {
        EXPECT_EQ (layout.captionBounds[e.index], e.caption) << "parameter " << e.index;
        // Controls sit 2 below their 34-high caption and 3 in from each side: a caption at 58, 302
        // with width 134 gives a control at 61, 338 with width 128.
        EXPECT_EQ (layout.controlBounds[e.index], e.control) << "parameter " << e.index;
    }
    // Controls the table does not use stay default-constructed, empty and at the origin.
    for (int i = 7; i < PanelLayout::maxControls; ++i)
        EXPECT_TRUE (layout.controlBounds[i].isEmpty() && layout.controlBounds[i].getPosition().isOrigin()) << i;
}

// The design heights of every product of the section table, with exactly the parameters
// that its sections place.
TEST (PanelLayout, EveryTableProductHasItsDesignHeight)
{
    const struct
    {
        int product;
        int height;
    } table[] = {
        { 2, 501 }, { 3, 649 }, { 4, 649 }, { 5, 581 }, { 6, 601 }, { 7, 649 }, { 8, 649 }, { 9, 571 },
        { 10, 649 }, { 11, 779 }, { 12, 779 }, { 13, 631 }, { 14, 671 }, { 15, 779 }, { 16, 831 },
        { 17, 779 }, { 18, 631 }, { 19, 571 }, { 20, 649 }, { 21, 566 }, { 22, 581 }, { 23, 561 },
        { 24, 586 }, { 25, 571 }, { 26, 501 }, { 27, 566 }, { 28, 649 }, { 29, 601 }, { 30, 649 },
        { 31, 561 }, { 32, 581 }, { 33, 581 }, { 34, 501 }, { 35, 649 }, { 36, 601 }, { 37, 581 },
        { 38, 797 }, { 39, 797 }, { 40, 551 }, { 41, 561 }, { 42, 591 }, { 43, 561 }, { 44, 571 },
        { 45, 551 }, { 46, 591 }, { 47, 561 }, { 48, 591 }, { 49, 591 }, { 50, 576 }, { 51, 797 },
        { 52, 571 }, { 53, 591 }, { 54, 561 }, { 55, 931 }, { 56, 931 }, { 57, 1081 }, { 58, 781 },
        { 59, 851 }, { 60, 981 }, { 61, 781 }, { 62, 851 },
    };

    for (const auto& row : table)
    {
        SCOPED_TRACE ("product " + std::to_string (row.product));
        // A count of zero still yields the table's sections and controls, so the table alone shows
        // how many parameters the product has.
        const auto own = layoutPanel (row.product, withParameters (0));
        ASSERT_GT (own.sectionCount, 0);

        int count = 0;
        // Placed controls must form an unbroken run from index 0; the length of that run becomes
        // the count passed back in.
        while (count < PanelLayout::maxControls && placed (own.controlBounds[count]))
            ++count;
        for (int i = count; i < PanelLayout::maxControls; ++i)
            EXPECT_FALSE (placed (own.controlBounds[i])) << "parameter " << i << " placed after a gap";

        const auto layout = layoutPanel (row.product, withParameters (count));
        // With exactly that count no fallback section is added, and the height must match the
        // design.
        EXPECT_EQ (countSections (layout, "ADDITIONAL CONTROL"), 0);
        EXPECT_EQ (canvasHeight (row.product, layout), row.height);

        // The equalisers, 11 to 18, start their sections at y 400 and all others at 270.
        const int top = row.product >= 11 && row.product <= 18 ? 400 : 270;
        int highest = 100000;
        for (int i = 0; i < layout.sectionCount; ++i)
        {
            highest = std::min (highest, layout.sections[i].bounds.getY());
            EXPECT_GE (layout.sections[i].bounds.getX(), 50);
            EXPECT_LE (layout.sections[i].bounds.getRight(), 1050);
        }
        EXPECT_EQ (highest, top);
    }
}

TEST (PanelLayout, SectionsKeepTheirWidthAndRowsWhateverTheirFill)
{
    // One column and two rows: 2 x 148 + 38 high.
    const auto fuzz = layoutPanel (28, withParameters (5));
    EXPECT_EQ (fuzz.sections[0].bounds, Rectangle<int> (50, 270, 360, 334));
    // Control 1 falls in the second row, one 148-unit step below the first row's 338, hence y 486.
    EXPECT_EQ (fuzz.controlBounds[1], Rectangle<int> (61, 486, 338, 108));

    // A single control in a one-column section spans the section's inner width.
    const auto octaves = layoutPanel (16, withParameters (13));
    ASSERT_EQ (octaves.sectionCount, 3);
    // The inner width is 240 - 16 = 224, so the caption spans all of it from x 438.
    EXPECT_EQ (octaves.sections[2].bounds, Rectangle<int> (430, 600, 240, 186));
    EXPECT_EQ (octaves.captionBounds[12], Rectangle<int> (438, 632, 224, 34));

    // Columns tile the inner width although their edges are truncated one by one.
    const auto deEsser = layoutPanel (8, vyksuite::describeProduct (8));
    EXPECT_EQ (deEsser.captionBounds[0].getRight(), deEsser.captionBounds[4].getX());
    EXPECT_EQ (deEsser.captionBounds[4].getRight(), deEsser.captionBounds[3].getX());
    // The last column ends at the section's right edge less its 8-unit inset, at 462.
    EXPECT_EQ (deEsser.captionBounds[3].getRight(), 50 + 420 - 8);
}

TEST (PanelLayout, UnplacedParametersGetStackedFullWidthSections)
{
    // No table row: every parameter gets its own section, 202 units apart.
    const auto fallback = layoutPanel (0, withParameters (2));
    ASSERT_EQ (fallback.sectionCount, 2);
    EXPECT_STREQ (fallback.sections[0].title, "ADDITIONAL CONTROL");
    EXPECT_EQ (fallback.sections[0].bounds, Rectangle<int> (50, 276, 1000, 186));
    EXPECT_EQ (fallback.sections[1].bounds, Rectangle<int> (50, 478, 1000, 186));
    EXPECT_EQ (fallback.captionBounds[1], Rectangle<int> (58, 510, 984, 34));
    EXPECT_EQ (fallback.controlBounds[1], Rectangle<int> (61, 546, 978, 108));
    // 478 + 186.
    EXPECT_EQ (fallback.bottom, 664);

    const auto empty = layoutPanel (0, withParameters (0));
    EXPECT_EQ (empty.sectionCount, 0);
    EXPECT_EQ (empty.bottom, 260);
    // The canvas is 45 units taller than the bottom: 260 + 45 = 305, just as 604 + 45 = 649 for
    // the de-esser.
    EXPECT_EQ (canvasHeight (0, empty), 305);
    // Product 63 has no table row either and gets the same minimal canvas.
    EXPECT_EQ (canvasHeight (63, layoutPanel (63, withParameters (0))), 305);

    // A catalog that lists more parameters than the table places.
    const auto deEsser = layoutPanel (8, withParameters (9));
    ASSERT_EQ (deEsser.sectionCount, 4);
    EXPECT_EQ (deEsser.sections[2].bounds, Rectangle<int> (50, 620, 1000, 186));
    EXPECT_EQ (deEsser.sections[3].bounds, Rectangle<int> (50, 822, 1000, 186));
    EXPECT_EQ (deEsser.bottom, 1008);
}

TEST (PanelLayout, NeverWritesMoreThanSixteenSections)
{
    // Only 16 fallback sections are written, so controls 0 to 15 are placed and the rest are not.
    // The bottom is 276 + 15 x 202 + 186 = 3492.
    for (int count : { 32, 40 })
    {
        const auto layout = layoutPanel (0, withParameters (count));
        EXPECT_EQ (layout.sectionCount, PanelLayout::maxSections);
        EXPECT_TRUE (placed (layout.controlBounds[15]));
        EXPECT_FALSE (placed (layout.controlBounds[16]));
        EXPECT_EQ (layout.bottom, 276 + 15 * 202 + 186);
    }

    // Six table sections leave room for ten more.
    const auto fm = layoutPanel (57, withParameters (32));
    EXPECT_EQ (fm.sectionCount, PanelLayout::maxSections);
    // The last section written holds parameter 25; parameter 26 stays unplaced.
    EXPECT_TRUE (placed (fm.controlBounds[25]));
    EXPECT_FALSE (placed (fm.controlBounds[26]));

    // A negative count yields no sections, the same as zero.
    EXPECT_EQ (layoutPanel (0, withParameters (-3)).sectionCount, 0);
}

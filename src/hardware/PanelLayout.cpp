#include "PanelLayout.h"

#include "PanelSectionTable.h"

#include <algorithm>

namespace vykhardware
{
namespace
{
constexpr int rowPitch = 148;
constexpr int sectionPadding = 38;
constexpr int sectionAreaLeft = 50;

/** The equalisers show the spectrum view and their level line above the sections. */
int sectionAreaTop (ProductId product) noexcept
{
    return product >= 11 && product <= 18 ? 400 : 270;
}

/** Appends a frame unless the record is full: the fallback below adds one frame per
    unplaced parameter, which could otherwise run past the end of `sections`. */
bool appendSection (PanelLayout& layout, const char* title, juce::Rectangle<int> bounds) noexcept
{
    if (layout.sectionCount >= PanelLayout::maxSections)
        return false;

    layout.sections[layout.sectionCount++] = { bounds, title };
    return true;
}

void addSection (PanelLayout& layout, const detail::SectionRow& row, int top) noexcept
{
    const int n = row.parameters.count;
    const int c = row.columns;
    const int w = row.width;
    const int rows = (n + c - 1) / c;

    appendSection (layout, row.title, { sectionAreaLeft + row.x, top + row.y, w, rows * rowPitch + sectionPadding });

    for (int k = 0; k < n; ++k)
    {
        const int index = row.parameters.values[k];
        if (index < 0 || index >= PanelLayout::maxControls)
            continue;

        const int column = k % c;
        const int rowTop = top + row.y + rowPitch * (k / c);
        const int m = (w - 16) * column;
        // Both column edges are truncated on their own, so neighbouring widths may differ
        // by one unit while the columns still tile the inner width exactly.
        const int left = row.x + 58 + m / c;
        const int columnWidth = (m + w - 16) / c - m / c;

        layout.captionBounds[index] = { left, rowTop + 32, columnWidth, 34 };
        layout.controlBounds[index] = { left + 3, rowTop + 68, columnWidth - 6, 108 };
    }

    layout.bottom = std::max (layout.bottom, top + row.y + rows * rowPitch + sectionPadding);
}

/** Every parameter that no section placed gets a full-width frame of its own below the
    others, so that each of the first 32 parameters can be reached on the panel. */
void placeRemainingParameters (PanelLayout& layout, int parameterCount) noexcept
{
    int h = layout.bottom + 16;
    const int count = std::min (parameterCount, PanelLayout::maxControls);

    for (int i = 0; i < count; ++i)
    {
        const auto& control = layout.controlBounds[i];
        if (control.getWidth() > 0 && control.getHeight() > 0)
            continue;

        if (! appendSection (layout, "ADDITIONAL CONTROL", { sectionAreaLeft, h, 1000, 186 }))
            break;

        layout.captionBounds[i] = { 58, h + 32, 984, 34 };
        layout.controlBounds[i] = { 61, h + 68, 978, 108 };
        layout.bottom = std::max (layout.bottom, h + 186);
        h = layout.bottom + 16;
    }
}
} // namespace

PanelLayout layoutPanel (ProductId product, const ProductDescriptor& descriptor)
{
    PanelLayout layout;
    const int top = sectionAreaTop (product);

    for (const auto& row : detail::panelSectionTable())
        if (row.product == product)
            addSection (layout, row, top);

    placeRemainingParameters (layout, descriptor.parameterCount);
    return layout;
}

int canvasHeight (ProductId product, const PanelLayout& layout) noexcept
{
    return layout.bottom + (product >= 55 && product <= 62 ? 125 : 45);
}
} // namespace vykhardware

#pragma once

#include "catalog/ProductId.h"

#include <initializer_list>
#include <span>

namespace vykhardware::detail
{
/** Parameter indices of one section, in placement order. */
struct SectionParameters
{
    static constexpr int capacity = 12;

    constexpr SectionParameters (std::initializer_list<int> indices)
    {
        for (int index : indices)
            if (count < capacity)
                values[count++] = index;
    }

    int values[capacity] {};
    int count = 0;
};

/** One row of the section table: a titled frame of a product, its offset (x, y) from the
    section area's origin, its width and its number of control columns. */
struct SectionRow
{
    vyksuite::ProductId product;
    const char* title;
    int x;
    int y;
    int width;
    int columns;
    SectionParameters parameters;
};

/** Every product's sections, grouped by product and in drawing order within a product. */
std::span<const SectionRow> panelSectionTable() noexcept;
} // namespace vykhardware::detail

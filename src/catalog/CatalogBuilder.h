#pragma once

#include "ProductDescriptor.h"

#include <cstring>
#include <span>

namespace vyksuite::detail
{
/** A record whose every byte is zero, padding included, so that two records built the
    same way compare equal byte for byte. */
inline ProductDescriptor emptyRecord (std::uint32_t panelColour) noexcept
{
    ProductDescriptor d;
    std::memset (&d, 0, sizeof (d));
    d.panelColour = panelColour;
    return d;
}

/** Copies parameter rows field by field (never the padding) into the record. */
inline void setParameters (ProductDescriptor& d, std::span<const ParameterSpec> rows) noexcept
{
    int count = 0;
    for (const auto& row : rows)
    {
        if (count == ProductDescriptor::maxParameters)
            break;
        auto& p = d.parameters[count++];
        p.id = row.id;
        p.name = row.name;
        p.minimum = row.minimum;
        p.maximum = row.maximum;
        p.defaultValue = row.defaultValue;
        p.unit = row.unit;
    }
    d.parameterCount = count;
}
} // namespace vyksuite::detail

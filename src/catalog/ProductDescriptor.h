#pragma once

#include "ParameterSpec.h"

#include <cstdint>

namespace vyksuite
{
/** The catalog record of one product: a plain value with no owned memory.

    The index of a parameter in `parameters` is the contract between the host parameters,
    the engine and the window; entries from `parameterCount` on are all zero. */
struct ProductDescriptor
{
    static constexpr int maxParameters = 32;

    const char* name;
    const char* description;
    ParameterSpec parameters[maxParameters];
    std::int32_t parameterCount;
    std::uint32_t panelColour;
};
} // namespace vyksuite

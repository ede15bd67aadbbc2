#pragma once

namespace vyksuite
{
/** One parameter of a product, in display units. All strings are static literals. */
struct ParameterSpec
{
    const char* id;
    const char* name;
    float minimum;
    float maximum;
    float defaultValue;
    const char* unit;
};
} // namespace vyksuite

#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <optional>

namespace vykplugin
{
/** The state tree held by the stored form of a state (the framework's "VC2!" envelope around
    the XML text, as copyXmlToBinary writes it), or an invalid tree when the bytes hold none:
    no envelope, text that isAcceptableStateText refuses, XML that does not parse, or a root
    element other than "VykState". Reads exactly the bytes given, whatever they contain. */
juce::ValueTree readStoredState (const void* data, std::size_t sizeInBytes);

/** The "product" property of a stored state as an int, read as the framework reads ints
    (leading spaces, a sign, digits; "8x" reads 8, "" reads 0), or whenMissing when the
    property is absent. A number outside the int range is no product: nullopt. */
std::optional<int> readStoredProduct (const juce::ValueTree& state, int whenMissing);
} // namespace vykplugin

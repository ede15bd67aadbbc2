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

/** A number of a stored state (a parameter's "value"), read as the framework reads a number
    from text (leading spaces, then a decimal number, "nan" or "inf"; text without a number
    reads 0; too large reads as infinity, too small as 0) but without the framework's integer
    overflow on an exponent of many digits. */
double readStoredNumber (const juce::var& value);
} // namespace vykplugin

#include "StoredState.h"

#include "StateTextCheck.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <charconv>
#include <climits>
#include <cstdint>
#include <limits>
#include <string_view>

namespace vykplugin
{
namespace
{
/** "VC2!", the magic number that copyXmlToBinary writes first. */
constexpr std::uint32_t envelopeMagic = 0x21324356;
constexpr std::size_t envelopeHeaderBytes = 8;
} // namespace

juce::ValueTree readStoredState (const void* data, std::size_t sizeInBytes)
{
    // The envelope as getXmlFromBinary reads it, which cannot be used itself: it hands the
    // text to the parser unchecked.
    if (data == nullptr || sizeInBytes <= envelopeHeaderBytes)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != envelopeMagic)
        return {};

    // The framework treats the stored length as a signed int.
    // The framework treats the stored length as a signed int.
    const auto storedLength = juce::ByteOrder::littleEndianInt (bytes + 4);
    if (storedLength == 0 || storedLength > static_cast<std::uint32_t> (INT_MAX))
        return {};

    // A host hands over whatever its project holds: nothing larger than a state can be is
    // even copied.
    const auto textBytes = std::min<std::size_t> (sizeInBytes - envelopeHeaderBytes, storedLength);
    if (textBytes > static_cast<std::size_t> (maxStateTextBytes))
        return {};
    const auto text = juce::String::fromUTF8 (bytes + envelopeHeaderBytes, static_cast<int> (textBytes));

    if (! isAcceptableStateText (text))
        return {};

    const auto xml = juce::parseXML (text);
    if (xml == nullptr || ! xml->hasTagName ("VykState"))
        return {};

    return juce::ValueTree::fromXml (*xml);
}

std::optional<int> readStoredProduct (const juce::ValueTree& state, int whenMissing)
{
    static const juce::Identifier product ("product");
    if (! state.hasProperty (product))
        return whenMissing;

    const auto text = state[product].toString();
    auto p = text.getCharPointer().findEndOfWhitespace();

    const bool negative = *p == '-';
    if (negative)
        ++p;

    std::int64_t magnitude = 0;
    for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
    {
        magnitude = magnitude * 10 + static_cast<int> (c - '0');
        if (magnitude > static_cast<std::int64_t> (INT_MAX) + 1)
            return std::nullopt;
    }

    const auto value = negative ? -magnitude : magnitude;
    if (value > INT_MAX)
        return std::nullopt;
    return static_cast<int> (value);
}

double readStoredNumber (const juce::var& value)
{
    if (! value.isString())
        return static_cast<double> (value);

    const auto text = value.toString();
    const char* first = text.toRawUTF8();
    const char* const last = first + text.getNumBytesAsUTF8();

    while (first < last && juce::CharacterFunctions::isWhitespace (*first))
        ++first;
    if (last - first > 1 && first[0] == '+' && first[1] != '-')
        ++first;

    double number = 0.0;
    const auto [end, error] = std::from_chars (first, last, number);

    if (error == std::errc::result_out_of_range)
    {
        const std::string_view digits (first, static_cast<std::size_t> (end - first));
        if (digits.find ("e-") != std::string_view::npos || digits.find ("E-") != std::string_view::npos)
            return 0.0;
        return (*first == '-' ? -1.0 : 1.0) * std::numeric_limits<double>::infinity();
    }

    return error == std::errc() ? number : 0.0;
}
} // namespace vykplugin

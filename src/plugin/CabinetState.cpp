/*
 * Turns the cabinet's taps into text for a stored state and back. encodeStoredImpulse writes each
 * tap's bits in little-endian byte order and base-64 encodes them. decodeStoredImpulse checks the
 * text's shape with declaredBytes before the framework decodes it, rebuilds the taps, and refuses
 * them if isStorable does, so a restore yields a whole valid impulse or nothing.
 */
#include "CabinetState.h"

#include "CabinetImpulse.h"

#include <cstring>
#include <string_view>

namespace vykplugin
{
namespace
{
/** The framework's base-64 digits, in the order of their values. */
constexpr std::string_view base64Digits = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

/** The byte count a well-formed stored impulse text declares, or 0 when the text is not
    well formed. */
std::size_t declaredBytes (std::string_view text)
{
    const auto dot = text.find ('.');
    // The declared count is one to four decimal digits before the first dot; a leading dot or a
    // later one means the text is not well formed.
    if (dot == std::string_view::npos || dot < 1 || dot > 4)
        return 0;

    std::size_t count = 0;
    for (const char c : text.substr (0, dot))
    {
        if (c < '0' || c > '9')
            return 0;
        count = count * 10 + static_cast<std::size_t> (c - '0');
    }
    // Only whole floats, from 1 up to maxTaps of them: 4 to 8192 bytes.
    if (count < 4 || count > cabinet::maxTaps * sizeof (float) || count % sizeof (float) != 0)
        return 0;

    const auto digits = text.substr (dot + 1);
    // Six bits per digit, rounded up: 8 bytes need (64 + 5) / 6 = 11 digits.
    if (digits.size() != (count * 8 + 5) / 6 || digits.find_first_not_of (base64Digits) != std::string_view::npos)
        return 0;
    return count;
}
} // namespace

juce::String encodeStoredImpulse (const std::vector<float>& taps)
{
    juce::MemoryBlock bytes (taps.size() * sizeof (float));
    auto* out = static_cast<char*> (bytes.getData());
    for (const float tap : taps)
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, &tap, sizeof (bits));
        // The same byte order on any host, so a stored state reads back the same on another
        // machine.
        bits = juce::ByteOrder::swapIfBigEndian (bits);
        std::memcpy (out, &bits, sizeof (bits));
        out += sizeof (bits);
    }
    return bytes.toBase64Encoding();
}

std::optional<std::vector<float>> decodeStoredImpulse (const juce::String& text)
{
    const std::string_view raw (text.toRawUTF8(), text.getNumBytesAsUTF8());
    const auto count = declaredBytes (raw);
    if (count == 0)
        return std::nullopt;

    juce::MemoryBlock bytes;
    // Text whose digits decode to a byte count other than the declared one is refused.
    if (! bytes.fromBase64Encoding (text) || bytes.getSize() != count)
        return std::nullopt;

    std::vector<float> taps (count / sizeof (float));
    const auto* in = static_cast<const char*> (bytes.getData());
    for (auto& tap : taps)
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, in, sizeof (bits));
        bits = juce::ByteOrder::swapIfBigEndian (bits);
        std::memcpy (&tap, &bits, sizeof (bits));
        in += sizeof (bits);
    }

    if (! cabinet::isStorable (taps.data(), taps.size()))
        return std::nullopt;
    return taps;
}
} // namespace vykplugin

#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace vykplugin
{
/** The text a state stores an impulse as: its taps as 32-bit little-endian floats, in the
    framework's base-64 form (the byte count in decimal, a dot, the six-bit digits). */
juce::String encodeStoredImpulse (const std::vector<float>& taps);

/** The taps of a stored impulse, or nothing when the text is not one the writer could have
    produced for 1 to 2048 storable taps. The form is checked before anything is decoded:
    the framework's decoder sizes its buffer from whatever count the text claims
    ("2000000000.A" would take 2 GB, "-4.AAAA" throws) and fills missing digits with zeros
    ("8192." alone would be a silent cabinet). So the text must be 1 to 4 decimal digits, a
    dot and exactly the digits that count of bytes needs, the count from 4 to 8192 and a
    multiple of 4; every decoded tap must be finite and at most 4.0 in magnitude. */
std::optional<std::vector<float>> decodeStoredImpulse (const juce::String& text);
} // namespace vykplugin

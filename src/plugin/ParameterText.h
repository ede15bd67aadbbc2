#pragma once

#include "catalog/ParameterSpec.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace vykplugin
{
/** A parameter's value as people read it, with its unit: as many decimals as the unit and
    the range call for ("6.50 kHz", "80 Hz", "-24.0 dB", "70 ms", "0.20 ms", "350 ms" for
    0.35 s, "100 %", "1.00 Q", "4.0:1", "1.00x", "0.25" without a unit). The same text in
    the window's value boxes and in the host. Never "-0". */
juce::String parameterText (const vyksuite::ParameterSpec& spec, float value);

/** Reads a typed value in the parameter's unit, with or without the unit: "6.5k", "6.5 kHz",
    "6500 Hz" and "6500" for a frequency, "-24" or "-24 dB", "0.5 s" for 500 ms, "4:1".
    A comma may stand for the decimal point. Returns nothing for text that is no such
    value; the value is not held to the range. */
std::optional<float> parseParameterText (const vyksuite::ParameterSpec& spec, const juce::String& text);
} // namespace vykplugin

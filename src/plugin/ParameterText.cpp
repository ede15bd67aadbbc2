#include "ParameterText.h"

#include <cmath>
#include <cstring>

namespace vykplugin
{
namespace
{
bool unitIs (const vyksuite::ParameterSpec& spec, const char* unit)
{
    return spec.unit != nullptr && std::strcmp (spec.unit, unit) == 0;
}

/** `value` with exactly `decimals` decimals, whatever the user's locale; a value that
    rounds to zero has no sign. */
juce::String fixed (double value, int decimals)
{
    const auto scale = static_cast<long long> (std::pow (10.0, decimals));
    const long long scaled = std::llround (std::abs (value) * static_cast<double> (scale));
    juce::String text;
    if (value < 0.0 && scaled != 0)
        text << "-";
    text << juce::String (scaled / scale);
    if (decimals > 0)
        text << "." << juce::String (scaled % scale).paddedLeft ('0', decimals);
    return text;
}

/** Decimals for units read on a logarithmic scale (frequencies, times): fewer as the value
    grows, so that about two to three digits show. */
int decimalsForMagnitude (double magnitude) noexcept
{
    return magnitude >= 10.0 ? 0 : (magnitude >= 1.0 ? 1 : 2);
}

/** `value` with decimals chosen by its own magnitude; a value that rounds across a
    threshold (9.996 becomes 10.0) takes the decimals of where it lands. */
juce::String byMagnitude (double value, int (*decimalsFor) (double) noexcept)
{
    int decimals = decimalsFor (std::abs (value));
    const double scale = std::pow (10.0, decimals);
    const double rounded = std::round (std::abs (value) * scale) / scale;
    decimals = decimalsFor (rounded);
    return fixed (value, decimals);
}

int decimalsForKilohertz (double magnitude) noexcept { return magnitude >= 10.0 ? 1 : 2; }
int decimalsForSeconds (double magnitude) noexcept { return magnitude >= 10.0 ? 1 : 2; }

/** Decimals for units read on a linear scale: the range's span decides, so that a step of
    about a thousandth of the range shows, never finer than the parameters' 0.001 step. */
int decimalsForSpan (const vyksuite::ParameterSpec& spec) noexcept
{
    const double span = static_cast<double> (spec.maximum) - static_cast<double> (spec.minimum);
    if (! (span > 0.0))
        return 2;
    const int decimals = 2 - static_cast<int> (std::floor (std::log10 (span)));
    return decimals < 0 ? 0 : (decimals > 3 ? 3 : decimals);
}

juce::String hertz (double value)
{
    if (std::round (std::abs (value)) >= 1000.0)
        return byMagnitude (value / 1000.0, decimalsForKilohertz) + " kHz";
    return byMagnitude (value, decimalsForMagnitude) + " Hz";
}

juce::String milliseconds (double value)
{
    return value == 0.0 ? juce::String ("0 ms") : byMagnitude (value, decimalsForMagnitude) + " ms";
}

/** Times in seconds below one second read better in milliseconds. */
juce::String seconds (double value)
{
    if (std::abs (value) < 1.0)
    {
        const auto asMilliseconds = milliseconds (value * 1000.0);
        if (asMilliseconds != "1000 ms" && asMilliseconds != "-1000 ms")
            return asMilliseconds;
    }
    return byMagnitude (value, decimalsForSeconds) + " s";
}

/** The number at the start of `text` (sign, digits, one decimal point or comma); `rest`
    receives what follows it. */
std::optional<double> leadingNumber (const juce::String& text, juce::String& rest)
{
    auto p = text.getCharPointer();
    double sign = 1.0;
    if (*p == '-' || *p == 0x2212)  // a typed or a typographic minus
    {
        sign = -1.0;
        ++p;
    }
    else if (*p == '+')
    {
        ++p;
    }

    double value = 0.0, fractionScale = 1.0;
    int digits = 0;
    bool inFraction = false;
    for (;; ++p)
    {
        const auto c = *p;
        if (c >= '0' && c <= '9')
        {
            if (++digits > 15)
                return std::nullopt;
            if (inFraction)
            {
                fractionScale /= 10.0;
                value += (c - '0') * fractionScale;
            }
            else
            {
                value = value * 10.0 + (c - '0');
            }
        }
        else if ((c == '.' || c == ',') && ! inFraction)
        {
            inFraction = true;
        }
        else
        {
            break;
        }
    }
    if (digits == 0)
        return std::nullopt;
    rest = juce::String (p);
    return sign * value;
}

/** The factor that a typed unit stands for, relative to the parameter's own unit. */
std::optional<double> unitFactor (const vyksuite::ParameterSpec& spec, const juce::String& typed)
{
    const auto u = typed.removeCharacters (" ").toLowerCase();
    if (u.isEmpty())
        return 1.0;
    if (unitIs (spec, "Hz"))
    {
        if (u == "hz")
            return 1.0;
        if (u == "k" || u == "khz")
            return 1000.0;
        return std::nullopt;
    }
    if (unitIs (spec, "ms"))
    {
        if (u == "ms")
            return 1.0;
        if (u == "s")
            return 1000.0;
        return std::nullopt;
    }
    if (unitIs (spec, "s"))
    {
        if (u == "s")
            return 1.0;
        if (u == "ms")
            return 0.001;
        return std::nullopt;
    }
    if (spec.unit != nullptr && u == juce::String (spec.unit).removeCharacters (" ").toLowerCase())
        return 1.0;
    return std::nullopt;
}
} // namespace

juce::String parameterText (const vyksuite::ParameterSpec& spec, float value)
{
    const auto v = static_cast<double> (value);
    if (! std::isfinite (v))
        return "--";
    if (unitIs (spec, "Hz"))
        return hertz (v);
    if (unitIs (spec, "ms"))
        return milliseconds (v);
    if (unitIs (spec, "s"))
        return seconds (v);
    if (unitIs (spec, "dB"))
        return fixed (v, 1) + " dB";
    if (unitIs (spec, ":1"))
        return fixed (v, 1) + ":1";
    if (unitIs (spec, "x"))
        return fixed (v, decimalsForSpan (spec)) + "x";

    const auto number = fixed (v, decimalsForSpan (spec));
    if (spec.unit == nullptr || spec.unit[0] == '\0')
        return number;
    return number + " " + spec.unit;
}

std::optional<float> parseParameterText (const vyksuite::ParameterSpec& spec, const juce::String& text)
{
    juce::String rest;
    const auto number = leadingNumber (text.trim(), rest);
    if (! number)
        return std::nullopt;
    const auto factor = unitFactor (spec, rest);
    if (! factor)
        return std::nullopt;
    const double value = *number * *factor;
    if (! std::isfinite (value) || std::abs (value) > 1.0e9)
        return std::nullopt;
    return static_cast<float> (value);
}
} // namespace vykplugin

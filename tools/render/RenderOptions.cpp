#include "RenderOptions.h"

#include "ToolSupport.h"

#include <charconv>
#include <cmath>

namespace vykrender
{
namespace
{
/** The whole text as an integer, or nullopt. */
std::optional<int> parseInteger (const juce::String& text)
{
    const auto s = text.toStdString();
    int value = 0;
    const auto [end, ec] = std::from_chars (s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty())
        return std::nullopt;
    return value;
}

/** The whole text as a finite number, or nullopt. */
std::optional<double> parseNumber (const juce::String& text)
{
    const auto s = text.trim().toStdString();
    double value = 0.0;
    const auto [end, ec] = std::from_chars (s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty() || ! std::isfinite (value))
        return std::nullopt;
    return value;
}
} // namespace

juce::String usageText()
{
    return "usage: vyk-render [options] INPUT OUTPUT\n"
           "Runs a Vyk plug-in over an audio file (WAV, AIFF or FLAC, mono or stereo) and writes\n"
           "a 32-bit float WAV file at the input's rate and channel count.\n"
           "\n"
           "options:\n"
           "  --product ID          product to run (default 8, Vyk Pellan De-Esser)\n"
           "  --set ID=VALUE        set a parameter, in the units shown by --list-params (repeatable)\n"
           "  --preset FILE         load a .vykpreset file first; --set values apply after it\n"
           "  --save-preset FILE    save the settings, after all options, as a .vykpreset file\n"
           "  --bypass              bypass the processing (the output is the input)\n"
           "  --block-size N        frames per processing block, 1 to 65536 (default 512)\n"
           "  --list-params         list the product's parameters and exit\n"
           "  --meter-log FILE.csv  write the meters of every block: input and output peak, gain reduction\n"
           "  --quiet               no progress bar and no summary\n"
           "  --help                show this text\n";
}

std::optional<RenderOptions> parseRenderArguments (const juce::StringArray& arguments, juce::String& error)
{
    RenderOptions options;
    juce::StringArray positional;

    auto valueOf = [&] (int& i, const juce::String& option) -> std::optional<juce::String>
    {
        if (i + 1 >= arguments.size())
        {
            error = option + " needs a value";
            return std::nullopt;
        }
        return arguments[++i];
    };

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& arg = arguments[i];

        if (arg == "--product")
        {
            const auto text = valueOf (i, arg);
            if (! text)
                return std::nullopt;
            const auto id = vyktools::parseProductId (*text, false, error);
            if (! id)
                return std::nullopt;
            options.productId = *id;
        }
        else if (arg == "--set")
        {
            const auto text = valueOf (i, arg);
            if (! text)
                return std::nullopt;
            const auto id = text->upToFirstOccurrenceOf ("=", false, false).trim();
            const auto valueText = text->fromFirstOccurrenceOf ("=", false, false);
            const auto value = parseNumber (valueText);
            if (! text->containsChar ('=') || id.isEmpty())
            {
                error = "--set needs ID=VALUE, not '" + *text + "'";
                return std::nullopt;
            }
            if (! value)
            {
                error = "--set " + id + ": '" + valueText + "' is not a number";
                return std::nullopt;
            }
            options.settings.push_back ({ id, *value });
        }
        else if (arg == "--preset" || arg == "--save-preset" || arg == "--meter-log")
        {
            const auto text = valueOf (i, arg);
            if (! text)
                return std::nullopt;
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (*text);
            (arg == "--preset" ? options.preset : arg == "--save-preset" ? options.savePreset : options.meterLog) = file;
        }
        else if (arg == "--block-size")
        {
            const auto text = valueOf (i, arg);
            if (! text)
                return std::nullopt;
            const auto size = parseInteger (*text);
            if (! size || *size < 1 || *size > 65536)
            {
                error = "--block-size needs a whole number from 1 to 65536, not '" + *text + "'";
                return std::nullopt;
            }
            options.blockSize = *size;
        }
        else if (arg == "--help" || arg == "-h")
        {
            options.help = true;
            return options;
        }
        else if (arg == "--bypass")
            options.bypass = true;
        else if (arg == "--list-params")
            options.listParameters = true;
        else if (arg == "--quiet")
            options.quiet = true;
        else if (arg.startsWith ("-") && arg.length() > 1)
        {
            error = "unknown option " + arg;
            return std::nullopt;
        }
        else
            positional.add (arg);
    }

    if (options.listParameters)
        return options;

    // Settings can be saved as a preset without rendering anything.
    if (positional.isEmpty() && options.savePreset != juce::File())
        return options;

    if (positional.size() != 2)
    {
        error = positional.size() < 2 ? "needs an INPUT and an OUTPUT file" : "too many file names: " + positional.joinIntoString (" ");
        return std::nullopt;
    }

    options.input = juce::File::getCurrentWorkingDirectory().getChildFile (positional[0]);
    options.output = juce::File::getCurrentWorkingDirectory().getChildFile (positional[1]);
    return options;
}
} // namespace vykrender

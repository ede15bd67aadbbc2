/*
 * Parses vyk-snapshot's command line into SnapshotOptions, checking each value as it is read and
 * returning nullopt with a one-line error at the first problem. Numbers go through strict helpers:
 * parseInt and parseDb reject any leftover text, and parseSize splits WxH and caps each side at
 * largestSide. An option that takes a value consumes the next argument, and the single bare
 * argument is the output file. The --ir check runs after the loop, so it sees the final product
 * id.
 */
#include "SnapshotOptions.h"

#include "ToolSupport.h"

#include "catalog/ProductId.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace vyksnapshot
{
namespace
{
// The largest width or height, in pixels, that --size accepts.
constexpr int largestSide = 8192;

bool parseInt (const juce::String& text, int& value)
{
    const auto t = text.trim();
    const auto digits = t.startsWithChar ('-') ? t.substring (1) : t;
    // Allows an optional leading minus and at most ten digits, so the 64-bit parse below cannot
    // overflow; "+5", "1e3" and "--5" all fail here.
    if (digits.isEmpty() || ! digits.containsOnly ("0123456789") || digits.length() > 10)
        return false;
    const auto v = t.getLargeIntValue();
    // Ten digits can still exceed int: "4294967296" passes the digit test and fails here.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int> (v);
    return true;
}

bool parseDb (const juce::String& text, std::optional<float>& value)
{
    const auto t = text.trim();
    const char* start = t.toRawUTF8();
    char* end = nullptr;
    const double v = std::strtod (start, &end);
    // strtod must consume the whole trimmed text: "-12.5" passes, "12dB" fails on its leftover,
    // "inf" and "nan" fail the finite test, and magnitudes above 1000 are refused.
    if (t.isEmpty() || end == start || *end != '\0' || ! std::isfinite (v) || std::abs (v) > 1000.0)
        return false;
    value = static_cast<float> (v);
    return true;
}

bool parseSize (const juce::String& text, int& width, int& height)
{
    // Splits at the first x in either case, so "800x600" and "800X600" give 800 and 600. Without
    // an x the height part is empty and parseInt fails.
    const auto w = text.upToFirstOccurrenceOf ("x", false, true);
    const auto h = text.fromFirstOccurrenceOf ("x", false, true);
    return parseInt (w, width) && parseInt (h, height) && width > 0 && height > 0 && width <= largestSide
           && height <= largestSide;
}
} // namespace

juce::String usageText()
{
    return "Usage: vyk-snapshot [--product ID] [--size WxH] [--input FILE] [--input-db X] [--output-db Y]\n"
           "                    [--reduction-db Z] [--ir FILE] OUT.png\n"
           "\n"
           "Opens the plug-in window of a Vyk product and writes a PNG image of the whole window.\n"
           "\n"
           "  --product ID        product id (default 8)\n"
           "  --size WxH          window size in pixels (default: the size the window opens at)\n"
           "  --input FILE        play an audio file through the product first, in real time for the\n"
           "                      window: the picture shows the meters and the equalisers' spectrum\n"
           "                      as they are when the file ends\n"
           "  --input-db X        input level shown by the meters, dBFS (default: silence, or the\n"
           "                      file's last block)\n"
           "  --output-db Y       output level shown by the meters, dBFS (default: as --input-db)\n"
           "  --reduction-db Z    gain reduction shown by the reduction meter, dB (default 0, or as\n"
           "                      the file left it)\n"
           "  --ir FILE           product 53: load a cabinet impulse response (WAV, AIFF or FLAC)\n"
           "                      first, as LOAD IR does; the window shows its name\n"
           "  --help              this text\n"
           "\n"
           "Needs a display; on a machine without one run it under xvfb-run.\n";
}

std::optional<SnapshotOptions> parseSnapshotArguments (const juce::StringArray& arguments, juce::String& error)
{
    SnapshotOptions options;
    bool haveOutput = false;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& arg = arguments[i];
        // Help returns at once, so any arguments after it are never checked.
        if (arg == "--help" || arg == "-h")
        {
            options.help = true;
            return options;
        }

        const bool takesValue = arg == "--product" || arg == "--size" || arg == "--input" || arg == "--input-db"
                                || arg == "--output-db" || arg == "--reduction-db" || arg == "--ir";
        if (takesValue)
        {
            // A value-taking option given as the last argument has no value to consume.
            if (i + 1 >= arguments.size())
            {
                error = arg + " needs a value";
                return std::nullopt;
            }
            const auto& value = arguments[++i];
            bool ok = false;
            if (arg == "--product")
            {
                // Every id of the catalog has a window, its fallback records' included.
                const auto id = vyktools::parseProductId (value, true, error);
                // parseProductId has already set error.
                if (! id)
                    return std::nullopt;
                options.productId = *id;
                continue;
            }
            // Relative names resolve against the working directory; an empty name is refused.
            if (arg == "--input" || arg == "--ir")
            {
                if (value.isEmpty())
                {
                    error = arg + " needs a file name";
                    return std::nullopt;
                }
                (arg == "--input" ? options.input : options.impulse) = juce::File::getCurrentWorkingDirectory().getChildFile (value);
                continue;
            }
            // Each value is written over any earlier one, so a repeated option keeps its last
            // value.
            if (arg == "--size")
                ok = parseSize (value, options.width, options.height);
            else if (arg == "--input-db")
                ok = parseDb (value, options.inputDb);
            else if (arg == "--output-db")
                ok = parseDb (value, options.outputDb);
            else
                ok = parseDb (value, options.reductionDb);

            if (! ok)
            {
                error = "invalid value for " + arg + ": \"" + value + "\"";
                return std::nullopt;
            }
            continue;
        }

        // A lone "-" is not treated as an option and is taken as the output name.
        if (arg.startsWith ("-") && arg.length() > 1)
        {
            error = "unknown option " + arg;
            return std::nullopt;
        }
        if (haveOutput)
        {
            error = "only one output file may be given";
            return std::nullopt;
        }
        options.output = juce::File::getCurrentWorkingDirectory().getChildFile (arg);
        haveOutput = true;
    }

    if (! haveOutput)
    {
        error = "no output file given";
        return std::nullopt;
    }
    // Checked after the loop, so --ir may come before or after --product.
    if (options.impulse != juce::File() && ! vyksuite::storesCabinet (options.productId))
    {
        error = "--ir loads an impulse response into product 53, the cabinet; product " + juce::String (options.productId)
                + " takes none";
        return std::nullopt;
    }
    return options;
}
} // namespace vyksnapshot

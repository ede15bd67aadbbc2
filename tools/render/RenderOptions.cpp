/*
 * Turns the render tool's command line into a RenderOptions record and supplies the usage text
 * that describes it. parseRenderArguments makes one pass over the arguments: it takes each
 * option's value from the next argument, checks its range at once, and collects everything else as
 * file names. It then checks how the options fit together and chooses an audio render with an
 * INPUT and an OUTPUT, an instrument render with a MIDI file and one OUTPUT, or saving a preset
 * with no file names. Help and parameter listing return before those checks.
 */
#include "RenderOptions.h"

#include "ToolSupport.h"

#include "catalog/ProductId.h"

#include <charconv>
#include <cmath>

namespace vykrender
{
namespace
{
/** The whole text as an integer, or nullopt. */
std::optional<int> parseInteger (const juce::String& text)
{
    // The text is not trimmed, so " 2" is refused. from_chars also refuses a leading plus sign and
    // reports an error for a value beyond int's range.
    const auto s = text.toStdString();
    int value = 0;
    const auto [end, ec] = std::from_chars (s.data(), s.data() + s.size(), value);
    // Anything left after the digits, as in "2x", makes the whole text invalid rather than reading
    // 2.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty())
        return std::nullopt;
    return value;
}

/** The whole text as a finite number, or nullopt. */
std::optional<double> parseNumber (const juce::String& text)
{
    // Unlike parseInteger, this trims, so "--set gain = -3" reads -3 once the id has been trimmed
    // too.
    const auto s = text.trim().toStdString();
    double value = 0.0;
    const auto [end, ec] = std::from_chars (s.data(), s.data() + s.size(), value);
    // from_chars accepts "inf" and "nan" as numbers, and the isfinite test then refuses them.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty() || ! std::isfinite (value))
        return std::nullopt;
    return value;
}
} // namespace

juce::String usageText()
{
    return "usage: vyk-render [options] INPUT OUTPUT\n"
           "       vyk-render --product ID --midi FILE.mid [options] OUTPUT\n"
           "Runs a Vyk plug-in over an audio file (WAV, AIFF or FLAC, mono or stereo) and writes\n"
           "a 32-bit float WAV file at the input's rate and channel count; an instrument plays a\n"
           "standard MIDI file instead. Latency is removed, so the output lines up with the input;\n"
           "reverbs, echoes and instruments ring on until the output stays below -100 dBFS for half\n"
           "a second, at most their tail length.\n"
           "\n"
           "options:\n"
           "  --product ID          product to run (default 8, Vyk Pellan De-Esser)\n"
           "  --set ID=VALUE        set a parameter, in the units shown by --list-params (repeatable)\n"
           "  --preset FILE         load a .vykpreset file first; --set values apply after it\n"
           "  --save-preset FILE    save the settings, after all options, as a .vykpreset file\n"
           "  --ir FILE             product 53: load a cabinet impulse response (WAV, AIFF or FLAC)\n"
           "                        as the LOAD IR button does, after --preset\n"
           "  --bypass              bypass the processing (the output is the input)\n"
           "  --block-size N        frames per processing block, 1 to 65536 (default 512)\n"
           "  --list-params         list the product's parameters and exit\n"
           "  --meter-log FILE.csv  write the meters of every block: input and output peak, gain reduction\n"
           "  --keep-latency        keep the product's latency at the start of the output\n"
           "  --tail SECONDS        the longest tail after the input or the last MIDI event, 0 to 3600\n"
           "                        (default: the product's tail length; 0 stops at the end)\n"
           "  --midi FILE.mid       play a standard MIDI file (type 0 or 1) through an instrument\n"
           "  --rate HZ             sample rate of a MIDI render, 8000 to 384000 (default 48000)\n"
           "  --channels 1|2        channels of a MIDI render (default 2)\n"
           "  --quiet               no progress bar and no summary\n"
           "  --help                show this text\n";
}

std::optional<RenderOptions> parseRenderArguments (const juce::StringArray& arguments, juce::String& error)
{
    RenderOptions options;
    juce::StringArray positional;
    std::optional<double> rateGiven;
    std::optional<int> channelsGiven;

    // Consumes the argument after an option by advancing i, so the loop skips it. An option in
    // last place reports that it needs a value.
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

        // --product may come anywhere, since the checks that depend on the product run after the
        // loop.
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
            // Splits at the first =, so in "a=b=c" the value text is "b=c", which then fails as a
            // number.
            const auto id = text->upToFirstOccurrenceOf ("=", false, false).trim();
            const auto valueText = text->fromFirstOccurrenceOf ("=", false, false);
            const auto value = parseNumber (valueText);
            // A missing = is reported as a format error before any complaint about the number.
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
        else if (arg == "--preset" || arg == "--save-preset" || arg == "--meter-log" || arg == "--midi" || arg == "--ir")
        {
            const auto text = valueOf (i, arg);
            if (! text)
                return std::nullopt;
            // Relative names resolve against the working directory at parse time.
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (*text);
            (arg == "--preset" ? options.preset : arg == "--save-preset" ? options.savePreset
                                              : arg == "--midi"          ? options.midi
                                              : arg == "--ir"            ? options.impulse
                                                                         : options.meterLog) = file;
        }
        else if (arg == "--tail" || arg == "--rate")
        {
            const auto text = valueOf (i, arg);
            if (! text)
                return std::nullopt;
            const auto value = parseNumber (*text);
            const bool tail = arg == "--tail";
            // --tail accepts 0 to 3600 seconds and --rate accepts 8000 to 384000 Hz. The bounds
            // are printed as whole numbers in the error.
            const double low = tail ? 0.0 : 8000.0, high = tail ? 3600.0 : 384000.0;
            if (! value || *value < low || *value > high)
            {
                error = arg + " needs a number from " + juce::String (static_cast<int> (low)) + " to " + juce::String (static_cast<int> (high)) + ", not '" + *text + "'";
                return std::nullopt;
            }
            (tail ? options.tailSeconds : rateGiven) = *value;
        }
        else if (arg == "--channels")
        {
            const auto text = valueOf (i, arg);
            if (! text)
                return std::nullopt;
            // Only 1 or 2 pass, and "2.0" fails because it is not a whole number.
            const auto count = parseInteger (*text);
            if (! count || (*count != 1 && *count != 2))
            {
                error = "--channels needs 1 or 2, not '" + *text + "'";
                return std::nullopt;
            }
            channelsGiven = *count;
        }
        else if (arg == "--block-size")
        {
            const auto text = valueOf (i, arg);
            if (! text)
                return std::nullopt;
            // Values such as 0 or 100000 are refused, as is any text with trailing characters.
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
            // --help wins over everything: parsing stops here, so later arguments, even invalid
            // ones, are never read.
            options.help = true;
            return options;
        }
        else if (arg == "--bypass")
            options.bypass = true;
        else if (arg == "--list-params")
            options.listParameters = true;
        else if (arg == "--quiet")
            options.quiet = true;
        else if (arg == "--keep-latency")
            options.keepLatency = true;
        else if (arg.startsWith ("-") && arg.length() > 1)
        {
            // A lone "-" fails the length test and falls through to the file names.
            error = "unknown option " + arg;
            return std::nullopt;
        }
        else
            positional.add (arg);
    }

    // Listing parameters needs only the product, so none of the file checks apply.
    if (options.listParameters)
        return options;

    // Checked only after all arguments are read, so --ir may come before --product.
    if (options.impulse != juce::File() && ! vyksuite::storesCabinet (options.productId))
    {
        error = "--ir loads an impulse response into product 53, the cabinet; product " + juce::String (options.productId)
                + " takes none";
        return std::nullopt;
    }

    // Settings can be saved as a preset without rendering anything.
    if (positional.isEmpty() && options.savePreset != juce::File())
        return options;

    const bool instrument = vyksuite::isInstrument (options.productId);
    const auto productName = "product " + juce::String (options.productId);
    if (options.midi != juce::File() && ! instrument)
    {
        error = "--midi plays an instrument (products 55 to 62); " + productName + " is an effect and takes an audio INPUT";
        return std::nullopt;
    }
    // The rate and channels stay apart from the defaults until here, so giving either without
    // --midi is refused even when the value equals the default.
    if (options.midi == juce::File() && (rateGiven || channelsGiven))
    {
        error = "--rate and --channels are for MIDI renders; an audio input keeps its own rate and channels";
        return std::nullopt;
    }
    options.midiRate = rateGiven.value_or (options.midiRate);
    options.midiChannels = channelsGiven.value_or (options.midiChannels);

    if (instrument && ! (positional.isEmpty() && options.savePreset != juce::File()))
    {
        // An instrument given two file names, or given no --midi, is told that it has no audio
        // input rather than getting a count error.
        if (options.midi == juce::File() || positional.size() == 2)
        {
            error = productName + " is an instrument and has no audio input: give it a MIDI file with --midi FILE.mid and one OUTPUT";
            return std::nullopt;
        }
        if (positional.size() != 1)
        {
            error = positional.isEmpty() ? "needs an OUTPUT file" : "too many file names: " + positional.joinIntoString (" ");
            return std::nullopt;
        }
        // With one OUTPUT, options.input stays empty, and later code tells a MIDI render apart by
        // its midi field.
        options.output = juce::File::getCurrentWorkingDirectory().getChildFile (positional[0]);
        return options;
    }

    // An effect needs exactly two names. Three or more are reported by listing every name given.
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

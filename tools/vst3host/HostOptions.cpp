/*
 * Turns the tool's command-line words into a HostCommand for either a "run" of a module or a
 * "compare" of two run folders, or a request for help. parseHostArguments takes the first word as
 * the mode and passes the remaining words to parseRun or parseCompare. Those walk the words once,
 * fill an options struct whose fields start at their defaults, and check every number through
 * parseNumber and every note through parseNote. Each parser stops at its first fault, writes one
 * line into error and returns nullopt. File paths are resolved against the working folder when
 * they are parsed.
 */
#include "HostOptions.h"

#include <charconv>
#include <cmath>

namespace vykhost
{
namespace
{
/** The whole text as a finite number, or nullopt. */
std::optional<double> parseNumber (const juce::String& text)
{
    // The text is trimmed first, since std::from_chars accepts no leading whitespace; it also
    // accepts no leading plus sign, so "+1" is rejected.
    const auto s = text.trim().toStdString();
    double value = 0.0;
    const auto [end, ec] = std::from_chars (s.data(), s.data() + s.size(), value);
    // The whole string must be consumed, so "12abc" fails on the end check. The "inf" and "nan"
    // spellings that from_chars parses are rejected by the isfinite test.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty() || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

/** KEY,START,LENGTH[,VELOCITY] for --note, or nullopt. */
std::optional<NoteSetting> parseNote (const juce::String& text)
{
    juce::StringArray fields;
    fields.addTokens (text, ",", "");
    // No quote characters are given, so a comma always splits and an empty field ("60,,1") reaches
    // parseNumber, which rejects it.
    if (fields.size() != 3 && fields.size() != 4)
        return std::nullopt;
    // When there is no fourth field, velocity defaults to 100 here, so the loop below only has to
    // check that each slot holds a value.
    std::optional<double> numbers[4] = { parseNumber (fields[0]), parseNumber (fields[1]), parseNumber (fields[2]),
                                         fields.size() == 4 ? parseNumber (fields[3]) : std::optional<double> (100.0) };
    for (const auto& n : numbers)
        if (! n)
            return std::nullopt;
    const double key = *numbers[0], start = *numbers[1], length = *numbers[2], velocity = *numbers[3];
    // Key and velocity must be whole numbers: "60,0.5,2" gives key 60, start 0.5 s, length 2 s and
    // velocity 100, while "60.5,0,1" fails the floor test. Start may be 0, but length must be
    // above 0.
    if (key < 0.0 || key > 127.0 || std::floor (key) != key || start < 0.0 || length <= 0.0
        || velocity < 1.0 || velocity > 127.0 || std::floor (velocity) != velocity)
        return std::nullopt;
    return NoteSetting { static_cast<int> (key), start, length, static_cast<int> (velocity) };
}

/** A path given on the command line, relative to the working folder. */
juce::File fileArgument (const juce::String& text)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (text);
}

// Options and the two positional paths may come in any order. The first positional is the bundle
// and the second is the output folder.
std::optional<RunOptions> parseRun (const juce::StringArray& args, juce::String& error)
{
    RunOptions options;
    juce::StringArray positional;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--no-editor")
            options.openEditor = false;
        else if (arg == "--set" || arg == "--note" || arg == "--input" || arg == "--load-state" || arg == "--rate"
                 || arg == "--block-size")
        {
            if (! hasValue)
                return error = arg + " needs a value", std::nullopt;
            // The next word is always taken as the value, even when it starts with "--": "--input
            // --rate" makes "--rate" the input file.
            const auto value = args[++i];
            if (arg == "--set")
            {
                // Only the first '=' splits, so "Mix=a=b" gives name "Mix" and text "a=b". An
                // empty name is refused, but an empty text is kept.
                if (! value.containsChar ('=') || value.upToFirstOccurrenceOf ("=", false, false).isEmpty())
                    return error = "--set needs NAME=VALUE, not '" + value + "'", std::nullopt;
                options.settings.push_back ({ value.upToFirstOccurrenceOf ("=", false, false),
                                              value.fromFirstOccurrenceOf ("=", false, false) });
            }
            else if (arg == "--note")
            {
                const auto note = parseNote (value);
                if (! note)
                    return error = "--note needs KEY,START,LENGTH[,VELOCITY] (key 0 to 127, seconds, velocity 1 to 127), not '"
                                   + value + "'",
                           std::nullopt;
                options.notes.push_back (*note);
            }
            else if (arg == "--input")
                options.input = fileArgument (value);
            else if (arg == "--load-state")
                options.loadState = fileArgument (value);
            else
            {
                // --rate and --block-size share one parse. Each range check runs only for its own
                // option, and the check also covers a value that is not a number.
                const auto number = parseNumber (value);
                if (arg == "--rate" && (! number || *number < 8000.0 || *number > 384000.0))
                    return error = "--rate needs a sample rate from 8000 to 384000 Hz", std::nullopt;
                if (arg == "--block-size" && (! number || *number < 1.0 || *number > 65536.0 || std::floor (*number) != *number))
                    return error = "--block-size needs a whole number from 1 to 65536", std::nullopt;
                // A repeated --rate or --block-size overwrites the earlier one, while --set and
                // --note append.
                if (arg == "--rate")
                    options.sampleRate = *number;
                else
                    options.blockSize = static_cast<int> (*number);
            }
        }
        else if (arg.startsWith ("--"))
            return error = "unknown option " + arg, std::nullopt;
        else
            positional.add (arg);
    }
    // Exactly two positionals are needed; a third path or a missing one gives the same error.
    if (positional.size() != 2)
        return error = "run needs BUNDLE and OUTPUT-FOLDER", std::nullopt;
    options.bundle = fileArgument (positional[0]);
    options.outputFolder = fileArgument (positional[1]);
    return options;
}

std::optional<CompareOptions> parseCompare (const juce::StringArray& args, juce::String& error)
{
    CompareOptions options;
    juce::StringArray positional;
    for (int i = 0; i < args.size(); ++i)
    {
        if (args[i] == "--expect-sound")
            options.expectSound = true;
        else if (args[i] == "--tolerance")
        {
            // When --tolerance is the last word, no value is read and the missing number falls
            // into the error below. A tolerance of 0 demands equal samples.
            const auto number = i + 1 < args.size() ? parseNumber (args[++i]) : std::nullopt;
            if (! number || *number < 0.0)
                return error = "--tolerance needs a number of 0 or more", std::nullopt;
            options.tolerance = *number;
        }
        else if (args[i].startsWith ("--"))
            return error = "unknown option " + args[i], std::nullopt;
        else
            positional.add (args[i]);
    }
    if (positional.size() != 2)
        return error = "compare needs two run folders", std::nullopt;
    options.first = fileArgument (positional[0]);
    options.second = fileArgument (positional[1]);
    return options;
}
} // namespace

juce::String usageText()
{
    return "usage: vyk-vst3host run [options] BUNDLE.vst3 OUTPUT-FOLDER\n"
           "       vyk-vst3host compare [--tolerance T] [--expect-sound] FOLDER-A FOLDER-B\n"
           "\n"
           "run loads a VST3 module as a host does, writes what a host sees of it to\n"
           "OUTPUT-FOLDER/report.txt (and standard output), processes the input file into\n"
           "output.wav (32-bit float), stores its state in state.bin, restores that state in a\n"
           "second instance and checks it comes back the same, and opens and closes its window.\n"
           "  --input FILE          audio file to process (WAV, AIFF, FLAC; mono or stereo)\n"
           "  --set NAME=VALUE      set the parameter the host shows as NAME, value as its text (repeatable)\n"
           "  --note K,S,L[,V]      play MIDI note K (0-127) from S for L seconds at velocity V (default\n"
           "                        100) on channel 1 while processing; instruments need notes (repeatable)\n"
           "  --load-state FILE     give the plug-in these state bytes first; --set applies after\n"
           "  --rate HZ             sample rate (default 48000)\n"
           "  --block-size N        frames per block (default 512)\n"
           "  --no-editor           do not open the window\n"
           "\n"
           "compare checks two run folders of the same module from two builds: the same report\n"
           "and state bytes, and outputs that differ by at most T per sample (default 1e-5).\n"
           "It prints the largest difference and the first output's peak; with --expect-sound a\n"
           "silent output is a failure too. Exit status 0 when they match, 1 when not.\n";
}

std::optional<HostCommand> parseHostArguments (const juce::StringArray& arguments, juce::String& error)
{
    HostCommand command;
    if (arguments.isEmpty())
        return error = "no command given", std::nullopt;
    // "--help" anywhere wins before the mode is parsed, so "run --help" and "run --bad --help"
    // both give help.
    if (arguments.contains ("--help") || arguments[0] == "help")
    {
        command.help = true;
        return command;
    }

    // The mode is taken off a copy, so the sub-parsers see only the words after it.
    juce::StringArray rest (arguments);
    const auto mode = rest[0];
    rest.remove (0);
    if (mode == "run")
    {
        command.run = parseRun (rest, error);
        if (! command.run)
            return std::nullopt;
    }
    else if (mode == "compare")
    {
        command.compare = parseCompare (rest, error);
        if (! command.compare)
            return std::nullopt;
    }
    else
        return error = "unknown command '" + mode + "'", std::nullopt;
    return command;
}
} // namespace vykhost

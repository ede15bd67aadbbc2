#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace vykhost
{
/** One --set: a host parameter, by the name the host shows, and a value as text in the
    parameter's own display units (the plug-in converts it, as a host's text entry does). */
struct ParameterSetting
{
    juce::String name;
    juce::String text;
};

/** One --note: a MIDI note played on channel 1 while the file is processed, for instruments,
    which are silent without notes. Times in seconds from the start of the file. */
struct NoteSetting
{
    int key = 60;          ///< MIDI note number, 0 to 127
    double start = 0.0;
    double length = 1.0;
    int velocity = 100;    ///< 1 to 127
};

/** "run": load a module, describe it, process a file, store and restore its state and open
    its window, writing the results into a folder. */
struct RunOptions
{
    juce::File bundle;
    juce::File outputFolder;
    juce::File input;       ///< audio file to process; without it, no processing
    juce::File loadState;   ///< state bytes applied before the settings
    std::vector<ParameterSetting> settings;
    std::vector<NoteSetting> notes;
    double sampleRate = 48000.0;
    int blockSize = 512;
    bool openEditor = true;
};

/** "compare": two run folders, from two builds of the same module. */
struct CompareOptions
{
    juce::File first, second;
    double tolerance = 1.0e-5;
    bool expectSound = false;  ///< the first run's output must not be silent
};

/** The parsed command line: exactly one of the modes, or help. */
struct HostCommand
{
    std::optional<RunOptions> run;
    std::optional<CompareOptions> compare;
    bool help = false;
};

/** The usage text for --help and after a usage error. */
juce::String usageText();

/** Parses the arguments (without the program name). On failure returns nullopt and sets
    error to one line that says what is wrong. */
std::optional<HostCommand> parseHostArguments (const juce::StringArray& arguments, juce::String& error);
} // namespace vykhost

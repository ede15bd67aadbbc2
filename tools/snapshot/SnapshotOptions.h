#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace vyksnapshot
{
/** Everything the command line asked for. */
struct SnapshotOptions
{
    int productId = 8;
    int width = 0;  ///< 0: the window's opening size
    int height = 0;
    /** What the meters show (at -90 dBFS or below: silence). Without a value: what the
        processor published after the input file, or silence and no reduction without one. */
    std::optional<float> inputDb, outputDb, reductionDb;
    bool help = false;
    juce::File input;  ///< audio fed through the processor before the picture; none when empty
    juce::File impulse;  ///< product 53: the cabinet impulse response to load; none when empty
    juce::File output;
};

juce::String usageText();

/** Parses the arguments (without the program name). On failure returns nullopt and sets
    error to one line that says what is wrong. */
std::optional<SnapshotOptions> parseSnapshotArguments (const juce::StringArray& arguments, juce::String& error);
} // namespace vyksnapshot

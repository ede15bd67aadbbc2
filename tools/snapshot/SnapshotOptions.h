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
    float inputDb = -90.0f;  ///< at -90 dBFS or below the meters show silence
    float outputDb = -90.0f;
    float reductionDb = 0.0f;
    bool help = false;
    juce::File output;
};

juce::String usageText();

/** Parses the arguments (without the program name). On failure returns nullopt and sets
    error to one line that says what is wrong. */
std::optional<SnapshotOptions> parseSnapshotArguments (const juce::StringArray& arguments, juce::String& error);
} // namespace vyksnapshot

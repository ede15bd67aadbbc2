#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace vykrender
{
/** One --set: a host parameter id and a value in display units. */
struct ParameterSetting
{
    juce::String id;
    double value = 0.0;
};

/** Everything the command line asked for. */
struct RenderOptions
{
    int productId = 8;
    std::vector<ParameterSetting> settings;
    juce::File preset;      ///< applied before the settings
    juce::File savePreset;  ///< the state after the options are applied
    juce::File impulse;     ///< product 53: the cabinet's impulse response, loaded as LOAD IR does
    bool bypass = false;
    int blockSize = 512;
    bool listParameters = false;
    juce::File meterLog;
    bool quiet = false;
    bool help = false;
    bool keepLatency = false;        ///< write the product's latency instead of removing it
    std::optional<double> tailSeconds;  ///< the longest tail after the input; the product's when unset
    juce::File midi;                 ///< an instrument's notes; then there is no audio input
    double midiRate = 48000.0;       ///< the sample rate of a MIDI render
    int midiChannels = 2;            ///< the channels of a MIDI render
    juce::File input, output;
};

/** The usage text printed for --help and after a usage error. */
juce::String usageText();

/** Parses the arguments (without the program name). On failure returns nullopt and sets
    error to one line that says what is wrong. */
std::optional<RenderOptions> parseRenderArguments (const juce::StringArray& arguments, juce::String& error);
} // namespace vykrender

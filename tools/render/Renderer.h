#pragma once

#include "RenderOptions.h"

#include <functional>

namespace vykplugin
{
class Processor;
}

namespace vykrender
{
/** What a finished render reports. */
struct RenderSummary
{
    double durationSeconds = 0.0;
    double processingSeconds = 0.0;
    float inputPeak = 0.0f, outputPeak = 0.0f;  ///< linear
    double meanReductionDb = 0.0, maxReductionDb = 0.0;
    int channels = 0;
    double sampleRate = 0.0;
    double inputSeconds = 0.0;       ///< the input's length, or the time of the last MIDI event
    int latencySamples = 0;          ///< the product's latency at this rate
    bool latencyKept = false;        ///< --keep-latency: the latency was not removed
    double tailSeconds = 0.0;        ///< how much the output runs past the input
    double tailLimitSeconds = 0.0;   ///< the longest tail that was allowed
    size_t midiEvents = 0;           ///< events played from a MIDI file
    juce::String cabinet;            ///< --ir: the loaded impulse response, for the summary
    juce::String note;  ///< something about the input worth telling, or empty
};

/** The product's parameters, one line each: id, name, range, default, unit. */
juce::String describeParameters (int productId);

/** Applies --preset, then every --set, then --bypass to the processor's host parameters. */
bool configureProcessor (vykplugin::Processor& processor, const RenderOptions& options, juce::String& error);

/** Writes the processor's state as a preset file (the extension becomes ".vykpreset"). */
bool savePreset (vykplugin::Processor& processor, const juce::File& target, juce::String& error);

/** Only the options and --save-preset, without audio; written is the file written. */
bool savePresetOnly (const RenderOptions& options, juce::File& written, juce::String& error);

/** Runs the product's Processor over the input file (or an instrument over the MIDI file)
    as a host would and writes the result (and the meter log and the preset, when asked for).
    The latency is removed unless options.keepLatency, and the output runs on for the tail. On failure returns false with one
    line in error and leaves every file as it was. progress is called now and then with the
    fraction done. */
bool renderFile (const RenderOptions& options, RenderSummary& summary, juce::String& error,
                 const std::function<void (double)>& progress = {});
} // namespace vykrender

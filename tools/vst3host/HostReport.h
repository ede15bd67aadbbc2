#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vykhost
{
/** What a host sees of a module, as "key: value" lines in a fixed order. Nothing in it
    depends on the platform or the module's path, so the reports of a module's Linux and
    Windows builds must be equal line for line. */
class HostReport
{
public:
    void add (const juce::String& key, const juce::String& value);
    juce::String text() const;

private:
    juce::StringArray lines;
};

/** Adds the class information, buses, latency, tail, programs and every parameter (name,
    range and default as the plug-in shows them, current value) to the report. */
void describeModule (HostReport& report, const juce::PluginDescription& description, juce::AudioPluginInstance& plugin);

/** Every parameter's current value as the plug-in shows it, one line each. */
juce::String describeValues (juce::AudioPluginInstance& plugin);
} // namespace vykhost

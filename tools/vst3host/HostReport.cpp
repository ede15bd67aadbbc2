/*
 * Builds the plain-text description of a loaded module that runModule writes to report.txt and
 * that compareReports checks line by line. HostReport gathers "key: value" lines in the order they
 * are added. describeModule adds the description fields and then one line per parameter, and
 * describeValues gives every parameter's current value text for comparing two instances.
 */
#include "HostReport.h"

namespace vykhost
{
void HostReport::add (const juce::String& key, const juce::String& value)
{
    lines.add (key + ": " + value);
}

juce::String HostReport::text() const
{
    // The text ends with a newline, so report.txt ends with a line break; an empty report gives
    // just "\n".
    return lines.joinIntoString ("\n") + "\n";
}

void describeModule (HostReport& report, const juce::PluginDescription& description, juce::AudioPluginInstance& plugin)
{
    // The order of these calls fixes the line order of the report, and compareReports pairs lines
    // by position.
    report.add ("name", description.name);
    report.add ("vendor", description.manufacturerName);
    report.add ("version", description.version);
    report.add ("category", description.category);
    // Hosts find a plug-in again in a session by its class identifier.
    report.add ("class id", juce::String::toHexString (description.uniqueId));
    report.add ("instrument", description.isInstrument ? "yes" : "no");
    report.add ("inputs", juce::String (description.numInputChannels));
    report.add ("outputs", juce::String (description.numOutputChannels));
    report.add ("instance name", plugin.getName());
    report.add ("latency", juce::String (plugin.getLatencySamples()) + " samples");
    report.add ("tail", juce::String (plugin.getTailLengthSeconds(), 3) + " s");
    report.add ("midi", juce::String (plugin.acceptsMidi() ? "in" : "no input") + ", " + (plugin.producesMidi() ? "out" : "no output"));
    report.add ("programs", juce::String (plugin.getNumPrograms()) + " (" + plugin.getProgramName (0) + ")");

    const auto& parameters = plugin.getParameters();
    report.add ("parameters", juce::String (parameters.size()));
    for (auto* p : parameters)
    {
        // The normalised value is read once and then shown both as the plug-in's text and as a
        // six-decimal number. This way a change in the value that does not change its text still
        // shows up.
        const auto value = p->getValue();
        // The range ends are the texts for normalised 0 and 1; names and texts are capped at 100
        // characters.
        report.add ("parameter " + juce::String (p->getParameterIndex()),
                    p->getName (100) + " | range " + p->getText (0.0f, 100) + " .. " + p->getText (1.0f, 100)
                        + " | default " + p->getText (p->getDefaultValue(), 100)
                        + " | value " + p->getText (value, 100) + " (" + juce::String (value, 6) + ")"
                        + " | steps " + juce::String (p->getNumSteps())
                        + (p->isAutomatable() ? " | automatable" : "")
                        + (p == plugin.getBypassParameter() ? " | bypass" : ""));
    }
}

juce::String describeValues (juce::AudioPluginInstance& plugin)
{
    juce::StringArray values;
    // runModule compares this text from the original instance and from the restored one to decide
    // "same values".
    for (auto* p : plugin.getParameters())
        values.add (p->getName (100) + "=" + p->getCurrentValueAsText());
    return values.joinIntoString ("\n");
}
} // namespace vykhost

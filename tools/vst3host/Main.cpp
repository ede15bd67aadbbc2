// vyk-vst3host: a small console VST3 host. It runs a built module as a DAW does and writes
// what it saw, so that the module's Linux and Windows builds can be compared.
#include "HostOptions.h"
#include "ModuleRun.h"
#include "RunComparison.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char* argv[])
{
    // Plug-in windows and parameter state need the framework's message machinery.
    juce::ScopedJuceInitialiser_GUI framework;

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    juce::String error;
    const auto command = vykhost::parseHostArguments (arguments, error);
    if (! command)
    {
        std::cerr << "vyk-vst3host: error: " << error << " (see vyk-vst3host --help)" << std::endl;
        return 2;
    }
    if (command->help)
    {
        std::cout << vykhost::usageText();
        return 0;
    }
    if (command->compare)
        return vykhost::compareRuns (*command->compare) ? 0 : 1;

    if (! vykhost::runModule (*command->run, error))
    {
        std::cerr << "vyk-vst3host: error: " << error << std::endl;
        return 1;
    }
    return 0;
}

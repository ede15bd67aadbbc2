// vyk-render: runs a Vyk product's processor over an audio file, the same code a host runs.
#include "Renderer.h"

#include "plugin/FileReplacement.h"
#include "plugin/Processor.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <iostream>
#include <unistd.h>

namespace
{
// Prints one error line to standard error and returns the exit status: 2 for a bad command line, 1
// for any other failure.
int fail (const juce::String& message, int code = 1)
{
    std::cerr << "vyk-render: error: " << message << std::endl;
    return code;
}

// Converts a linear peak to decibels with one decimal, so 0.5 gives -6.0 dBFS. A peak of zero or
// below prints as "silent" and never reaches log10.
juce::String dbfs (float peak)
{
    return peak > 0.0f ? juce::String (20.0 * std::log10 (static_cast<double> (peak)), 1) + " dBFS" : "silent";
}

// Redraws a 40-character bar on the same terminal line by starting with a carriage return. A
// fraction of 0.5 fills 20 characters and prints 50%. It expects a fraction from 0 to 1.
void drawProgress (double fraction)
{
    const int width = 40;
    const int filled = static_cast<int> (fraction * width + 0.5);
    std::cerr << "\r[" << std::string (static_cast<size_t> (filled), '#') << std::string (static_cast<size_t> (width - filled), '-')
              << "] " << static_cast<int> (fraction * 100.0 + 0.5) << "%" << std::flush;
}
} // namespace

int main (int argc, char* argv[])
{
    // The parameter state needs the framework's message machinery, as in a host.
    juce::ScopedJuceInitialiser_GUI framework;

    // An interrupted render leaves no half-written files behind.
    vykplugin::removeTemporaryFilesOnSignals();

    // Skips the program name, because parseRenderArguments expects the arguments without it.
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    juce::String error;
    const auto options = vykrender::parseRenderArguments (arguments, error);
    if (! options)
        return fail (error + " (see vyk-render --help)", 2);

    if (options->help)
    {
        std::cout << vykrender::usageText();
        return 0;
    }
    if (options->listParameters)
    {
        std::cout << vykrender::describeParameters (options->productId);
        return 0;
    }

    // The parser leaves the output empty at this point only when it returned early to save the
    // settings as a preset with no file names. This branch therefore writes the preset and renders
    // nothing.
    if (options->output == juce::File())
    {
        juce::File written;
        if (! vykrender::savePresetOnly (*options, written, error))
            return fail (error);
        if (! options->quiet)
            std::cout << "Saved the preset " << written.getFullPathName() << std::endl;
        return 0;
    }

    // The bar is drawn only when standard error is a terminal, so redirected logs do not fill with
    // carriage-return updates.
    const bool showProgress = ! options->quiet && isatty (STDERR_FILENO) != 0;
    vykrender::RenderSummary summary;
    const bool ok = vykrender::renderFile (*options, summary, error, showProgress ? drawProgress : std::function<void (double)> {});
    if (showProgress)
        std::cerr << "\r" << std::string (50, ' ') << "\r" << std::flush;
    if (! ok)
        return fail (error);
    if (! options->quiet && summary.note.isNotEmpty())
        std::cerr << "vyk-render: note: " << options->input.getFileName() << ": " << summary.note << std::endl;

    if (! options->quiet)
    {
        // A MIDI render has no audio input, so the MIDI file is named as the source and the input
        // peak and reduction lines are left out.
        const bool midi = options->midi != juce::File();
        const auto& source = midi ? options->midi : options->input;
        // Ten seconds of audio processed in half a second prints 20.0 x real time. A processing
        // time of zero prints 0.
        const double speed = summary.processingSeconds > 0.0 ? summary.durationSeconds / summary.processingSeconds : 0.0;
        std::cout << "Rendered " << source.getFileName() << " -> " << options->output.getFullPathName() << "\n"
                  << "  duration     " << juce::String (summary.durationSeconds, 2) << " s ("
                  << (summary.channels == 1 ? "mono" : "stereo") << ", " << summary.sampleRate << " Hz)\n";
        if (midi)
            std::cout << "  MIDI         " << static_cast<juce::int64> (summary.midiEvents) << " events over "
                      << juce::String (summary.inputSeconds, 2) << " s\n";
        if (summary.cabinet.isNotEmpty())
            std::cout << "  cabinet      " << summary.cabinet << "\n";
        if (summary.latencySamples > 0)
            std::cout << "  latency      " << summary.latencySamples << " samples "
                      << (summary.latencyKept ? "kept at the start (--keep-latency)" : "compensated") << "\n";
        // The tail line appears when the product has a tail limit or --tail was given, even as
        // --tail 0.
        if (summary.tailLimitSeconds > 0.0 || options->tailSeconds)
            std::cout << "  tail         " << juce::String (summary.tailSeconds, 2) << " s after the "
                      << (midi ? "last event" : "input") << " (at most " << juce::String (summary.tailLimitSeconds, 1) << " s)\n";
        std::cout << "  speed        " << juce::String (speed, 1) << " x real time\n";
        if (! midi)
            std::cout << "  input peak   " << dbfs (summary.inputPeak) << "\n";
        std::cout << "  output peak  " << dbfs (summary.outputPeak) << "\n";
        if (! midi)
            std::cout << "  reduction    mean " << juce::String (summary.meanReductionDb, 2) << " dB, max "
                      << juce::String (summary.maxReductionDb, 2) << " dB\n";
        std::cout << std::flush;
        // Reports the path that presetFileFor derives from the given name, which is the same path
        // the preset was written to.
        if (options->savePreset != juce::File())
            std::cout << "Saved the preset " << vykplugin::Processor::presetFileFor (options->savePreset).getFullPathName() << std::endl;
    }
    return 0;
}

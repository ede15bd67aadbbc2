// Running a built tool as a user does, and reading back what it wrote.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace vyktoolstest
{
struct Run
{
    int exitCode = -1;
    juce::String output;  ///< standard output and standard error together
};

/** Runs the executable with the arguments, waiting at most a minute. */
inline Run runTool (const juce::String& executable, const juce::StringArray& arguments)
{
    juce::StringArray command { executable };
    command.addArray (arguments);
    juce::ChildProcess process;
    Run run;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    run.exitCode = static_cast<int> (process.getExitCode());
    return run;
}

/** The whole audio file, or an empty buffer when it cannot be read. */
inline juce::AudioBuffer<float> readAudio (const juce::File& file, double* rate = nullptr)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> audio (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    if (rate != nullptr)
        *rate = reader->sampleRate;
    return audio;
}
} // namespace vyktoolstest

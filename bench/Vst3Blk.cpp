// vst3blk: runs one VST3 plug-in over a sound file in blocks of N frames through the
// framework's VST3 hosting, as a host drives it, and times its processBlock calls: the VST3
// counterpart of the LV2 timing host, with the same output line, so both formats can be
// compared in one run.
//
//   vst3blk [-b FRAMES] [-r REPEATS] -i IN BUNDLE.vst3
//
// Prints: frames, blocks, block, cpu_run_s (process CPU time inside processBlock),
// ns_per_frame and xRT (file duration / CPU time).
#include "plugin/AudioFileReader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>
#include <ctime>

namespace
{
double cpuNow()
{
    timespec ts {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double> (ts.tv_sec) + 1.0e-9 * static_cast<double> (ts.tv_nsec);
}

int fail (const juce::String& message)
{
    std::fprintf (stderr, "vst3blk: %s\n", message.toRawUTF8());
    return 1;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI framework;
    int block = 512, repeats = 1;
    juce::String input, bundle;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "-b" && i + 1 < argc)
            block = juce::String (argv[++i]).getIntValue();
        else if (arg == "-r" && i + 1 < argc)
            repeats = juce::String (argv[++i]).getIntValue();
        else if (arg == "-i" && i + 1 < argc)
            input = argv[++i];
        else
            bundle = arg;
    }
    if (input.isEmpty() || bundle.isEmpty() || block < 1 || repeats < 1)
        return fail ("usage: vst3blk [-b FRAMES] [-r REPEATS] -i IN BUNDLE.vst3");

    juce::String error;
    auto reader = vykplugin::AudioFileReader::open (juce::File (input), error);
    if (reader == nullptr)
        return fail ("cannot read " + input + ": " + error);
    const auto frames = static_cast<int> (reader->promisedFrames());
    juce::AudioBuffer<float> audio (reader->channels(), frames);
    if (reader->read (audio.getArrayOfWritePointers(), frames, error) != frames)
        return fail ("cannot read " + input + ": " + error);

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle);
    if (types.isEmpty())
        return fail ("no plug-in in " + bundle);
    auto plugin = format.createInstanceFromDescription (*types[0], reader->sampleRate(), block, error);
    if (plugin == nullptr)
        return fail ("cannot load " + bundle + ": " + error);
    plugin->prepareToPlay (reader->sampleRate(), block);

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    double cpu = 0.0;
    long blocks = 0;
    for (int r = 0; r < repeats; ++r)
    {
        for (int position = 0; position < frames; position += block)
        {
            const int n = std::min (block, frames - position);
            buffer.setSize (2, n, false, false, true);
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, audio, std::min (c, audio.getNumChannels() - 1), position, n);
            const double start = cpuNow();
            plugin->processBlock (buffer, midi);
            cpu += cpuNow() - start;
            ++blocks;
        }
    }
    plugin->releaseResources();

    const double total = static_cast<double> (frames) * repeats;
    std::printf ("frames=%.0f blocks=%ld block=%d cpu_run_s=%.4f ns_per_frame=%.2f xRT=%.1f\n", total, blocks, block, cpu,
                 cpu / total * 1e9, (total / reader->sampleRate()) / cpu);
    return 0;
}

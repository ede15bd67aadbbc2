/*
 * Checks two run folders against each other by comparing their report.txt, state.bin and
 * output.wav in turn. compareRuns calls one comparer per file, and each prints its own finding to
 * standard output and returns whether that part matches. The overall result is true only when all
 * three match. Because each call comes before "&& same", every comparer runs and prints even after
 * an earlier mismatch.
 */
#include "RunComparison.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>

namespace vykhost
{
namespace
{
bool compareReports (const juce::File& first, const juce::File& second)
{
    juce::StringArray a, b;
    a.addLines (first.loadFileAsString());
    b.addLines (second.loadFileAsString());
    // Only an empty first report is an error in itself; an empty or missing second report shows up
    // as line differences below.
    if (a.isEmpty())
    {
        std::cout << "report: " << first.getFullPathName() << " is missing or empty\n";
        return false;
    }
    bool same = a.size() == b.size();
    for (int i = 0; i < juce::jmax (a.size(), b.size()); ++i)
        if (a[i] != b[i])
        {
            std::cout << "report line " << i + 1 << " differs:\n  " << a[i] << "\n  " << b[i] << "\n";
            same = false;
        }
    std::cout << "report: " << (same ? "same " + juce::String (a.size()) + " lines" : juce::String ("different")) << "\n";
    return same;
}

bool compareStates (const juce::File& first, const juce::File& second)
{
    juce::MemoryBlock a, b;
    // An empty first state counts as missing; if the second is empty while the first is not, the
    // states are reported as different.
    if (! first.loadFileAsData (a) || ! second.loadFileAsData (b) || a.isEmpty())
    {
        std::cout << "state: missing\n";
        return false;
    }
    const bool same = a == b;
    std::cout << "state: " << (same ? "same " + juce::String (a.getSize()) + " bytes"
                                    : "different (" + juce::String (a.getSize()) + " and " + juce::String (b.getSize()) + " bytes)")
              << "\n";
    return same;
}

std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    // The reader takes ownership of the stream; the true argument has it deleted if opening fails.
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
}

bool compareOutputs (const juce::File& first, const juce::File& second, double tolerance, bool expectSound)
{
    // Two runs without input both lack output, which passes unless sound is expected.
    if (! first.existsAsFile() && ! second.existsAsFile())
    {
        std::cout << "output: none in either run\n";
        return ! expectSound;
    }
    auto a = first.existsAsFile() ? openWav (first) : nullptr;
    auto b = second.existsAsFile() ? openWav (second) : nullptr;
    if (a == nullptr || b == nullptr)
    {
        std::cout << "output: missing or unreadable in one run\n";
        return false;
    }
    // Channel count, length and rate must agree before any samples are compared, since both
    // buffers are sized from a.
    if (a->numChannels != b->numChannels || a->lengthInSamples != b->lengthInSamples || a->sampleRate != b->sampleRate)
    {
        std::cout << "output: different shapes\n";
        return false;
    }

    const auto channels = static_cast<int> (a->numChannels);
    const auto length = static_cast<int> (a->lengthInSamples);
    juce::AudioBuffer<float> x (channels, length), y (channels, length);
    a->read (&x, 0, length, 0, true, true);
    b->read (&y, 0, length, 0, true, true);

    double largest = 0.0;
    int where = 0, whichChannel = 0, differing = 0;
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
        {
            const double d = std::abs (static_cast<double> (x.getSample (c, i)) - static_cast<double> (y.getSample (c, i)));
            // The test is written as "not d <= largest" so that a NaN difference also enters this
            // branch. Ties do not enter it, so where keeps the first frame with the largest
            // difference.
            if (! (d <= largest) || std::isnan (x.getSample (c, i)) != std::isnan (y.getSample (c, i)))
            {
                // A NaN difference is recorded as HUGE_VAL, which exceeds any finite tolerance.
                largest = std::isnan (d) ? HUGE_VAL : d;
                where = i;
                whichChannel = c;
            }
            // NaN differences count here too, since NaN compares unequal to 0.
            differing += d != 0.0 ? 1 : 0;
        }

    char text[64];
    std::snprintf (text, sizeof (text), "%.3g", largest);
    std::cout << "output: " << length << " frames, " << differing << " samples differ, largest difference " << text
              << " (frame " << where << ", channel " << whichChannel << ")\n";

    // Two silent outputs agree however broken both builds are.
    const float peak = x.getMagnitude (0, length);
    // The peak is taken over every channel of the first output. For example, a peak of 0.5 prints
    // "-6.0 dBFS", and a peak of 0 prints "silent".
    std::snprintf (text, sizeof (text), "%.1f", juce::Decibels::gainToDecibels (peak, -200.0f));
    std::cout << "output peak: " << (peak > 0.0f ? juce::String (text) + " dBFS" : juce::String ("silent")) << "\n";
    // The comparison passes when the largest difference is within the tolerance and, with
    // expectSound, when the first output's peak is above 0.
    return largest <= tolerance && ! (expectSound && ! (peak > 0.0f));
}
} // namespace

bool compareRuns (const CompareOptions& options)
{
    bool same = compareReports (options.first.getChildFile ("report.txt"), options.second.getChildFile ("report.txt"));
    same = compareStates (options.first.getChildFile ("state.bin"), options.second.getChildFile ("state.bin")) && same;
    same = compareOutputs (options.first.getChildFile ("output.wav"), options.second.getChildFile ("output.wav"), options.tolerance, options.expectSound)
           && same;
    std::cout << (same ? "runs match\n" : "runs differ\n");
    return same;
}
} // namespace vykhost

// The instruments inside the whole processing cycle (the real Processor, as a host drives
// it, MIDI from its buffer), stereo, blocks of 512 frames at 48 kHz: each product with one
// voice and with every voice it has sounding (sixteen, or one for the monophonic products).
// Two ways of playing: `played` strikes the notes again every quarter second, so the
// envelopes keep moving (attack, decay, release); `held` strikes them once every four
// seconds and lets them sustain. Prints ns per stereo frame and the speed as a multiple
// of real time.
#include "BenchSupport.h"
#include "CycleBench.h"
#include "plugin/Processor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

/** The notes a product plays with the given number of voices. */
std::vector<int> notesFor (int id, int voices)
{
    // Sixteen drums that do not choke one another.
    static const int drums[] = { 36, 38, 39, 41, 43, 45, 47, 48, 49, 50, 51, 52, 53, 55, 56, 57 };
    std::vector<int> notes;
    for (int v = 0; v < voices; ++v)
        notes.push_back (id == 61 ? drums[v] : 36 + 3 * v);
    return notes;
}

void instrument (benchmark::State& state, int id, int voices, bool played)
{
    const auto owned = vykbench::makeProcessor (id);
    auto& p = *owned;
    p.setPlayConfigDetails (0, 2, rate, blockSize);
    p.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);

    const auto notes = notesFor (id, voices);
    const int strikeEvery = std::max (1, static_cast<int> ((played ? 0.25 : 4.0) * rate / blockSize));
    int block = 0;

    for (auto _ : state)
    {
        if (block % strikeEvery == 0)
        {
            for (const int note : notes)
            {
                midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
                midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 1);
            }
        }
        ++block;
        p.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    vykbench::addFrameCounters (state, blockSize, rate);
}

bool isMonophonic (int id)
{
    return id == 56 || id == 62;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;

    for (int id = 55; id <= 62; ++id)
    {
        const std::string name = std::to_string (id) + "_" + vyksuite::instrumentCatalog (id).name;
        for (const int voices : { 1, 16 })
        {
            if (voices > 1 && isMonophonic (id))
                continue;
            for (const bool played : { true, false })
            {
                const auto label = "instrument/" + name + "/voices:" + std::to_string (voices) + (played ? "/played" : "/held");
                benchmark::RegisterBenchmark (label.c_str(), instrument, id, voices, played)->MinTime (1.0);
            }
        }
    }

    // The processing cycle alone, around an instrument id with no sound: what every line
    // above pays before its voices.
    benchmark::RegisterBenchmark ("instrument/63_cycle_alone/voices:0/held", instrument, 63, 0, false)->MinTime (1.0);

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The whole processing cycle of product 8 (the real Processor, as a host drives it) against
// the literal cycle, over the example recording and in the three regimes, at block sizes 32,
// 512 and 4096. Prints ns per stereo frame and the speed as a multiple of real time at 48 kHz.
#include "BenchSignals.h"
#include "BenchSupport.h"
#include "CycleBench.h"
#include "plugin/Processor.h"
#include "reference/LiteralDeEsser.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

namespace
{
constexpr double rate = 48000.0;

/** The example recording at 48 kHz, mono copied to both channels; synthetic speech if the
    file cannot be read. */
void loadSpeech (std::vector<float>& left, std::vector<float>& right)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (VYK_EXAMPLE_SPEECH)));
    if (reader == nullptr)
    {
        vykbench::makeMaterial (vykbench::Regime::speech, rate, left, right);
        return;
    }
    juce::AudioBuffer<float> audio (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);

    // Resample to 48 kHz by linear interpolation: good enough for timing.
    const double step = reader->sampleRate / rate;
    const auto frames = static_cast<std::size_t> (audio.getNumSamples() / step);
    left.resize (frames);
    right.resize (frames);
    for (std::size_t n = 0; n < frames; ++n)
    {
        const double position = static_cast<double> (n) * step;
        const int i = static_cast<int> (position);
        const auto fraction = static_cast<float> (position - i);
        const int next = std::min (i + 1, audio.getNumSamples() - 1);
        left[n] = audio.getSample (0, i) + (audio.getSample (0, next) - audio.getSample (0, i)) * fraction;
        right[n] = left[n];
    }
}

void material (int regimeIndex, std::vector<float>& left, std::vector<float>& right)
{
    if (regimeIndex == 3)
        loadSpeech (left, right);
    else
        vykbench::makeMaterial (static_cast<vykbench::Regime> (regimeIndex), rate, left, right);
}

const char* label (int regimeIndex)
{
    return regimeIndex == 3 ? "example_speech" : vykbench::regimeName (static_cast<vykbench::Regime> (regimeIndex));
}

void addCounters (benchmark::State& state, int blockSize)
{
    vykbench::addFrameCounters (state, blockSize, rate);
}

void runProcessor (benchmark::State& state, bool blockPath)
{
    const int blockSize = static_cast<int> (state.range (0));
    std::vector<float> left, right;
    material (static_cast<int> (state.range (1)), left, right);

    const auto owned = vykbench::makeProcessor (8);
    auto& p = *owned;
    p.blockPathEnabled = blockPath;
    p.setPlayConfigDetails (2, 2, rate, blockSize);
    p.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    std::size_t position = 0;
    // The copy of the input into the host buffer is timed too: it costs both contenders
    // the same, far less than pausing the timer every block would.
    for (auto _ : state)
    {
        if (position + static_cast<std::size_t> (blockSize) > left.size())
            position = 0;
        buffer.copyFrom (0, 0, left.data() + position, blockSize);
        buffer.copyFrom (1, 0, right.data() + position, blockSize);
        position += static_cast<std::size_t> (blockSize);

        p.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    addCounters (state, blockSize);
    state.SetLabel (label (static_cast<int> (state.range (1))));
}

/** The processor as a host drives it: blocks in which nothing moves take the block path. */
void processor (benchmark::State& state) { runProcessor (state, true); }

/** Every block frame by frame, as blocks in which a value moves. */
void processorFrameByFrame (benchmark::State& state) { runProcessor (state, false); }

void literalProcessor (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    std::vector<float> left, right;
    material (static_cast<int> (state.range (1)), left, right);

    const float values[7] = { 6500.0f, -24.0f, 9.0f, 0.0f, 1.0f, 70.0f, 100.0f };
    vykreference::LiteralDeEsserProcessor p;
    p.prepare (rate, values, false);
    std::vector<float> bufferLeft (static_cast<std::size_t> (blockSize)), bufferRight (static_cast<std::size_t> (blockSize));

    std::size_t position = 0;
    for (auto _ : state)
    {
        if (position + static_cast<std::size_t> (blockSize) > left.size())
            position = 0;
        std::copy_n (left.data() + position, blockSize, bufferLeft.data());
        std::copy_n (right.data() + position, blockSize, bufferRight.data());
        position += static_cast<std::size_t> (blockSize);

        p.processBlock (bufferLeft.data(), bufferRight.data(), blockSize, values, false);
        benchmark::DoNotOptimize (bufferLeft.data());
    }
    addCounters (state, blockSize);
    state.SetLabel (label (static_cast<int> (state.range (1))));
}

void blockSizesAndRegimes (benchmark::internal::Benchmark* b)
{
    for (int regime : { 3, 0, 1, 2 })
        for (int blockSize : { 32, 512, 4096 })
            b->Args ({ blockSize, regime });
}
} // namespace

BENCHMARK (processor)->Apply (blockSizesAndRegimes);
BENCHMARK (processorFrameByFrame)->Apply (blockSizesAndRegimes);
BENCHMARK (literalProcessor)->Apply (blockSizesAndRegimes);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

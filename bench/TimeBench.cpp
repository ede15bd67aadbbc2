// The time family's products in the whole processing cycle (the real Processor, as a host
// drives it) at 48 kHz in blocks of 512 stereo frames, over material that moves between
// speech, drums, plucks, impulses, silence and full-scale bursts; beside it the engine's
// block entry alone, and the memory the engine's prepare holds at 48 and 384 kHz.
// Prints ns per stereo frame and the speed as a multiple of real time at 48 kHz.
#include "engines/time/TimeEngine.h"
#include "plugin/Processor.h"
#include "reference/TimeTestSignals.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

const std::vector<float>& material (int channel)
{
    static std::vector<float> left, right;
    if (left.empty())
        vykreference::makeTimeMaterial (left, right, rate, 12.0, 9u);
    return channel == 0 ? left : right;
}

void addCounters (benchmark::State& state)
{
    const auto frames = static_cast<double> (blockSize);
    state.counters["time_per_frame"] = benchmark::Counter (frames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["x_realtime_48k"] = benchmark::Counter (frames / rate, benchmark::Counter::kIsIterationInvariantRate);
}

void processingCycle (benchmark::State& state)
{
    const int id = static_cast<int> (state.range (0));
    const auto& left = material (0);
    const auto& right = material (1);

    vykplugin::Processor p (id);
    p.setPlayConfigDetails (2, 2, rate, blockSize);
    p.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    std::size_t position = 0;
    for (auto _ : state)
    {
        if (position + blockSize > left.size())
            position = 0;
        buffer.copyFrom (0, 0, left.data() + position, blockSize);
        buffer.copyFrom (1, 0, right.data() + position, blockSize);
        position += blockSize;

        p.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    addCounters (state);
    state.SetLabel (p.descriptor.name);
}

void engineBlock (benchmark::State& state)
{
    const int id = static_cast<int> (state.range (0));
    const auto& left = material (0);
    const auto& right = material (1);

    vyksuite::TimeEngine engine (id);
    engine.prepare (rate);
    float values[32] {};
    const auto d = vyksuite::timeCatalog (id);
    for (int i = 0; i < d.parameterCount; ++i)
        values[i] = d.parameters[i].defaultValue;
    std::vector<float> bufferL (blockSize), bufferR (blockSize);

    std::size_t position = 0;
    for (auto _ : state)
    {
        if (position + blockSize > left.size())
            position = 0;
        std::copy_n (left.data() + position, blockSize, bufferL.data());
        std::copy_n (right.data() + position, blockSize, bufferR.data());
        position += blockSize;

        engine.processBlock (bufferL.data(), bufferR.data(), blockSize, values);
        benchmark::DoNotOptimize (bufferL.data());
    }
    addCounters (state);
    state.SetLabel (d.name);
}

void preparedMemory (benchmark::State& state)
{
    vyksuite::TimeEngine engine (31);
    for (auto _ : state)
        engine.prepare (static_cast<double> (state.range (0)));
    state.counters["bytes"] = static_cast<double> (engine.memoryBytes());
    state.counters["MiB"] = static_cast<double> (engine.memoryBytes()) / (1024.0 * 1024.0);
}

void everyTimeProduct (benchmark::internal::Benchmark* b)
{
    for (int id = 31; id <= 48; ++id)
        b->Arg (id);
}
} // namespace

BENCHMARK (processingCycle)->Apply (everyTimeProduct);
BENCHMARK (engineBlock)->Apply (everyTimeProduct);
BENCHMARK (preparedMemory)->Arg (48000)->Arg (384000)->Iterations (3);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

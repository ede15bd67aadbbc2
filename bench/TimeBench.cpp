// The time family's products in the whole processing cycle (the real Processor, as a host
// drives it) at 48 kHz in blocks of 512 stereo frames, over material that moves between
// speech, drums, plucks, impulses, silence and full-scale bursts; beside it the engine's
// block entry alone, and the memory the engine's prepare holds at 48 and 384 kHz.
// Prints ns per stereo frame and the speed as a multiple of real time at 48 kHz.
#include "engines/time/TimeEngine.h"
#include "CycleBench.h"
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

void processingCycle (benchmark::State& state)
{
    const int id = static_cast<int> (state.range (0));
    const auto owned = vykbench::makeProcessor (id);
    auto& p = *owned;
    vykbench::prepareStereo (p, rate, blockSize);
    vykbench::runProcessorCycle (state, p, material (0), material (1), blockSize);
    state.SetLabel (p.descriptor.name);
}

void engineBlock (benchmark::State& state)
{
    const int id = static_cast<int> (state.range (0));
    vyksuite::TimeEngine engine (id);
    engine.prepare (rate);
    float values[32] {};
    const auto d = vyksuite::timeCatalog (id);
    for (int i = 0; i < d.parameterCount; ++i)
        values[i] = d.parameters[i].defaultValue;
    vykbench::runEngineBlocks (state, engine, values, material (0), material (1), blockSize);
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

// The colour products' processing cycle: the real Processor of each product, stereo, blocks of
// 512 frames at 48 kHz, over varied material (voice, plucks, drums, bursts, speech). Product 53
// runs twice: with its procedural 256-tap cabinet and with a loaded 2048-tap impulse. The
// engine alone (its block entry) is timed too, to show what the cycle around it costs.
#include "engines/Model.h"
#include "engines/colour/ColourEngine.h"
#include "plugin/Processor.h"
#include "reference/ColourSignals.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

void addCounters (benchmark::State& state, int frames)
{
    state.counters["time_per_frame"] = benchmark::Counter (frames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["x_realtime_48k"] = benchmark::Counter (frames / rate, benchmark::Counter::kIsIterationInvariantRate);
}

const std::vector<float>& material (bool right)
{
    static std::vector<float> l, r;
    if (l.empty())
        vykreference::makeColourMaterial (l, r, rate, 10.0, 11u);
    return right ? r : l;
}

/** A 2048-tap impulse: a decaying noise burst, like a measured cabinet with a long tail. */
std::vector<float> longImpulse()
{
    std::vector<float> h (2048);
    vykreference::Noise noise (53);
    for (std::size_t j = 0; j < h.size(); ++j)
        h[j] = 0.3f * noise.next() * std::exp (-static_cast<float> (j) / 400.0f);
    return h;
}

/** range(0): product id; range(1): 1 for product 53 with the 2048-tap impulse. */
void processingCycle (benchmark::State& state)
{
    const auto id = static_cast<int> (state.range (0));
    std::unique_ptr<vykplugin::Processor> p;
    if (state.range (1) != 0)
    {
        auto model = std::make_unique<vykplugin::Model<vyksuite::ColourEngine>> (id);
        model->setCabinetImpulse (longImpulse());
        p = std::make_unique<vykplugin::Processor> (id, std::move (model));
    }
    else
    {
        p = std::make_unique<vykplugin::Processor> (id);
    }
    p->setPlayConfigDetails (2, 2, rate, blockSize);
    p->prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const auto& left = material (false);
    const auto& right = material (true);

    std::size_t position = 0;
    for (auto _ : state)
    {
        if (position + blockSize > left.size())
            position = 0;
        buffer.copyFrom (0, 0, left.data() + position, blockSize);
        buffer.copyFrom (1, 0, right.data() + position, blockSize);
        position += blockSize;
        p->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    addCounters (state, blockSize);
    state.SetLabel (p->getName().toStdString() + (state.range (1) != 0 ? " (2048-tap impulse)" : ""));
}

/** The engine's block entry alone, at the product's default values. */
void engineAlone (benchmark::State& state)
{
    const auto id = static_cast<int> (state.range (0));
    vyksuite::ColourEngine engine (id);
    engine.prepare (rate);
    if (state.range (1) != 0)
        engine.setCabinetImpulse (longImpulse());
    std::array<float, 32> values {};
    const auto d = vyksuite::colourCatalog (id);
    for (int i = 0; i < d.parameterCount; ++i)
        values[static_cast<std::size_t> (i)] = d.parameters[i].defaultValue;
    const auto& left = material (false);
    const auto& right = material (true);
    std::vector<float> l (blockSize), r (blockSize);

    std::size_t position = 0;
    for (auto _ : state)
    {
        if (position + blockSize > left.size())
            position = 0;
        std::copy_n (left.data() + position, blockSize, l.data());
        std::copy_n (right.data() + position, blockSize, r.data());
        position += blockSize;
        engine.processBlock (l.data(), r.data(), blockSize, values.data());
        benchmark::DoNotOptimize (l.data());
    }
    addCounters (state, blockSize);
}

void everyProduct (benchmark::internal::Benchmark* b)
{
    for (int id : { 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 49, 50, 51, 52, 53, 54 })
        b->Args ({ id, 0 });
    b->Args ({ 53, 1 });
}
} // namespace

BENCHMARK (processingCycle)->Apply (everyProduct);
BENCHMARK (engineAlone)->Apply (everyProduct);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The colour products' processing cycle: the real Processor of each product, stereo, blocks of
// 512 frames at 48 kHz, over varied material (voice, plucks, drums, bursts, speech). Product 53
// runs twice: with its procedural 256-tap cabinet and with a loaded 2048-tap impulse. The
// engine alone (its block entry) is timed too, to show what the cycle around it costs.
#include "engines/Model.h"
#include "engines/colour/ColourEngine.h"
#include "CycleBench.h"
#include "reference/ColourSignals.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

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

/** A product's catalog defaults, in the engine's order. */
std::array<float, 32> defaultValues (int id)
{
    std::array<float, 32> values {};
    const auto d = vyksuite::colourCatalog (id);
    for (int i = 0; i < d.parameterCount; ++i)
        values[static_cast<std::size_t> (i)] = d.parameters[i].defaultValue;
    return values;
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
    vykbench::prepareStereo (*p, rate, blockSize);
    vykbench::runProcessorCycle (state, *p, material (false), material (true), blockSize);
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
    const auto values = defaultValues (id);
    vykbench::runEngineBlocks (state, engine, values.data(), material (false), material (true), blockSize);
}

/** The cabinet's block entry with the blocks a host gives: range(1) 0 for blocks of uneven
    lengths (the convolution's blocks then start anywhere in them), 1 for one frame at a time
    (as while a parameter glides), at the default values and the procedural impulse. */
void cabinetBlocks (benchmark::State& state)
{
    vyksuite::ColourEngine engine (53);
    engine.prepare (rate);
    const auto values = defaultValues (53);
    const bool frameByFrame = state.range (1) != 0;
    const int lengths[] = { 37, 512, 100, 441, 5, 229 };
    std::size_t next = 0;
    vykbench::runCopiedBlocks (state, material (false), material (true), blockSize, [&] (float* l, float* r)
    {
        for (int start = 0; start < blockSize;)
        {
            const int length = frameByFrame ? 1 : std::min (lengths[next++ % std::size (lengths)], blockSize - start);
            engine.processBlock (l + start, r + start, length, values.data());
            start += length;
        }
    });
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
BENCHMARK (cabinetBlocks)->Args ({ 53, 0 })->Args ({ 53, 1 });

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Product 8's engine per stereo frame: the engine against the literal arithmetic, in the
// three regimes. Prints the time per frame and the speed as a multiple of real time at 48 kHz.
#include "BenchSignals.h"
#include "BenchSupport.h"
#include "engines/dynamics/DynamicsEngine.h"
#include "reference/LiteralDeEsser.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
constexpr double rate = 48000.0;

void addCounters (benchmark::State& state, std::size_t framesPerIteration)
{
    vykbench::addFrameCounters (state, static_cast<double> (framesPerIteration), rate);
}

template <typename Engine, typename Call>
void runEngine (benchmark::State& state, Engine& engine, Call call)
{
    const auto regime = static_cast<vykbench::Regime> (state.range (0));
    std::vector<float> left, right;
    vykbench::makeMaterial (regime, rate, left, right);
    const std::array<float, 32> values { 6500.0f, -24.0f, 9.0f, 0.0f, 1.0f, 70.0f, 100.0f };

    std::size_t n = 0;
    constexpr std::size_t chunk = 4096;
    for (auto _ : state)
    {
        for (std::size_t i = 0; i < chunk; ++i, ++n)
        {
            if (n == left.size())
                n = 0;
            float l = left[n], r = right[n];
            call (engine, l, r, values.data());
            benchmark::DoNotOptimize (l);
            benchmark::DoNotOptimize (r);
        }
    }
    addCounters (state, chunk);
    state.SetLabel (vykbench::regimeName (regime));
}

void engine (benchmark::State& state)
{
    vyksuite::DynamicsEngine e (8);
    e.prepare (rate);
    runEngine (state, e, [] (vyksuite::DynamicsEngine& en, float& l, float& r, const float* v) { en.process (&l, &r, v); });
}

/** The block kernel, in runs of 512 frames with the settings held still, as the
    processor's block path calls it. */
void engineBlock (benchmark::State& state)
{
    const auto regime = static_cast<vykbench::Regime> (state.range (0));
    std::vector<float> left, right;
    vykbench::makeMaterial (regime, rate, left, right);
    const std::array<float, 32> values { 6500.0f, -24.0f, 9.0f, 0.0f, 1.0f, 70.0f, 100.0f };
    vyksuite::DynamicsEngine e (8);
    e.prepare (rate);

    constexpr std::size_t run = 512;
    std::vector<float> l (run), r (run);
    std::size_t n = 0;
    for (auto _ : state)
    {
        if (n + run > left.size())
            n = 0;
        std::copy_n (left.data() + n, run, l.data());
        std::copy_n (right.data() + n, run, r.data());
        n += run;
        e.processBlock (l.data(), r.data(), static_cast<int> (run), values.data());
        benchmark::DoNotOptimize (l.data());
    }
    addCounters (state, run);
    state.SetLabel (vykbench::regimeName (regime));
}

void literalEngine (benchmark::State& state)
{
    vykreference::LiteralDeEsserEngine e;
    e.prepare (rate);
    runEngine (state, e, [] (vykreference::LiteralDeEsserEngine& en, float& l, float& r, const float* v) { en.process (l, r, v); });
}
/** For scale: only the literal arithmetic of a frame (one expm1, one log10f, one powf) on
    varying inputs, nothing else. */
void literalArithmeticOnly (benchmark::State& state)
{
    std::vector<float> envelope (4096);
    for (std::size_t i = 0; i < envelope.size(); ++i)
        envelope[i] = 1.0e-4f + 0.5f * static_cast<float> (i) / static_cast<float> (envelope.size());
    for (auto _ : state)
    {
        for (std::size_t i = 0; i < envelope.size(); ++i)
        {
            const double k = std::expm1 (-1.0 / ((static_cast<double> (envelope[i]) * 100.0 + 10.0) * rate * 0.001));
            const float level = 20.0f * std::log10 (envelope[i]);
            const float gain = std::pow (10.0f, -0.05f * (level + static_cast<float> (k)));
            benchmark::DoNotOptimize (gain);
        }
    }
    addCounters (state, envelope.size());
}
} // namespace

BENCHMARK (literalArithmeticOnly);
BENCHMARK (engine)->DenseRange (0, 2);
BENCHMARK (engineBlock)->DenseRange (0, 2);
BENCHMARK (literalEngine)->DenseRange (0, 2);

BENCHMARK_MAIN();

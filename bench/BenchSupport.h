#pragma once

// What the benchmarks share: the per-frame counters, and the loop that feeds a contender
// consecutive blocks of its material.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace vykbench
{
/** time_per_frame (ns per stereo frame) and x_realtime_48k (the speed as a multiple of real
    time at the given rate) for an iteration of framesPerIteration frames. */
inline void addFrameCounters (benchmark::State& state, double framesPerIteration, double rate = 48000.0)
{
    state.counters["time_per_frame"] = benchmark::Counter (framesPerIteration, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["x_realtime_48k"] = benchmark::Counter (framesPerIteration / rate, benchmark::Counter::kIsIterationInvariantRate);
}

/** Calls process (left, right) once per iteration with the next blockSize frames of the
    material, from its start again when fewer are left. */
template <typename Process>
void forEachBlock (benchmark::State& state, const std::vector<float>& left, const std::vector<float>& right, int blockSize,
                   Process&& process)
{
    const auto block = static_cast<std::size_t> (blockSize);
    std::size_t position = 0;
    for (auto _ : state)
    {
        if (position + block > left.size() || position + block > right.size())
            position = 0;
        process (left.data() + position, right.data() + position);
        position += block;
    }
}

/** Blocks of the material, each first copied into buffers of its own (the copy is timed
    too) and handed to `process (left, right)`. */
template <typename Process>
void runCopiedBlocks (benchmark::State& state, const std::vector<float>& left, const std::vector<float>& right, int blockSize,
                      Process&& process)
{
    std::vector<float> l (static_cast<std::size_t> (blockSize)), r (l.size());
    forEachBlock (state, left, right, blockSize, [&] (const float* inL, const float* inR)
    {
        std::copy_n (inL, blockSize, l.data());
        std::copy_n (inR, blockSize, r.data());
        process (l.data(), r.data());
        benchmark::DoNotOptimize (l.data());
    });
    addFrameCounters (state, blockSize);
}

/** An engine's block entry at fixed values over the material, a whole block at a time. */
template <typename EngineType>
void runEngineBlocks (benchmark::State& state, EngineType& engine, const float* values, const std::vector<float>& left,
                      const std::vector<float>& right, int blockSize)
{
    runCopiedBlocks (state, left, right, blockSize, [&] (float* l, float* r) { engine.processBlock (l, r, blockSize, values); });
}
} // namespace vykbench

#pragma once

// The processing cycle of a product as a host drives it, for the family benchmarks.

#include "BenchSupport.h"

#include "plugin/Processor.h"

#include <memory>

namespace vykbench
{
/** The prepared processor's processBlock over the material in stereo blocks; each block is
    first copied into the host's buffer (timed too: it costs every contender the same). */
inline void runProcessorCycle (benchmark::State& state, vykplugin::Processor& p, const std::vector<float>& left,
                               const std::vector<float>& right, int blockSize)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    forEachBlock (state, left, right, blockSize, [&] (const float* inL, const float* inR)
    {
        buffer.copyFrom (0, 0, inL, blockSize);
        buffer.copyFrom (1, 0, inR, blockSize);
        p.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    });
    addFrameCounters (state, blockSize);
}

/** A processor of the product on the heap, where a host keeps it. On the benchmark's stack its
    members would lie at a page offset that moves with the environment's size, and the
    processing cycle's time moved with it (by up to half). */
inline std::unique_ptr<vykplugin::Processor> makeProcessor (int id)
{
    return std::make_unique<vykplugin::Processor> (id);
}

/** A processor of the product prepared for stereo at the rate and block size. */
inline void prepareStereo (vykplugin::Processor& p, double rate, int blockSize)
{
    p.setPlayConfigDetails (2, 2, rate, blockSize);
    p.prepareToPlay (rate, blockSize);
}
} // namespace vykbench

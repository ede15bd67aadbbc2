#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace vykspectrum
{
/** The processor's side of the analyser: its ring of stereo output frames with the two
    counters, and the sample rate it publishes. The audio thread is the only producer (it
    stores a frame, then advances `write` with release order); the view is the only
    consumer (it reads `write` with acquire order, copies, then advances `read` with
    release order). Nothing here is owned. */
struct SpectrumFifo
{
    using Frame = std::array<float, 2>;
    static constexpr std::uint32_t capacity = 16384;

    const Frame* frames;
    std::atomic<std::uint32_t>* write;
    std::atomic<std::uint32_t>* read;
    const std::atomic<double>* sampleRate;
};
} // namespace vykspectrum

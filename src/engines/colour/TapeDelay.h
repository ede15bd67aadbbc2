#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace vyksuite::colour
{
/** The tape path of the two tape machines (21, 23): a 4 ms delay whose length wanders with a
    0.8 Hz wow and a 7.3 Hz flutter, and the same line read exactly 4 ms back as the dry
    reference, so dry and wet stay aligned with the product's latency. */
class TapeDelay
{
public:
    /** Sizes both lines to 0.12·fs + 4 samples, all zero; latency is the base delay. */
    void prepare (double sampleRate, int latencySamples);

    struct Taps
    {
        std::array<float, 2> wet;  ///< the modulated tap, per channel
        std::array<float, 2> dry;  ///< the input delayed by the latency
    };

    /** Writes the frame and reads both taps. depth scales the modulation (1 = ±1.15 ms). */
    Taps process (float left, float right, float depth, double timeSeconds) noexcept;

    /** Moves the write position on, once both channels have been read. */
    void advance() noexcept;

    std::size_t lineLength() const noexcept { return length; }

private:
    std::array<std::vector<float>, 2> lines;
    std::size_t length = 1;
    std::size_t writePosition = 0;
    int latency = 0;
    float millisecond = 48.0f;  ///< samples per millisecond, in float
};
} // namespace vyksuite::colour

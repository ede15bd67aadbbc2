#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace vyksuite::colour
{
/** The nearest note of a key and scale to a (fractional) MIDI note: chromatic when scale
    rounds to 0, major when to 1, minor otherwise. Candidates are tried upwards from seven
    below to seven above, so on a tie the lower note wins. */
float nearestScaleNote (float note, float key, float scale) noexcept;

/** The delay-line pitch shifter of the pitch products (50, 51): per channel a line of
    0.12·fs + 4 samples, read by pairs of heads that sweep a 40 ms window behind a 10 ms
    minimum delay and cross-fade with a raised cosine. */
class PitchShifter
{
public:
    /** Sizes the lines, zero; ratios 1, phases 0. latency is the dry reference's delay. */
    void prepare (double sampleRate, int latencySamples);

    /** Writes one frame at the write position. */
    void write (float left, float right) noexcept
    {
        lines[0][writePosition] = left;
        lines[1][writePosition] = right;
    }

    /** Moves the write position on, once both channels have been read. */
    void advance() noexcept { writePosition = writePosition + 1 == length ? 0 : writePosition + 1; }

    /** The channel's input delayed by the latency. */
    float dry (std::size_t channel) const noexcept;

    /** A pair of heads at phase φ and φ + ½, weighted 0.5 − 0.5·cos(2πφ) and its complement. */
    float heads (std::size_t channel, double phase, float weight) const noexcept;

    /** The head pair's weight for a phase. */
    static float weightAt (double phase) noexcept;

    /** Moves a head phase on for a ratio: the heads' delay shrinks by (ratio − 1) samples per
        frame, which reads the line ratio times as fast. */
    double advancePhase (double phase, float ratio) const noexcept;

    std::size_t lineLength() const noexcept { return length; }

private:
    std::array<std::vector<float>, 2> lines;
    std::size_t length = 1;
    std::size_t writePosition = 0;
    int latency = 0;
    float window = 1920.0f;       ///< W = 0.04·fs
    float minimumDelay = 480.0f;  ///< S = 0.01·fs
    double windowLength = 1920.0;  ///< W in double, the phase's period in samples
};
} // namespace vyksuite::colour

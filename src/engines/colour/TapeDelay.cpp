/*
 * Keeps one circular line per channel, both sharing one write position: process writes the frame
 * and reads a fixed tap at the latency and a tap that wanders with wow and flutter. advance must
 * follow each process call.
 */
#include "TapeDelay.h"

#include "OnePole.h"

#include <cmath>

namespace vyksuite::colour
{
void TapeDelay::prepare (double sampleRate, int latencySamples)
{
    // At 48 kHz this is 5760 + 4 = 5764 samples.
    length = static_cast<std::size_t> (0.12 * sampleRate) + 4;
    for (auto& line : lines)
        line.assign (length, 0.0f);
    writePosition = 0;
    latency = latencySamples;
    millisecond = static_cast<float> (0.001 * sampleRate);
}

TapeDelay::Taps TapeDelay::process (float left, float right, float depth, double timeSeconds) noexcept
{
    // A 0.8 Hz wow with a 7.3 Hz flutter at 15 % of its size, around the base delay.
    const float flutter = std::sin (static_cast<float> (2.0 * pi * 7.3 * timeSeconds));
    const float wow = std::sin (static_cast<float> (2.0 * pi * 0.8 * timeSeconds));
    // With depth 1 at 48 kHz, the swing reaches at most ±(0.15 + 1)·48 = ±55.2 samples around the
    // latency.
    const float delay = millisecond * depth * (0.15f * flutter + wow) + static_cast<float> (latency);

    const float input[2] = { left, right };
    Taps taps {};
    for (std::size_t c = 0; c < 2; ++c)
    {
        float* line = lines[c].data();
        line[writePosition] = input[c];
        taps.dry[c] = readDelayLine (line, length, writePosition, static_cast<double> (latency));
        taps.wet[c] = readDelayLine (line, length, writePosition, static_cast<double> (delay));
    }
    return taps;
}

void TapeDelay::advance() noexcept
{
    writePosition = writePosition + 1 == length ? 0 : writePosition + 1;
}
} // namespace vyksuite::colour

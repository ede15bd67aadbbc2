/*
 * Maps a fractional MIDI note to the nearest note of a key and scale, and runs the delay-line
 * shifter. prepare sizes both lines from the sample rate, and dry reads the input at the fixed
 * latency. heads reads two taps half a phase apart whose delays sweep the window, while
 * advancePhase moves the phase on and the caller supplies the weight from weightAt.
 */
#include "PitchShifter.h"

#include "OnePole.h"

#include <cmath>

namespace vyksuite::colour
{
namespace
{
// Indexed by pitch class above the key; true marks a note of the scale.
constexpr bool majorScale[12] = { true, false, true, false, true, true, false, true, false, true, false, true };
constexpr bool minorScale[12] = { true, false, true, true, false, true, false, true, true, false, true, false };
} // namespace

float nearestScaleNote (float note, float key, float scale) noexcept
{
    const float nearest = std::round (note);
    const auto s = static_cast<int> (std::round (scale));
    if (s == 0)
        return nearest;

    const auto k = static_cast<int> (std::round (key));
    const bool* table = s == 1 ? majorScale : minorScale;
    // Example: note 61.4, key 0, major: pitch class 1 is not in the scale, and 62 (distance 0.6)
    // beats 60 (distance 1.4).
    const int centre = static_cast<int> (nearest) - k;
    float best = nearest;
    float bestDistance = 1000.0f;
    for (int j = centre - 7; j <= centre + 7; ++j)
    {
        // Keeps the pitch class in 0 to 11 when j is negative, since % keeps the sign of j.
        const int pitchClass = ((j % 12) + 12) % 12;
        if (! table[pitchClass])
            continue;
        const auto candidate = static_cast<float> (k + j);
        const float distance = std::abs (candidate - note);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = candidate;
        }
    }
    return best;
}

void PitchShifter::prepare (double sampleRate, int latencySamples)
{
    // At 48 kHz this gives a line of 5764 samples, a window of 1920 and a minimum delay of 480.
    length = static_cast<std::size_t> (0.12 * sampleRate) + 4;
    for (auto& line : lines)
        line.assign (length, 0.0f);
    writePosition = 0;
    latency = latencySamples;
    window = static_cast<float> (0.04 * sampleRate);
    minimumDelay = static_cast<float> (0.01 * sampleRate);
    windowLength = 0.04 * sampleRate;
}

float PitchShifter::dry (std::size_t channel) const noexcept
{
    return readDelayLine (lines[channel].data(), length, writePosition, static_cast<double> (latency));
}

float PitchShifter::weightAt (double phase) noexcept
{
    return static_cast<float> (0.5 - 0.5 * std::cos (2.0 * pi * phase));
}

float PitchShifter::heads (std::size_t channel, double phase, float weight) const noexcept
{
    const float* line = lines[channel].data();
    // weightAt is 0 at phases 0 and 1, so the first head carries no weight where its phase wraps,
    // and the second, half a period on, carries all of it.
    const double other = wrapPhase (phase + 0.5);
    const float first = readDelayLine (line, length, writePosition, phase * static_cast<double> (window) + static_cast<double> (minimumDelay));
    const float second = readDelayLine (line, length, writePosition, other * static_cast<double> (window) + static_cast<double> (minimumDelay));
    return first * weight + second * (1.0f - weight);
}

double PitchShifter::advancePhase (double phase, float ratio) const noexcept
{
    // Example: ratio 1.5 with W 1920 moves the phase by −0.5/1920 per frame, so the delay shrinks
    // half a sample per frame; ratio 1 leaves the phase still.
    return wrapPhase (phase + static_cast<double> (1.0f - ratio) / windowLength);
}
} // namespace vyksuite::colour

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vykplugin
{
/** The arithmetic of the cabinet product's impulse response, kept apart from the file and
    state handling so that it can be checked sample by sample: the mono mixdown of a file
    at the processor's rate, the resampling between rates and the rules a stored impulse
    must meet. Plain C++, no framework. */
namespace cabinet
{
/** The engine convolves at most this many taps; longer impulses are cut. */
constexpr std::size_t maxTaps = 2048;

/** Only the first this many frames of a file are read. */
constexpr std::int64_t maxFileFrames = 65536;

/** The largest tap magnitude a stored impulse may hold; a loaded one is held to it too,
    so that what a session stores is always what the next session restores. */
constexpr float maxTapMagnitude = 4.0f;

/** The rate a stored impulse is taken at: a rate that is not a number counts as missing
    (the processor's rate), then the processor's own range applies. */
double heldImpulseRate (std::optional<double> stored, double processorRate) noexcept;

/** The impulse at rate `to` from the impulse at rate `from` by linear interpolation:
    floor (length · to / from) taps, at least 1 and at most maxTaps. Empty when impulse is. */
std::vector<float> resample (const std::vector<float>& impulse, double from, double to);

/** Whether every tap is finite and at most maxTapMagnitude in magnitude. */
bool isStorable (const float* taps, std::size_t count) noexcept;

/** How a file's samples became the mono impulse at the processor's rate, or why not. */
enum class Mixdown
{
    made,
    unusableFileRate,  ///< the file's rate is not a positive number
    tooShort,          ///< less than one sample at the processor's rate
    outOfRange         ///< a resulting tap is above maxTapMagnitude or not finite
};

/** The mono impulse at `rate` from the first `frames` frames of 1 or 2 channels at
    fileRate: per output sample i the position i · fileRate / rate between two file frames,
    each channel interpolated linearly in float and the channels averaged; a sample whose
    channel sum is not finite is 0. At most maxTaps samples. On anything but `made`, out is
    left as it was. */
Mixdown mixDown (const float* const* channels, int channelCount, std::int64_t frames, double fileRate, double rate,
                 std::vector<float>& out);
} // namespace cabinet
} // namespace vykplugin

#include "CabinetImpulse.h"

#include "SampleRates.h"

#include <algorithm>
#include <cmath>

namespace vykplugin::cabinet
{
namespace
{
/** floor (length · to / from) held to 1 .. maxTaps, computed in double: a file that claims
    1 Hz makes the product far larger than an int holds. Nothing below 1 when allowShort. */
std::size_t outputLength (double length, double to, double from, bool allowShort)
{
    const double exact = std::floor (length * to / from);
    if (! (exact >= 1.0))
        return allowShort ? 0 : 1;
    return static_cast<std::size_t> (std::min (exact, static_cast<double> (maxTaps)));
}
} // namespace

double heldImpulseRate (std::optional<double> stored, double processorRate) noexcept
{
    // "nan" would otherwise pass the clamp and the resampler would index with int (NaN).
    const double rate = stored.has_value() && std::isfinite (*stored) ? *stored : processorRate;
    return std::clamp (rate, minSampleRate, maxSampleRate);
}

std::vector<float> resample (const std::vector<float>& impulse, double from, double to)
{
    if (impulse.empty())
        return {};

    const auto length = outputLength (static_cast<double> (impulse.size()), to, from, false);
    const std::size_t last = impulse.size() - 1;
    std::vector<float> out (length);
    for (std::size_t i = 0; i < length; ++i)
    {
        const double p = static_cast<double> (i) * from / to;
        const auto j = std::min (static_cast<std::size_t> (p), last);
        const auto k = std::min (j + 1, last);
        const auto f = static_cast<float> (p - std::floor (p));
        out[i] = f * (impulse[k] - impulse[j]) + impulse[j];
    }
    return out;
}

bool isStorable (const float* taps, std::size_t count) noexcept
{
    return std::all_of (taps, taps + count, [] (float x) { return std::isfinite (x) && std::abs (x) <= maxTapMagnitude; });
}

Mixdown mixDown (const float* const* channels, int channelCount, std::int64_t frames, double fileRate, double rate,
                 std::vector<float>& out)
{
    if (! std::isfinite (fileRate) || fileRate <= 0.0)
        return Mixdown::unusableFileRate;

    const auto length = outputLength (static_cast<double> (frames), rate, fileRate, true);
    if (length == 0 || frames < 1 || channelCount < 1)
        return Mixdown::tooShort;

    const int count = std::min (channelCount, 2);
    const auto last = frames - 1;
    std::vector<float> made (length);
    for (std::size_t i = 0; i < length; ++i)
    {
        const double p = static_cast<double> (i) * fileRate / rate;
        const auto j = std::min (static_cast<std::int64_t> (p), last);
        const auto k = j < last ? j + 1 : last;
        const auto f = static_cast<float> (p - static_cast<double> (j));

        float sum = 0.0f;
        for (int c = 0; c < count; ++c)
            sum += channels[c][j] * (1.0f - f) + channels[c][k] * f;
        made[i] = std::isfinite (sum) ? sum / static_cast<float> (count) : 0.0f;
    }

    // The state restore refuses these taps; accepting them here would lose the cabinet at
    // the next session without a word.
    if (! isStorable (made.data(), made.size()))
        return Mixdown::outOfRange;

    out = std::move (made);
    return Mixdown::made;
}
} // namespace vykplugin::cabinet

#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace vykrender
{
/** Decides where a render's output ends after its input (or its last MIDI event): once the
    output has stayed below -100 dBFS for half a second, or at the longest tail allowed. */
class TailWatch
{
public:
    explicit TailWatch (double sampleRate)
        : quietNeeded (std::max<juce::int64> (1, static_cast<juce::int64> (std::llround (0.5 * sampleRate))))
    {
    }

    /** The tail may begin at frame start and ends at frame end at the latest. Until this is
        called every frame is kept. */
    void limit (juce::int64 start, juce::int64 end) noexcept
    {
        tailStart = start;
        tailEnd = std::max (start, end);
        limited = true;
    }

    /** How many of the frames [first, first + count) of the channels belong to the output;
        fewer than count once the output has ended. armed says whether quiet may end it yet
        (an instrument's notes must all have been released). */
    int framesToKeep (const float* const* channels, int channelCount, int offset, int count, juce::int64 first, bool armed = true) noexcept
    {
        if (! limited)
            return count;
        for (int i = 0; i < count; ++i)
        {
            const auto frame = first + i;
            if (frame >= tailEnd)
                return ended (i);
            if (frame < tailStart || ! armed)
                continue;
            bool quiet = true;
            for (int c = 0; c < channelCount; ++c)
                quiet = quiet && std::abs (channels[c][offset + i]) < quietLevel;
            quietRun = quiet ? quietRun + 1 : 0;
            if (quietRun >= quietNeeded)
                return ended (i + 1);
        }
        return count;
    }

    bool hasEnded() const noexcept { return done; }
    bool isLimited() const noexcept { return limited; }

    /** The frame at which the output ends at the latest. */
    juce::int64 end() const noexcept { return tailEnd; }

private:
    int ended (int kept) noexcept
    {
        done = true;
        return kept;
    }

    static constexpr float quietLevel = 1.0e-5f;  // -100 dBFS
    juce::int64 quietNeeded;
    juce::int64 tailStart = 0, tailEnd = 0, quietRun = 0;
    bool limited = false, done = false;
};
} // namespace vykrender

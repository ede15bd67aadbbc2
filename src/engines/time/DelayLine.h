#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace vyksuite
{
/** A circular buffer of samples with a fractional, linearly interpolated read.

    Every memory of the time family that holds audio for more than one sample is one of
    these. A read names its delay in samples relative to the next write position, so a read
    of 1 before a write returns the previous input and after it the current one. */
class DelayLine
{
public:
    /** Sets the length and clears the line; storage is kept when it is already large enough. */
    void resize (std::size_t newLength)
    {
        buffer.assign (newLength, 0.0f);
        length = static_cast<int> (newLength);
        writePosition = 0;
    }

    /** Stores x and advances. A value that is not finite is stored as 0: an infinity kept in
        the line would turn every later interpolated read across it into NaN. */
    void write (float x) noexcept
    {
        buffer[static_cast<std::size_t> (writePosition)] = std::isfinite (x) ? x : 0.0f;
        if (++writePosition == length)
            writePosition = 0;
    }

    /** The sample d samples before the write position, d clamped to 1 .. length - 2. */
    float read (double d) const noexcept { return readAt (placeBehind (writePosition, d)); }

    /** The first half of a read: the place in the buffer, in samples from its start, d
        samples before `position` (a run of frames reads from where each frame's write
        position will be). It has no branches, so loops of it become vector code. */
    double placeBehind (int position, double d) const noexcept
    {
        // Written so that a NaN delay reads 1 sample rather than reaching the index.
        d = d > 1.0 ? d : 1.0;
        d = d < static_cast<double> (length - 2) ? d : static_cast<double> (length - 2);
        const double r = static_cast<double> (position) - d;
        return r < 0.0 ? r + static_cast<double> (length) : r;
    }

    /** The second half: the sample at a place, interpolated between its neighbours. */
    float readAt (double r) const noexcept
    {
        if (r >= static_cast<double> (length))
            return buffer[0];
        const int i = static_cast<int> (r);  // r >= 0: truncation is the floor
        const double f = r - static_cast<double> (i);
        const int j = i + 1 == length ? 0 : i + 1;
        const float a = buffer[static_cast<std::size_t> (i)];
        const float b = buffer[static_cast<std::size_t> (j)];
        return static_cast<float> (a + (b - a) * f);
    }

    /** A read position that stays put for many frames: whole samples behind the write
        position and the interpolation fraction, worked out once from a delay. */
    struct Tap
    {
        int whole = 1;
        double fraction = 0.0;
    };

    /** The tap of a delay of d samples, clamped as read (d) clamps it. */
    Tap tapAt (double d) const noexcept
    {
        d = d > 1.0 ? d : 1.0;
        d = d < static_cast<double> (length - 2) ? d : static_cast<double> (length - 2);
        const double whole = std::floor (d);
        const double part = d - whole;
        if (part > 0.0)
            return { static_cast<int> (whole) + 1, 1.0 - part };
        return { static_cast<int> (whole), 0.0 };
    }

    /** read (d) for the tap of d: the same interpolation without locating it again. */
    float read (const Tap& tap) const noexcept
    {
        int i = writePosition - tap.whole;
        if (i < 0)
            i += length;
        const int j = i + 1 == length ? 0 : i + 1;
        const float a = buffer[static_cast<std::size_t> (i)];
        const float b = buffer[static_cast<std::size_t> (j)];
        return static_cast<float> (a + (b - a) * tap.fraction);
    }

    /** The longest run readRun and writeRun take. */
    static constexpr int longestRun = 64;

    /** read (tap) for each of `run` frames, frame k with the write position `ahead + k`
        places on from where it is now (ahead may be negative: a run that has written its
        frames reads what each saw after its own write with ahead = 1 - run). The caller makes
        sure that the samples each frame reads are the ones it would have seen: before the
        run writes, tap.whole > run + ahead; after, tap.whole >= 2. */
    void readRun (const Tap& tap, int ahead, int run, float* out) const noexcept
    {
        // The run + 1 samples the reads interpolate between, in one row.
        float samples[longestRun + 1];
        int i = (writePosition + ahead - tap.whole) % length;
        i = i < 0 ? i + length : i;
        const int first = std::min (run + 1, length - i);
        std::copy (buffer.data() + i, buffer.data() + i + first, samples);
        std::copy (buffer.data(), buffer.data() + (run + 1 - first), samples + first);
        for (int k = 0; k < run; ++k)
            out[k] = static_cast<float> (samples[k] + (samples[k + 1] - samples[k]) * tap.fraction);
    }

    /** read (delays[k]) for each of `run` frames, as each would read it one at a time, before
        the run writes anything: where the reads fall side by side, then the samples there.
        The caller makes sure that every delay is longer than the run. */
    void readRun (const double* delays, int run, float* out) const noexcept
    {
        double place[longestRun];
        for (int k = 0; k < run; ++k)
        {
            const int position = writePosition + k >= length ? writePosition + k - length : writePosition + k;
            place[k] = placeBehind (position, delays[k]);
        }
        for (int k = 0; k < run; ++k)
            out[k] = readAt (place[k]);
    }

    /** write (x[k]) for each of `run` frames. */
    void writeRun (const float* x, int run) noexcept
    {
        const int first = std::min (run, length - writePosition);
        float* const at = buffer.data() + writePosition;
        for (int k = 0; k < first; ++k)
            at[k] = std::isfinite (x[k]) ? x[k] : 0.0f;
        for (int k = first; k < run; ++k)
            buffer[static_cast<std::size_t> (k - first)] = std::isfinite (x[k]) ? x[k] : 0.0f;
        writePosition += run;
        if (writePosition >= length)
            writePosition -= length;
    }

    int size() const noexcept { return length; }
    std::size_t capacityBytes() const noexcept { return buffer.capacity() * sizeof (float); }

private:
    std::vector<float> buffer;
    int length = 0;
    int writePosition = 0;
};
} // namespace vyksuite

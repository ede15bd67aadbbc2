#pragma once

// The largest peak in the look-ahead limiter's window: a ring of peaks written one place
// after the other, and after each write the largest peak of the `count` places from the
// oldest on (the place after the write), wrapping at the ring's end.
//
// The ring is cut into blocks of sixteen places. The window is then its first block from
// the oldest place on (the head), whole blocks, and the start of its last block up to the
// window's end (the tail). As the window slides by one place a frame:
// - the head's places are the oldest of the ring, which no write reaches before the window
//   has left them: their maxima from each place to the block's end are taken once, when the
//   window enters the block;
// - the tail's maximum grows by the place the window's end reaches;
// - the whole blocks between are never being written (the writes happen just behind the
//   head): their maximum changes only when a block leaves the window (taken again, one
//   value per block) or joins it (one comparison). Each block's maximum is kept as it is
//   written.
// A frame costs a few comparisons; a window whose length changes, or one of at most 32
// places, is searched afresh (WindowPeaks.cpp). The results are those of a plain search of
// the window.
//
// Peaks are never below 0 and never NaN: 0 is what an empty place adds.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace vyksuite
{
class WindowPeaks
{
public:
    static constexpr std::size_t blockLength = 16;

    /** Room for a ring of the given number of places, every peak 0. Allocates. */
    void prepare (std::size_t places);
    void clear();
    bool empty() const noexcept { return size == 0; }

    /** Stores the peak of place w (below the ring's size), then returns the largest peak of
        the count places from w + 1 on, wrapping (count from 1 to the ring's size). */
    float writeAndFind (std::size_t w, float peak, std::size_t count) noexcept
    {
        writeAndFindRun (w, &peak, 1, count);
        return peak;
    }

    /** writeAndFind for length places in turn from w on, all with the same count: values
        holds their peaks and gets each one's window maximum in its place. */
    void writeAndFindRun (std::size_t w, float* values, std::size_t length, std::size_t count) noexcept;

private:
    /** Stores a peak in turn: its block's maximum so far grows by it, or starts with it. */
    void write (std::size_t w, float peak) noexcept
    {
        peaks[w] = peak;
        const std::size_t block = w / blockLength;
        blockPeaks[block] = w % blockLength == 0 ? peak : std::max (blockPeaks[block], peak);
        nextWrite = w + 1 == size ? 0 : w + 1;
    }

    /** writeAndFind for a write out of turn, a window of another length or a short one:
        everything kept is taken afresh. */
    float writeAndSearch (std::size_t w, float peak, std::size_t count) noexcept;

    void takeHead (std::size_t r) noexcept;
    float maximumOf (std::size_t lo, std::size_t hi) const noexcept;
    float plainMaximum (std::size_t first, std::size_t count) const noexcept;
    float middleMaximum (std::size_t headBlock, std::size_t tailBlock) const noexcept;
    void rebuildBlockPeaks (std::size_t w) noexcept;

    std::size_t size = 0, blocks = 0;
    std::vector<float> peaks;       ///< the ring's peaks, then zeros to a whole block
    std::vector<float> blockPeaks;  ///< each block's maximum; the block being written, so far
    float head[blockLength] {};     ///< the head block's maxima from each place to its end
    float tail = 0.0f;              ///< the tail block's maximum up to the window's end
    float between = 0.0f;           ///< the whole blocks' maximum
    std::size_t nextWrite = 0;      ///< where the writes in order go next
    std::size_t lastCount = 0;      ///< the window kept above; 0: none
};
} // namespace vyksuite

#include "WindowPeaks.h"

namespace vyksuite
{
void WindowPeaks::prepare (std::size_t places)
{
    size = places;
    blocks = (places + blockLength - 1) / blockLength;
    peaks.assign (blocks * blockLength, 0.0f);  // the last block's places past the ring stay 0
    blockPeaks.assign (blocks, 0.0f);
    nextWrite = 0;
    lastCount = 0;
}

void WindowPeaks::clear()
{
    size = blocks = 0;
    peaks.clear();
    blockPeaks.clear();
    nextWrite = 0;
    lastCount = 0;
}

float WindowPeaks::writeAndSearch (std::size_t w, float peak, std::size_t count) noexcept
{
    if (w != nextWrite)
        rebuildBlockPeaks (w);
    write (w, peak);

    const std::size_t r = nextWrite;
    if (count <= 2 * blockLength)
    {
        // The tail's places may be written again while the window still covers them: no
        // tail is kept, and the next longer window starts afresh.
        lastCount = 0;
        return plainMaximum (r, count);
    }

    const std::size_t end = w + count;
    const std::size_t h = end >= size ? end - size : end;
    takeHead (r);
    tail = maximumOf (h - h % blockLength, h);
    between = middleMaximum (r / blockLength, h / blockLength);
    lastCount = count;
    return std::max ({ head[r % blockLength], tail, between });
}

void WindowPeaks::writeAndFindRun (std::size_t w, float* values, std::size_t length, std::size_t count) noexcept
{
    // A write out of turn or a window of another length takes everything afresh, and a
    // short window does so on every frame.
    std::size_t n = 0;
    for (; n < length && (w != nextWrite || count != lastCount); ++n)
    {
        values[n] = writeAndSearch (w, values[n], count);
        w = w + 1 == size ? 0 : w + 1;
    }

    // Then each write updates what is kept (see the top of WindowPeaks.h), with the tail's,
    // the whole blocks' and the written block's maxima in locals that the writes to the ring
    // cannot touch.
    const std::size_t places = size;
    float* const peakRing = peaks.data();
    float* const blockRing = blockPeaks.data();
    float t = tail, b = between;
    float written = w % blockLength == 0 ? 0.0f : blockRing[w / blockLength];
    for (; n < length; ++n)
    {
        const float peak = values[n];
        peakRing[w] = peak;
        written = w % blockLength == 0 ? peak : std::max (written, peak);
        blockRing[w / blockLength] = written;
        const std::size_t r = w + 1 == places ? 0 : w + 1;
        const std::size_t end = w + count;
        const std::size_t h = end >= places ? end - places : end;
        if (h % blockLength == 0)
        {
            b = std::max (b, blockRing[(h == 0 ? blocks : h / blockLength) - 1]);
            t = peakRing[h];
        }
        else
        {
            t = std::max (t, peakRing[h]);
        }
        if (r % blockLength == 0)
        {
            takeHead (r);
            b = middleMaximum (r / blockLength, h / blockLength);
        }
        values[n] = std::max ({ head[r % blockLength], t, b });
        w = r;
    }
    tail = t;
    between = b;
    nextWrite = w;
}

void WindowPeaks::takeHead (std::size_t r) noexcept
{
    const std::size_t start = r - r % blockLength;
    float m = 0.0f;
    for (std::size_t j = blockLength; j-- > r % blockLength;)
    {
        m = std::max (m, peaks[start + j]);
        head[j] = m;
    }
}

float WindowPeaks::maximumOf (std::size_t lo, std::size_t hi) const noexcept
{
    float m = 0.0f;
    for (std::size_t j = lo; j <= hi; ++j)
        m = std::max (m, peaks[j]);
    return m;
}

float WindowPeaks::plainMaximum (std::size_t first, std::size_t count) const noexcept
{
    const std::size_t last = first + count - 1;
    if (last < size)
        return maximumOf (first, last);
    return std::max (maximumOf (first, size - 1), maximumOf (0, last - size));
}

float WindowPeaks::middleMaximum (std::size_t headBlock, std::size_t tailBlock) const noexcept
{
    // Strictly between the head's block and the tail's, going forwards from the head's;
    // every other block when they are the same (the window goes round the whole ring).
    const std::size_t n = headBlock == tailBlock ? blocks - 1 : (tailBlock + blocks - headBlock - 1) % blocks;
    float m = 0.0f;
    std::size_t b = headBlock;
    for (std::size_t k = 0; k < n; ++k)
    {
        b = b + 1 == blocks ? 0 : b + 1;
        m = std::max (m, blockPeaks[b]);
    }
    return m;
}

void WindowPeaks::rebuildBlockPeaks (std::size_t w) noexcept
{
    // Each block's maximum, and the block of w up to the place before it (the writes go on
    // from w).
    for (std::size_t b = 0; b < blocks; ++b)
        blockPeaks[b] = maximumOf (b * blockLength, b * blockLength + blockLength - 1);
    const std::size_t start = w - w % blockLength;
    blockPeaks[w / blockLength] = w == start ? 0.0f : maximumOf (start, w - 1);
}
} // namespace vyksuite

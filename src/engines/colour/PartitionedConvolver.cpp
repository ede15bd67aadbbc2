#include "PartitionedConvolver.h"

#include "../WideVectors.h"

#include <algorithm>
#include <cstring>

// Four doubles are one register in the wide form and two in the baseline; they never cross
// a call.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace vyksuite::colour
{
namespace
{
using Double4 = double __attribute__ ((vector_size (32)));

VYK_ALWAYS_INLINE Double4 load4 (const double* p) noexcept
{
    Double4 v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

VYK_ALWAYS_INLINE void store4 (double* p, Double4 v) noexcept
{
    std::memcpy (p, &v, sizeof v);
}
} // namespace

PartitionedConvolver::Level::Level (int block, int maxPartitions)
    : blockSize (block), fft (2 * block)
{
    const auto size = static_cast<std::size_t> (2 * block);
    const auto all = size * static_cast<std::size_t> (maxPartitions);
    inputRe.assign (size, 0.0);
    inputIm.assign (size, 0.0);
    filterRe.assign (all, 0.0);
    filterIm.assign (all, 0.0);
    spectraRe.assign (all, 0.0);
    spectraIm.assign (all, 0.0);
    sumRe.assign (size, 0.0);
    sumIm.assign (size, 0.0);
    outputRe.assign (static_cast<std::size_t> (block), 0.0);
    outputIm.assign (static_cast<std::size_t> (block), 0.0);
}

void PartitionedConvolver::Level::setTaps (const float* taps, int count, int first)
{
    const int size = 2 * blockSize;
    const int maxPartitions = static_cast<int> (filterRe.size()) / size;
    partitions = std::clamp ((count - first + blockSize - 1) / blockSize, 0, maxPartitions);

    std::fill (filterRe.begin(), filterRe.end(), 0.0);
    std::fill (filterIm.begin(), filterIm.end(), 0.0);
    const double scale = 1.0 / static_cast<double> (size);
    for (int k = 0; k < partitions; ++k)
    {
        double* re = filterRe.data() + k * size;
        double* im = filterIm.data() + k * size;
        for (int j = 0; j < blockSize; ++j)
        {
            const int tap = first + k * blockSize + j;
            re[j] = tap < count ? static_cast<double> (taps[tap]) * scale : 0.0;
        }
        fft.forward (re, im);
    }
    reset();
}

void PartitionedConvolver::Level::reset() noexcept
{
    std::fill (inputRe.begin(), inputRe.end(), 0.0);
    std::fill (inputIm.begin(), inputIm.end(), 0.0);
    std::fill (spectraRe.begin(), spectraRe.end(), 0.0);
    std::fill (spectraIm.begin(), spectraIm.end(), 0.0);
    std::fill (outputRe.begin(), outputRe.end(), 0.0);
    std::fill (outputIm.begin(), outputIm.end(), 0.0);
    position = 0;
    newest = 0;
}

VYK_ALWAYS_INLINE void PartitionedConvolver::Level::runBlock() noexcept
{
    const int size = 2 * blockSize;
    const auto offset = [size] (int slot) { return static_cast<std::size_t> (slot * size); };

    // The spectrum of the last two blocks joins the ring as its newest entry.
    newest = newest + 1 == partitions ? 0 : newest + 1;
    double* xr = spectraRe.data() + offset (newest);
    double* xi = spectraIm.data() + offset (newest);
    std::copy (inputRe.begin(), inputRe.end(), xr);
    std::copy (inputIm.begin(), inputIm.end(), xi);
    fft.forward (xr, xi);

    // Partition k meets the input spectrum k blocks old. Four bins at a time, their sums held
    // in registers over the partitions, each added to in the order of the partitions.
    double* sr = sumRe.data();
    double* si = sumIm.data();
    for (int b = 0; b < size; b += 4)
    {
        Double4 accR {}, accI {};
        int slot = newest;
        for (int k = 0; k < partitions; ++k)
        {
            const Double4 ar = load4 (spectraRe.data() + offset (slot) + b);
            const Double4 ai = load4 (spectraIm.data() + offset (slot) + b);
            const Double4 hr = load4 (filterRe.data() + offset (k) + b);
            const Double4 hi = load4 (filterIm.data() + offset (k) + b);
            accR += ar * hr - ai * hi;
            accI += ar * hi + ai * hr;
            slot = slot == 0 ? partitions - 1 : slot - 1;
        }
        store4 (sr + b, accR);
        store4 (si + b, accI);
    }
    fft.inverse (sr, si);

    // Overlap-save: the second half is the linear convolution; it plays during the next block.
    std::copy (sumRe.begin() + blockSize, sumRe.end(), outputRe.begin());
    std::copy (sumIm.begin() + blockSize, sumIm.end(), outputIm.begin());
    std::copy (inputRe.begin() + blockSize, inputRe.end(), inputRe.begin());
    std::copy (inputIm.begin() + blockSize, inputIm.end(), inputIm.begin());
}

PartitionedConvolver::PartitionedConvolver()
    : levels { Level (headLength, 7), Level (8 * headLength, 7) }
{
}

void PartitionedConvolver::setImpulse (const float* taps, int count)
{
    count = std::clamp (count, 0, maxTaps);
    headTaps = std::min (count, headLength);
    head.fill (0.0);
    for (int j = 0; j < headTaps; ++j)
        head[static_cast<std::size_t> (headLength - 1 - j)] = static_cast<double> (taps[j]);

    levels[0].setTaps (taps, std::min (count, 8 * headLength), headLength);
    levels[1].setTaps (taps, count, 8 * headLength);
    reset();
}

void PartitionedConvolver::reset() noexcept
{
    for (auto& history : headHistory)
        history.fill (0.0);
    headStart = 0;
    for (auto& level : levels)
        level.reset();
}

void PartitionedConvolver::process (float left, float right, double& outLeft, double& outRight) noexcept
{
    processRun (&left, &right, &outLeft, &outRight, 1);
}

void PartitionedConvolver::processRun (const float* left, const float* right, double* outLeft, double* outRight, int count) noexcept
{
    // Level 0's block is headLength frames long: a stretch ends where its block does.
    const bool wide = wideVectors();
    while (count > 0)
    {
        const int stretch = std::min (count, headLength - levels[0].position);
        if (wide)
            processStretchWide (left, right, outLeft, outRight, stretch);
        else
            processStretchBaseline (left, right, outLeft, outRight, stretch);
        left += stretch;
        right += stretch;
        outLeft += stretch;
        outRight += stretch;
        count -= stretch;
    }
}

VYK_ALWAYS_INLINE void PartitionedConvolver::processStretch (const float* left, const float* right, double* outLeft,
                                                             double* outRight, int count) noexcept
{
    // The head, directly: frame t of the stretch meets the headLength inputs that end at it,
    // oldest first; even and odd taps in two sums, each in the order of its taps.
    constexpr int kept = headLength - 1;
    if (headStart + kept + count > historyLength)
    {
        for (auto& history : headHistory)
            std::copy (history.begin() + headStart, history.begin() + headStart + kept, history.begin());
        headStart = 0;
    }
    double* const history[2] = { headHistory[0].data() + headStart, headHistory[1].data() + headStart };
    headStart += count;
    for (int t = 0; t < count; ++t)
    {
        history[0][kept + t] = static_cast<double> (left[t]);
        history[1][kept + t] = static_cast<double> (right[t]);
    }
    double* const out[2] = { outLeft, outRight };
    const double* h = head.data();
    for (int c = 0; c < 2; ++c)
    {
        // Four frames side by side, each lane summing in the order of the frame entry.
        const double* x = history[c];
        int t = 0;
        for (; t + 4 <= count; t += 4)
        {
            Double4 even {}, odd {};
            for (int k = 0; k < headLength; k += 2)
            {
                even += h[k] * load4 (x + t + k);
                odd += h[k + 1] * load4 (x + t + k + 1);
            }
            store4 (out[c] + t, even + odd);
        }
        for (; t < count; ++t)
        {
            double even = 0.0, odd = 0.0;
            for (int k = 0; k < headLength; k += 2)
            {
                even += h[k] * x[t + k];
                odd += h[k + 1] * x[t + k + 1];
            }
            out[c][t] = even + odd;
        }
    }

    // The longer taps, from blocks computed before.
    for (auto& level : levels)
    {
        if (level.partitions == 0)
            continue;
        const auto first = static_cast<std::size_t> (level.position);
        const auto newest = static_cast<std::size_t> (level.blockSize) + first;
        for (int t = 0; t < count; ++t)
        {
            const auto i = static_cast<std::size_t> (t);
            outLeft[t] += level.outputRe[first + i];
            outRight[t] += level.outputIm[first + i];
            level.inputRe[newest + i] = static_cast<double> (left[t]);
            level.inputIm[newest + i] = static_cast<double> (right[t]);
        }
        level.position += count;
        if (level.position == level.blockSize)
        {
            level.position = 0;
            level.runBlock();
        }
    }
}

VYK_WIDE_VECTORS void PartitionedConvolver::processStretchWide (const float* left, const float* right, double* outLeft,
                                                                double* outRight, int count) noexcept
{
    processStretch (left, right, outLeft, outRight, count);
}

void PartitionedConvolver::processStretchBaseline (const float* left, const float* right, double* outLeft, double* outRight,
                                                   int count) noexcept
{
    processStretch (left, right, outLeft, outRight, count);
}
} // namespace vyksuite::colour

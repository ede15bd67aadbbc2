#include "PartitionedConvolver.h"

#include <algorithm>

namespace vyksuite::colour
{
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

void PartitionedConvolver::Level::runBlock() noexcept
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

    // Partition k meets the input spectrum k blocks old.
    double* sr = sumRe.data();
    double* si = sumIm.data();
    std::fill (sumRe.begin(), sumRe.end(), 0.0);
    std::fill (sumIm.begin(), sumIm.end(), 0.0);
    int slot = newest;
    for (int k = 0; k < partitions; ++k)
    {
        const double* ar = spectraRe.data() + offset (slot);
        const double* ai = spectraIm.data() + offset (slot);
        const double* hr = filterRe.data() + offset (k);
        const double* hi = filterIm.data() + offset (k);
        for (int b = 0; b < size; ++b)
        {
            sr[b] += ar[b] * hr[b] - ai[b] * hi[b];
            si[b] += ar[b] * hi[b] + ai[b] * hr[b];
        }
        slot = slot == 0 ? partitions - 1 : slot - 1;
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
    headHistory.fill (0.0);
    headPosition = 0;
    for (auto& level : levels)
        level.reset();
}

void PartitionedConvolver::process (float left, float right, double& outLeft, double& outRight) noexcept
{
    // The head's history holds each frame twice, headLength pairs apart, so the newest
    // headLength frames always lie contiguously, oldest first, ending at the newest.
    const auto p = static_cast<std::size_t> (2 * headPosition);
    const auto l = static_cast<double> (left), r = static_cast<double> (right);
    headHistory[p] = l;
    headHistory[p + 1] = r;
    headHistory[p + 2 * headLength] = l;
    headHistory[p + 2 * headLength + 1] = r;
    const double* window = headHistory.data() + p + 2;
    headPosition = headPosition + 1 == headLength ? 0 : headPosition + 1;

    double sums[4] = {};
    for (int k = 0; k < headLength; k += 2)
    {
        sums[0] += head[static_cast<std::size_t> (k)] * window[2 * k];
        sums[1] += head[static_cast<std::size_t> (k)] * window[2 * k + 1];
        sums[2] += head[static_cast<std::size_t> (k + 1)] * window[2 * k + 2];
        sums[3] += head[static_cast<std::size_t> (k + 1)] * window[2 * k + 3];
    }
    outLeft = sums[0] + sums[2];
    outRight = sums[1] + sums[3];

    for (auto& level : levels)
    {
        if (level.partitions == 0)
            continue;
        const auto i = static_cast<std::size_t> (level.position);
        outLeft += level.outputRe[i];
        outRight += level.outputIm[i];
        level.inputRe[static_cast<std::size_t> (level.blockSize) + i] = l;
        level.inputIm[static_cast<std::size_t> (level.blockSize) + i] = r;
        if (++level.position == level.blockSize)
        {
            level.position = 0;
            level.runBlock();
        }
    }
}
} // namespace vyksuite::colour

#include "PartitionedConvolver.h"

#include "../Lanes.h"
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

PartitionedConvolver::Level::Level (int block, int maxPartitions, bool withLeading)
    : blockSize (block), fft (2 * block)
{
    const auto size = static_cast<std::size_t> (2 * block);
    inputRe.assign (size, 0.0);
    inputIm.assign (size, 0.0);
    if (withLeading)
    {
        leadingRe.assign (size, 0.0);
        leadingIm.assign (size, 0.0);
    }
    filterRe.assign (size * static_cast<std::size_t> (maxPartitions), 0.0);
    filterIm.assign (filterRe.size(), 0.0);
    spectraRe.assign (size * static_cast<std::size_t> (maxPartitions + 1), 0.0);
    spectraIm.assign (spectraRe.size(), 0.0);
    productRe.assign (size, 0.0);
    productIm.assign (size, 0.0);
    sumRe.assign (size, 0.0);
    sumIm.assign (size, 0.0);
}

void PartitionedConvolver::Level::setTaps (const float* taps, int count, int first)
{
    const int size = 2 * blockSize;
    const int maxPartitions = static_cast<int> (filterRe.size()) / size;
    partitions = std::clamp ((count - first + blockSize - 1) / blockSize, 0, maxPartitions);
    ringLength = partitions + 1;

    const double scale = 1.0 / static_cast<double> (size);
    const auto transform = [&] (double* re, double* im, int from)
    {
        std::fill (re, re + size, 0.0);
        std::fill (im, im + size, 0.0);
        for (int j = 0; j < blockSize; ++j)
        {
            const int tap = from + j;
            re[j] = tap < count ? static_cast<double> (taps[tap]) * scale : 0.0;
        }
        fft.forward (re, im);
    };
    std::fill (filterRe.begin(), filterRe.end(), 0.0);
    std::fill (filterIm.begin(), filterIm.end(), 0.0);
    for (int k = 0; k < partitions; ++k)
        transform (filterRe.data() + k * size, filterIm.data() + k * size, first + k * blockSize);
    if (! leadingRe.empty())
        transform (leadingRe.data(), leadingIm.data(), first - blockSize);
    reset();
}

void PartitionedConvolver::Level::reset() noexcept
{
    std::fill (inputRe.begin(), inputRe.end(), 0.0);
    std::fill (inputIm.begin(), inputIm.end(), 0.0);
    std::fill (spectraRe.begin(), spectraRe.end(), 0.0);
    std::fill (spectraIm.begin(), spectraIm.end(), 0.0);
    std::fill (sumRe.begin(), sumRe.end(), 0.0);
    std::fill (sumIm.begin(), sumIm.end(), 0.0);
    position = 0;
    newest = 0;
    nextReady = true;
}

VYK_ALWAYS_INLINE void PartitionedConvolver::Level::pushSpectrum() noexcept
{
    const auto size = static_cast<std::size_t> (2 * blockSize);
    newest = newest + 1 == ringLength ? 0 : newest + 1;
    double* xr = spectraRe.data() + static_cast<std::size_t> (newest) * size;
    double* xi = spectraIm.data() + static_cast<std::size_t> (newest) * size;
    fft.forward (inputRe.data(), inputIm.data(), xr, xi);

    // The block just completed becomes the first half of the next transform's input.
    std::copy (inputRe.begin() + blockSize, inputRe.end(), inputRe.begin());
    std::copy (inputIm.begin() + blockSize, inputIm.end(), inputIm.begin());
}

VYK_ALWAYS_INLINE void PartitionedConvolver::Level::accumulate (bool withLeading, int lag) noexcept
{
    // Sixteen bins at a time, their sums held in registers over the partitions, each added to
    // in the order of the partitions.
    constexpr int width = 16;
    const int size = 2 * blockSize;
    const auto offset = [size] (int slot) { return static_cast<std::size_t> (slot * size); };
    const int firstSlot = (newest - lag + ringLength) % ringLength;
    for (int b = 0; b < size; b += width)
    {
        Double4 accR[width / 4] {}, accI[width / 4] {};
        const auto add = [&] (const double* aRe, const double* aIm, const double* hRe, const double* hIm)
        {
            for (int j = 0; j < width / 4; ++j)
            {
                const Double4 ar = load4 (aRe + b + 4 * j);
                const Double4 ai = load4 (aIm + b + 4 * j);
                const Double4 hr = load4 (hRe + b + 4 * j);
                const Double4 hi = load4 (hIm + b + 4 * j);
                accR[j] += ar * hr - ai * hi;
                accI[j] += ar * hi + ai * hr;
            }
        };
        if (withLeading)
            add (spectraRe.data() + offset (newest), spectraIm.data() + offset (newest), leadingRe.data(), leadingIm.data());
        int slot = firstSlot;
        for (int k = 0; k < partitions; ++k)
        {
            add (spectraRe.data() + offset (slot), spectraIm.data() + offset (slot), filterRe.data() + offset (k),
                 filterIm.data() + offset (k));
            slot = slot == 0 ? ringLength - 1 : slot - 1;
        }
        for (int j = 0; j < width / 4; ++j)
        {
            store4 (productRe.data() + b + 4 * j, accR[j]);
            store4 (productIm.data() + b + 4 * j, accI[j]);
        }
    }
    // Overlap-save: the second half is the linear convolution.
    fft.inverse (productRe.data(), productIm.data(), sumRe.data(), sumIm.data());
}

VYK_ALWAYS_INLINE void PartitionedConvolver::Level::computeNext() noexcept
{
    // Partition k (taps from first + k B) meets the input spectrum k blocks older than the
    // newest, for the block that starts now.
    accumulate (false, 0);
    nextReady = true;
}

VYK_ALWAYS_INLINE void PartitionedConvolver::Level::computeWhole() noexcept
{
    // For the block just pushed: the leading partition meets its own spectrum, partition k
    // the one k + 1 blocks older.
    accumulate (true, 1);
    nextReady = false;
}

PartitionedConvolver::PartitionedConvolver()
    : levels { Level (headLength, headPartitions, true), Level (tailStart, tailPartitions, false) }
{
}

void PartitionedConvolver::setImpulse (const float* taps, int count)
{
    count = std::clamp (count, 0, maxTaps);
    const int headTaps = std::min (count, headLength);
    head.fill (0.0);
    for (int j = 0; j < headTaps; ++j)
        head[static_cast<std::size_t> (headLength - 1 - j)] = static_cast<double> (taps[j]);

    levels[0].setTaps (taps, std::min (count, tailStart), headLength);
    levels[1].setTaps (taps, count, tailStart);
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
        const bool wholeBlockNext = count - stretch >= headLength;
        if (wide)
            processStretchWide (left, right, outLeft, outRight, stretch, wholeBlockNext);
        else
            processStretchBaseline (left, right, outLeft, outRight, stretch, wholeBlockNext);
        left += stretch;
        right += stretch;
        outLeft += stretch;
        outRight += stretch;
        count -= stretch;
    }
}

VYK_ALWAYS_INLINE void PartitionedConvolver::processStretch (const float* left, const float* right, double* outLeft,
                                                             double* outRight, int count, bool wholeBlockNext) noexcept
{
    // The history of the head: the inputs, kept for frames that sum it directly.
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

    // A stretch that completes its block has the whole block's input at hand (its first
    // frames from earlier stretches): its output can come from one transform, the first taps
    // included. That is always so for a whole block. For the rest of a block it pays when a
    // whole block follows, which needs no sums prepared for frames read one by one: the
    // transform replaces the direct sums of the stretch at no cost. Otherwise the next
    // stretch would need those sums, one more transform.
    Level& first = levels[0];
    const bool wholeBlock = first.partitions > 0 && first.position + count == headLength
                            && (first.position == 0 || wholeBlockNext);
    if (wholeBlock)
    {
        const auto from = static_cast<std::size_t> (headLength + first.position);
        for (int t = 0; t < count; ++t)
        {
            first.inputRe[from + static_cast<std::size_t> (t)] = static_cast<double> (left[t]);
            first.inputIm[from + static_cast<std::size_t> (t)] = static_cast<double> (right[t]);
        }
        first.position = 0;
        first.pushSpectrum();
        first.computeWhole();
        for (int t = 0; t < count; ++t)
        {
            outLeft[t] = first.sumRe[from + static_cast<std::size_t> (t)];
            outRight[t] = first.sumIm[from + static_cast<std::size_t> (t)];
        }
    }
    else
    {
        // The head, directly: frame t of the stretch meets the headLength inputs that end at
        // it, oldest first; even and odd taps in two sums, each in the order of its taps.
        double* const out[2] = { outLeft, outRight };
        const double* h = head.data();
        for (int c = 0; c < 2; ++c)
        {
            // Four frames side by side, each lane summing its even and its odd taps apart, in
            // their order; the frames after the last four one at a time. The two orders give
            // the same sum up to a double's rounding.
            static_assert (headLength % 16 == 0);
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
                // A frame alone: four taps side by side in four sums, so that the chain of
                // additions is a sixteenth of the taps long.
                Double4 sums[4] {};
                for (int k = 0; k < headLength; k += 16)
                    for (int j = 0; j < 4; ++j)
                        sums[j] += load4 (h + k + 4 * j) * load4 (x + t + k + 4 * j);
                const Double4 all = (sums[0] + sums[1]) + (sums[2] + sums[3]);
                out[c][t] = (all[0] + all[1]) + (all[2] + all[3]);
            }
        }
    }

    // The longer taps, from blocks computed before.
    for (std::size_t n = wholeBlock ? 1 : 0; n < levels.size(); ++n)
    {
        Level& level = levels[n];
        if (level.partitions == 0)
            continue;
        if (! level.nextReady)
            level.computeNext();
        const auto current = static_cast<std::size_t> (level.blockSize + level.position);
        for (int t = 0; t < count; ++t)
        {
            const auto i = current + static_cast<std::size_t> (t);
            outLeft[t] += level.sumRe[i];
            outRight[t] += level.sumIm[i];
            level.inputRe[i] = static_cast<double> (left[t]);
            level.inputIm[i] = static_cast<double> (right[t]);
        }
        level.position += count;
        if (level.position == level.blockSize)
        {
            level.position = 0;
            level.pushSpectrum();
            level.computeNext();
        }
    }
}

VYK_WIDE_VECTORS void PartitionedConvolver::processStretchWide (const float* left, const float* right, double* outLeft,
                                                                double* outRight, int count, bool wholeBlockNext) noexcept
{
    processStretch (left, right, outLeft, outRight, count, wholeBlockNext);
}

void PartitionedConvolver::processStretchBaseline (const float* left, const float* right, double* outLeft, double* outRight,
                                                   int count, bool wholeBlockNext) noexcept
{
    processStretch (left, right, outLeft, outRight, count, wholeBlockNext);
}
} // namespace vyksuite::colour

#pragma once

#include "../Fft.h"

#include <array>
#include <cstddef>
#include <vector>

namespace vyksuite::colour
{
/** Convolution of a stereo signal with one impulse response of up to 2048 taps, without
    latency, equal to the direct form Σ h[j]·x[n−j] up to double-precision rounding.

    Both channels travel together as one complex signal (left real, right imaginary): the
    impulse is real, so the product of spectra keeps them apart. Taps 64 to 511 and 512 to
    2047 run as two uniformly partitioned overlap-save convolutions with blocks of 64 and
    512 frames. A level's block only needs input that is at least one block old, so it is
    computed at the end of the previous block and read out frame by frame. The first 64 taps
    are summed directly every frame; but a run that completes a block of 64 frames has all of
    that block's input at hand, and there the first taps join the others as one more
    partition of the block's single transform. Nothing allocates after construction. */
class PartitionedConvolver
{
public:
    static constexpr int maxTaps = 2048;
    static constexpr int headLength = 64;
    /** Level 0 takes taps 64 to 511 in blocks of 64, level 1 the rest in blocks of 512. */
    static constexpr int tailStart = 8 * headLength;
    static constexpr int headPartitions = tailStart / headLength - 1;
    static constexpr int tailPartitions = (maxTaps - tailStart) / tailStart;

    PartitionedConvolver();

    /** Takes the first min(count, 2048) taps and clears the history. */
    void setImpulse (const float* taps, int count);

    /** Clears the history: the signal before this frame was silence. */
    void reset() noexcept;

    /** Adds one frame and returns both channels' convolution at this frame. */
    void process (float left, float right, double& outLeft, double& outRight) noexcept;

    /** Adds count frames and writes both channels' convolution at each of them: the values
        of one process call per frame, up to double-precision rounding (whole blocks take
        their first taps through the transform). */
    void processRun (const float* left, const float* right, double* outLeft, double* outRight, int count) noexcept;

private:
    /** One uniformly partitioned overlap-save convolution of the taps from `first` on, in
        blocks of B frames, and for level 0 the partition of the taps before them. */
    struct Level
    {
        /** withLeading: the level keeps the partition before its first tap (level 0, for
            whole blocks). */
        Level (int block, int maxPartitions, bool withLeading);

        void setTaps (const float* taps, int count, int first);
        void reset() noexcept;

        /** The spectrum of the last two blocks of input joins the ring as its newest. */
        void pushSpectrum() noexcept;
        /** The next block's output from the spectra so far: sum[B + t] for its frame t. */
        void computeNext() noexcept;
        /** The output of the block just pushed, the leading partition included. */
        void computeWhole() noexcept;
        /** The partitions' products summed into sum, then its inverse transform: the
            leading partition meets the newest spectrum, partition k the one k + lag old. */
        void accumulate (bool withLeading, int lag) noexcept;

        int blockSize;
        int partitions = 0;
        int ringLength = 1;
        int position = 0;         ///< frame within the current block
        int newest = 0;           ///< ring slot of the newest input spectrum
        bool nextReady = true;    ///< sum holds the current block's output for frames read one by one
        Fft<double> fft;
        std::vector<double> inputRe, inputIm;      ///< the last two blocks of input, 2B each
        std::vector<double> leadingRe, leadingIm;  ///< the B taps before `first`, 2B; empty without one
        std::vector<double> filterRe, filterIm;    ///< partition spectra, P × 2B, scaled by 1/2B
        std::vector<double> spectraRe, spectraIm;  ///< input spectra, (P + 1) × 2B, a ring
        std::vector<double> productRe, productIm;  ///< the partitions' products summed, 2B
        std::vector<double> sumRe, sumIm;          ///< its inverse transform: the output in the second half
    };

    /** At most headLength frames that cross no block's end: every level's block is a
        multiple of headLength. wholeBlockNext: the run goes on for a whole block of the first
        level after this stretch. */
    void processStretch (const float* left, const float* right, double* outLeft, double* outRight, int count, bool wholeBlockNext) noexcept;
    void processStretchWide (const float* left, const float* right, double* outLeft, double* outRight, int count, bool wholeBlockNext) noexcept;
    void processStretchBaseline (const float* left, const float* right, double* outLeft, double* outRight, int count, bool wholeBlockNext) noexcept;

    std::array<double, headLength> head {};  ///< the first taps, reversed
    /** Per channel the inputs, oldest first: the last headLength − 1 of them start at
        headStart. New ones join at the end until the room runs out; then the last
        headLength − 1 move to the front. */
    static constexpr int historyLength = headLength - 1 + 4 * headLength;
    std::array<std::array<double, historyLength>, 2> headHistory {};
    int headStart = 0;
    std::array<Level, 2> levels;
};
} // namespace vyksuite::colour

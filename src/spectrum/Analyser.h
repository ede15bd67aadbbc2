#pragma once

#include "engines/Fft.h"
#include "SpectrumFifo.h"

#include <array>

namespace vykspectrum
{
/** The spectrum of the stereo output as the view shows it: 1024 bins of smoothed power in
    dBFS. Each analysed block of 2048 frames is Hann-windowed per channel, transformed, and
    the two channels' powers summed, scaled so that a full-scale sine on both channels reads
    about 0 dBFS. The display falls 4 dB per analysed block towards newer, lower levels,
    and 1.5 dB per call without a block, to a floor of -100 dBFS. */
class Analyser
{
public:
    static constexpr int blockSize = 2048;
    static constexpr int bins = 1024;
    static constexpr int maxBlocksPerCall = 8;  ///< the FIFO's whole capacity
    static constexpr float floorDb = -100.0f;

    Analyser();

    /** Analyses every whole block waiting in the FIFO, at most eight, and consumes them.
        Returns the number of blocks analysed. Allocates nothing. */
    int analyse (const SpectrumFifo& fifo) noexcept;

    /** Smoothed power per bin in dBFS. */
    const std::array<float, bins>& levels() const noexcept { return spectrumLevels; }

    /** The power of one block and its effect on the levels, without a FIFO: frames are
        (left, right) pairs. */
    void analyseBlock (const SpectrumFifo::Frame* frames) noexcept;

    /** One call without a block: every level falls 1.5 dB, not below the floor. */
    void decay() noexcept;

private:
    vyksuite::Fft<float> fft { blockSize };
    std::array<float, blockSize> window {};
    std::array<SpectrumFifo::Frame, blockSize> block {};
    std::array<float, blockSize> re {}, im {};
    std::array<float, bins> power {};
    std::array<float, bins> spectrumLevels {};
};
} // namespace vykspectrum

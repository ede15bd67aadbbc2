#include "Analyser.h"

#include <algorithm>
#include <cmath>

namespace vykspectrum
{
namespace
{
/** 8 x 2^-22: a full-scale sine of 2048 samples under the Hann window peaks at about 512,
    whose square is 2^18, so each channel contributes about one half. */
constexpr float powerScale = 1.0f / 524288.0f;
constexpr float fallPerBlockDb = 4.0f;
constexpr float fallPerIdleCallDb = 1.5f;

/** Audio far beyond full scale can overflow the float power to infinity, which would pin
    the display at the top for good; such a block counts as this loud, and falls from there. */
constexpr float ceilingDb = 50.0f;
} // namespace

Analyser::Analyser()
{
    // The symmetric Hann window over 2047 intervals: the first sample gets weight 0.
    constexpr double twoPi = 6.283185307179586;
    for (int i = 0; i < blockSize; ++i)
        window[static_cast<std::size_t> (i)] = static_cast<float> (0.5 - 0.5 * std::cos (twoPi * i / (blockSize - 1)));
    spectrumLevels.fill (floorDb);
}

int Analyser::analyse (const SpectrumFifo& fifo) noexcept
{
    int analysed = 0;
    for (; analysed < maxBlocksPerCall; ++analysed)
    {
        const auto written = fifo.write->load (std::memory_order_acquire);
        const auto read = fifo.read->load (std::memory_order_relaxed);
        if (written - read < static_cast<std::uint32_t> (blockSize))
            break;

        for (int i = 0; i < blockSize; ++i)
            block[static_cast<std::size_t> (i)] = fifo.frames[(read + static_cast<std::uint32_t> (i)) % SpectrumFifo::capacity];
        // Only now may the producer reuse the slots.
        fifo.read->store (read + static_cast<std::uint32_t> (blockSize), std::memory_order_release);

        analyseBlock (block.data());
    }

    if (analysed == 0)
        decay();
    return analysed;
}

void Analyser::analyseBlock (const SpectrumFifo::Frame* frames) noexcept
{
    power.fill (0.0f);
    for (std::size_t channel = 0; channel < 2; ++channel)
    {
        for (std::size_t i = 0; i < blockSize; ++i)
        {
            re[i] = frames[i][channel] * window[i];
            im[i] = 0.0f;
        }
        fft.forward (re.data(), im.data());
        for (std::size_t k = 0; k < bins; ++k)
            power[k] += (re[k] * re[k] + im[k] * im[k]) * powerScale;
    }

    for (std::size_t k = 0; k < bins; ++k)
    {
        const float measured = std::min (10.0f * std::log10 (std::max (power[k], 1.0e-10f)), ceilingDb);
        spectrumLevels[k] = std::max (spectrumLevels[k] - fallPerBlockDb, measured);
    }
}

void Analyser::decay() noexcept
{
    for (auto& level : spectrumLevels)
        level = std::max (level - fallPerIdleCallDb, floorDb);
}
} // namespace vykspectrum

#include "MeterRefresh.h"

#include "Editor.h"

#include <cmath>

namespace vykplugin
{
static_assert (Processor::waveformSize == vykhardware::waveformPoints, "the scope draws the whole ring");

float smoothedReduction (float displayed, float published) noexcept
{
    return displayed + 0.2f * (published - displayed);
}

float peakToDbfs (float peak) noexcept
{
    if (peak > 0.0f)
        if (const float v = 20.0f * std::log10 (peak); v > -90.0f)
            return v;
    return -90.0f;
}

void copyWaveformOldestFirst (const std::array<std::atomic<float>, Processor::waveformSize>& ring,
                              std::uint32_t writeCount, float* out) noexcept
{
    // Only the position within the ring matters, so the counter may wrap freely.
    const auto start = writeCount % Processor::waveformSize;
    for (std::uint32_t k = 0; k < Processor::waveformSize; ++k)
        out[k] = ring[(start + k) % Processor::waveformSize].load (std::memory_order_relaxed);
}

MeterReadings readMeters (const Processor& processor, float displayedReduction) noexcept
{
    // The audio thread may write while this copies: a mix of two blocks is fine for a scope.
    MeterReadings readings;
    copyWaveformOldestFirst (processor.waveform, processor.waveformWrite.load (std::memory_order_relaxed),
                             readings.waveform.data());
    readings.reductionDb = displayedReduction;
    readings.outputDb = peakToDbfs (processor.outputPeak.load());
    readings.inputDb = peakToDbfs (processor.inputPeak.load());
    return readings;
}

void Editor::timerCallback()
{
    // A value that is not a number would stay on the display for good once mixed in.
    if (const float published = processor.gainReduction.load(); std::isfinite (published))
        displayedReduction = smoothedReduction (displayedReduction, published);

    // The notes the host plays light up the on-screen keyboard of the instruments.
    processor.updateKeyboardDisplay();
    repaint();
}
} // namespace vykplugin

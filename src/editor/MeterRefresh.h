#pragma once

#include "hardware/MeterPanel.h"
#include "plugin/Processor.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace vykplugin
{
/** The reduction shown after one 30 Hz tick: a fifth of the way towards the published
    value, which gives a time constant of about 0.15 s. */
float smoothedReduction (float displayed, float published) noexcept;

/** A linear peak in dBFS for the level meters, never below -90 (silence, a negative or
    not-a-number peak included). */
float peakToDbfs (float peak) noexcept;

/** The waveform ring from its oldest point (the next write position) to its newest. */
void copyWaveformOldestFirst (const std::array<std::atomic<float>, Processor::waveformSize>& ring,
                              std::uint32_t writeCount, float* out) noexcept;

/** What one paint hands the meters panel painter. */
struct MeterReadings
{
    float inputDb = -90.0f;
    float outputDb = -90.0f;
    float reductionDb = 0.0f;
    std::array<float, vykhardware::waveformPoints> waveform {};
};

/** Takes the processor's published values once, as they are at this moment. */
MeterReadings readMeters (const Processor& processor, float displayedReduction) noexcept;
} // namespace vykplugin

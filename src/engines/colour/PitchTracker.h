#pragma once

#include <array>

namespace vyksuite::colour
{
/** The monophonic pitch tracker of the pitch products (50, 51): the mono input decimated to
    about 8 kHz, and every 128 decimated samples a normalised autocorrelation over the newest
    512 of them picks the period between 1 kHz and 65 Hz. */
class PitchTracker
{
public:
    static constexpr int bufferSize = 1024;
    static constexpr int windowSize = 512;
    static constexpr int hopSize = 128;
    static constexpr int maxLag = 400;

    /** Decimation factor max(1, fs/8000); clears the buffer and the result. */
    void prepare (double sampleRate) noexcept;

    /** Feeds one frame of the mono input; analyses when a hop is complete. Returns true when
        the detected frequency may have changed. */
    bool push (float mono) noexcept
    {
        if (++decimationCounter < decimationFactor)
            return false;
        decimationCounter = 0;
        buffer[static_cast<std::size_t> (writePosition)] = mono;
        writePosition = (writePosition + 1) & (bufferSize - 1);
        if (++hopCounter <= hopSize - 1)
            return false;
        hopCounter = 0;
        analyse();
        return true;
    }

    /** The detected frequency in Hz, 0 when there is no clear pitch. */
    float frequency() const noexcept { return detected; }

    /** The analysis rate: fs / decimation factor. */
    double analysisRate() const noexcept { return rate; }

    /** The sample written last (the mono input may overflow to infinity on hostile input). */
    float& newestSample() noexcept { return buffer[static_cast<std::size_t> ((writePosition + bufferSize - 1) & (bufferSize - 1))]; }

    /** The peak of a parabola through three neighbouring correlations, as an offset from the
        middle lag within ±0.5; 0 when the three do not bend downwards. */
    static double parabolicOffset (double before, double at, double after) noexcept;

private:
    void analyse() noexcept;

    std::array<float, bufferSize> buffer {};
    int writePosition = 0;
    int decimationCounter = 0;
    int decimationFactor = 6;
    int hopCounter = 0;
    double rate = 8000.0;
    float detected = 0.0f;

    // Analysis scratch: the newest samples in time-reversed order, and each lag's correlation.
    std::array<double, windowSize + maxLag> recent {};
    std::array<float, maxLag + 2> correlations {};
};
} // namespace vyksuite::colour

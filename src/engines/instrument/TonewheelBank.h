#pragma once

#include <array>
#include <cstdint>

namespace vyksuite
{
/** The organ's 176 tonewheels, wheel k at 440 x 2^((k - 81) / 12) Hz times the pitch bend,
    all turning from the same start so that the voices stay phase-coherent.

    Every wheel turns on every frame, but only the wheels some voice listens to need a
    value. The bank therefore keeps each wheel's phase as a start phase plus a count of
    frames at a fixed increment (rebased whenever the bend changes and every few thousand
    frames), and turns a sine/cosine pair by one frame for the listened wheels alone,
    restarting the pairs from the true phases every few thousand frames. The values agree
    with a phase accumulated frame by frame to better than 1e-7. */
class TonewheelBank
{
public:
    static constexpr int numWheels = 176;

    /** All phases 0, no bend, nothing listened to. */
    void reset (double newSampleRate) noexcept;

    /** Makes the wheels in the mask (bit k of word k / 64) the listened set. */
    void listenTo (const std::array<std::uint64_t, 3>& mask) noexcept;

    /** Brings the bank to the bend of this frame. */
    void beginFrame (double bend) noexcept
    {
        if (bend != segmentBend || segmentFrames >= rebaseInterval || framesSinceRestart >= rebaseInterval)
            rebase (bend);
    }

    /** The value of wheel k at this frame: sin (2 pi phase), or 0 at or above 0.45 sr.
        Valid for listened wheels between beginFrame and endFrame. */
    float output (int k) const noexcept
    {
        const auto i = static_cast<std::size_t> (k);
        return audible[i] ? static_cast<float> (sine[i]) : 0.0f;
    }

    /** Turns every wheel by one frame. */
    void endFrame() noexcept;

    /** Wheel k's phase in cycles at the coming frame (for tests). */
    double phase (int k) const noexcept;

private:
    static constexpr std::int64_t rebaseInterval = 4096;

    void rebase (double bend) noexcept;
    void startPhasor (int k) noexcept;

    double sampleRate = 48000.0;
    double segmentBend = 0.0;
    std::int64_t segmentFrames = 0;
    std::int64_t framesSinceRestart = 0;  ///< since the listened wheels were last restarted
    int lowest = 0, highest = -1;  ///< listened range, inclusive
    std::array<std::uint64_t, 3> listened {};
    std::array<int, numWheels> listedWheels {};
    int listedCount = 0;

    std::array<double, numWheels> frequency {};
    std::array<double, numWheels> startPhase {};
    std::array<double, numWheels> increment {};
    std::array<bool, numWheels> audible {};
    std::array<double, numWheels> cosine {}, sine {}, turnCosine {}, turnSine {};
};
} // namespace vyksuite

#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace vyksuite
{
/** Response of a second-order section. Any other value keeps the current coefficients. */
enum FilterType : std::int32_t
{
    lowPass = 0,
    highPass = 1,
    bandPass = 2,
    peak = 3,
    lowShelf = 4,
    highShelf = 5
};

/** A second-order section in transposed direct form II, double precision, with a cache
    of the design key so that coefficients are only recomputed when the key changes. */
struct BiquadSection
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double z1 = 0.0, z2 = 0.0;

    // The key as last designed, after clamping. The reset key matches no real request.
    double frequency = -1.0, q = -1.0, gainDb = -999.0, sampleRate = -1.0;
    FilterType type = lowPass;

    /** Back to identity coefficients, zero state and an invalid key. */
    void reset() noexcept { *this = BiquadSection {}; }

    /** Clamps the request (5 Hz to 0.45 fs, q 0.2 to 20) and redesigns if the key changed.
        The state is kept across redesigns. */
    void update (FilterType newType, double newFrequency, double newQ, double newGainDb, double newSampleRate) noexcept;

    /** One sample; states that fall below 1e-25 are flushed to 0. */
    double processSample (double x) noexcept
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        z1 = flush (z1);
        z2 = flush (z2);
        return y;
    }

    /** A state that is no longer finite (overflowing input) would silence the section for
        good; clearing it lets the section recover with the next normal sample. */
    void clearIfNotFinite() noexcept
    {
        // One test for the common case: the difference of a finite number with itself is 0.
        if ((z1 - z1) + (z2 - z2) != 0.0)
            z1 = z2 = 0.0;
    }

private:
    /** v, or exactly 0 when its magnitude is below 1e-25; without a branch, since states
        of decaying audio cross the limit at unpredictable moments. */
    static double flush (double v) noexcept
    {
        std::uint64_t bits;
        std::memcpy (&bits, &v, sizeof bits);
        const std::uint64_t keep = 0 - static_cast<std::uint64_t> (! (std::abs (v) < 1.0e-25));
        bits &= keep;
        double result;
        std::memcpy (&result, &bits, sizeof result);
        return result;
    }
};

/** The pair of sections of one filter slot: left and right (or mid and side). */
struct FilterSlot
{
    BiquadSection left, right;
};
} // namespace vyksuite

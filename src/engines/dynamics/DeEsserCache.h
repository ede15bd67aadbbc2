#pragma once

#include "Envelope.h"

namespace vyksuite
{
/** What the de-esser remembers to skip work that cannot change its result: the envelope
    coefficients per time constant, the envelope bounds below which the reduction is
    exactly 0 and above which it is exactly the range, and the last gain. Each shortcut
    yields the very bits of the full computation. */
struct DeEsserCache
{
    EnvelopeCoefficientCache attack, release;
    float attackCoefficient = 0.0f, releaseCoefficient = 0.0f;  ///< as the envelope step uses them

    // Envelope bounds for the threshold and range they were derived from.
    float boundsThreshold = 1.0f, boundsRange = -1.0f;
    float belowKnee = -1.0f;  ///< envelopes at or below give a reduction of exactly 0
    float atRange = 0.0f;     ///< envelopes at or above give exactly the range
    bool boundsValid = false;

    // The key seen on the previous frame: bounds are derived once it holds still.
    float lastThreshold = 1.0f, lastRange = -1.0f;

    // The last reduction and its gain.
    float lastReduction = 0.0f, lastGain = 1.0f;

    void reset() noexcept { *this = DeEsserCache {}; }
};

} // namespace vyksuite

// The digital degradation (30) and the vocal presence product (49).
#include "ColourEngine.h"

#include <algorithm>
#include <cmath>

namespace vyksuite
{
using colour::dbToGain;
using colour::noiseValue;
using colour::onePoleStep;
using colour::xorshiftStep;

namespace
{
constexpr float maxEnvelopePeak = 1000.0f;  // +60 dBFS, far beyond any real signal
} // namespace

ColourEngine::Frame ColourEngine::processDegradation (float xL, float xR) noexcept
{
    // Sample and hold at the reduced rate; each new sampling instant moves by up to
    // 5 % × jitter of a period.
    holdPhase += settings.holdStep;
    if (holdPhase >= 1.0)
    {
        noiseState = xorshiftStep (noiseState);
        holdPhase = (holdPhase - 1.0) + static_cast<double> (noiseValue (noiseState) * settings.jitter * 0.05f);
        const float m = settings.levels;
        held[0] = std::round (xL * m) / m;
        held[1] = std::round (xR * m) / m;
    }

    Frame f { {}, { xL, xR } };
    for (std::size_t c = 0; c < 2; ++c)
        f.wet[c] = onePoleStep (filters[c].s0, held[c], settings.lowPass0);
    return f;
}

ColourEngine::Frame ColourEngine::processVocalPresence (float xL, float xR) noexcept
{
    // A peak envelope (6 ms up, 180 ms down) sets a level-dependent gain: up to 3 dB of
    // lift, and above −24·front dBFS a reduction of 0.6 dB per dB, both scaled by front.
    // Peaks count at most +60 dBFS: one garbage sample of 1e38 would otherwise hold the gain
    // near −140 dB for some sixteen seconds while the envelope falls back.
    const float peak = std::min (std::max (std::abs (xL), std::abs (xR)), maxEnvelopePeak);
    const float coefficient = envelope < peak ? settings.attack : settings.release;
    envelope = envelope + coefficient * (peak - envelope);

    const float front = settings.front;
    const float level = 20.0f * std::log10 (std::max (envelope, 1.0e-9f)) + 24.0f * front;
    const float gainDb = 3.0f * front + (level > 0.0f ? -0.6f * level : 0.0f) * front;
    const float g = dbToGain (gainDb);

    const float x[2] = { xL, xR };
    Frame f { {}, { xL, xR } };
    for (std::size_t c = 0; c < 2; ++c)
    {
        // Weight below the body frequency, clarity above 3500 Hz.
        const float body = onePoleStep (filters[c].s0, x[c], settings.lowPass0);
        const float high = onePoleStep (filters[c].s2, x[c], settings.lowPass2);
        f.wet[c] = (settings.gainA * body + x[c] + (x[c] - high) * settings.gainB) * g;
    }
    return f;
}
} // namespace vyksuite

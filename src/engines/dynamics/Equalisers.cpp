// The static equalisers: chains of second-order sections, designed when a parameter (or the
// sample rate) changes and converted to float between sections. None reports a reduction.
#include "DynamicsEngine.h"
#include "FilterDesign.h"
#include "GainComputer.h"

#include <cmath>

namespace vyksuite
{
namespace
{
constexpr float sixBandCentres[6] = { 60.0f, 180.0f, 540.0f, 1600.0f, 4800.0f, 12000.0f };
constexpr float graphicCentres[12] = { 31.0f, 63.0f, 125.0f, 250.0f, 500.0f, 1000.0f,
                                       2000.0f, 3000.0f, 4000.0f, 6000.0f, 8000.0f, 16000.0f };

/** The float nearest 1/sqrt(2): mid and side at unity power. */
constexpr float midSideScale = 0.70710677f;
} // namespace

DynamicsEngine::Wet DynamicsEngine::processPassiveCurves (const float* p, bool changed, float xL, float xR) noexcept
{
    if (changed)
    {
        // A boost shelf with a gentler cut shelf 1.8 times higher, and a bell boost with a
        // cut shelf 1.3 times higher: boosting and cutting together shape a bump and a dip.
        designSlot (0, lowShelf, p[2], 0.7, p[0]);
        designSlot (1, lowShelf, 1.8f * p[2], 0.55, -p[1]);
        designSlot (2, peak, p[5], p[6], p[3]);
        designSlot (3, highShelf, 1.3f * p[5], 0.65, -p[4]);
        filterValues.outputGain = dbToGain (p[7]);
    }
    runChain (0, 4, xL, xR);
    return { xL * filterValues.outputGain, xR * filterValues.outputGain, 1.0f, 0.0f };
}

DynamicsEngine::Wet DynamicsEngine::processChannelEqualiser (const float* p, bool changed, float xL, float xR) noexcept
{
    if (changed)
    {
        designSlot (0, highPass, p[0], 0.707, 0.0);
        designSlot (1, lowShelf, 110.0, 0.7, p[1]);
        designSlot (2, peak, p[2], p[4], p[3]);
        designSlot (3, highShelf, 9000.0, 0.7, p[5]);
        filterValues.outputGain = dbToGain (p[6]);
    }
    float yL = xL, yR = xR;
    runChain (0, 4, yL, yR);
    return { yL * filterValues.outputGain, yR * filterValues.outputGain, 0.01f * p[7], 0.0f };
}

DynamicsEngine::Wet DynamicsEngine::processHighShelf (const float* p, bool changed, float xL, float xR) noexcept
{
    if (changed)
    {
        designSlot (0, highShelf, p[0], p[2], p[1]);
        filterValues.outputGain = dbToGain (p[3]);
    }
    float yL = xL, yR = xR;
    runChain (0, 1, yL, yR);
    return { yL * filterValues.outputGain, yR * filterValues.outputGain, 0.01f * p[4], 0.0f };
}

DynamicsEngine::Wet DynamicsEngine::processBassFoundation (const float* p, bool changed, float xL, float xR) noexcept
{
    if (changed)
    {
        // Resonance is the high-pass's q: above 0.707 it peaks at the cut-off.
        designSlot (0, highPass, p[0], p[3], 0.0);
        designSlot (1, lowShelf, p[1], 0.8, p[2]);
        filterValues.outputGain = dbToGain (p[4]);
    }
    float yL = xL, yR = xR;
    runChain (0, 2, yL, yR);
    return { yL * filterValues.outputGain, yR * filterValues.outputGain, 0.01f * p[5], 0.0f };
}

DynamicsEngine::Wet DynamicsEngine::processSixBands (const float* p, bool changed, float xL, float xR) noexcept
{
    if (changed)
        for (int b = 0; b < 6; ++b)
            designSlot (b, peak, p[6] * sixBandCentres[b], p[7], p[b]);

    runChain (0, 6, xL, xR);
    return { xL, xR, 1.0f, 0.0f };
}

DynamicsEngine::Wet DynamicsEngine::processGraphicEqualiser (const float* p, bool changed, float xL, float xR) noexcept
{
    if (changed)
    {
        // Proportional q: the bell narrows as its gain grows, 1.1 at 0 dB to 2.45 at 15 dB.
        for (int b = 0; b < 12; ++b)
            designSlot (b, peak, graphicCentres[b], 1.1f + 0.09f * std::abs (p[b]), p[b]);
        filterValues.outputGain = dbToGain (p[12]);
    }
    runChain (0, 12, xL, xR);
    return { xL * filterValues.outputGain, xR * filterValues.outputGain, 1.0f, 0.0f };
}

DynamicsEngine::Wet DynamicsEngine::processMidSideShelves (const float* p, bool changed, float xL, float xR) noexcept
{
    auto& low = filters[0];
    auto& high = filters[1];
    if (changed)
    {
        // The first section of each slot carries the mid signal, the second the side.
        low.left.update (lowShelf, p[4], 0.7, p[0], sampleRate);
        low.right.update (lowShelf, p[4], 0.7, p[2], sampleRate);
        high.left.update (highShelf, p[5], 0.7, p[1], sampleRate);
        high.right.update (highShelf, p[5], 0.7, p[3], sampleRate);
        filterValues.outputGain = dbToGain (p[6]);
    }

    float mid = (xL + xR) * midSideScale;
    float side = (xL - xR) * midSideScale;
    runChain (0, 2, mid, side);

    const float o = filterValues.outputGain;
    return { (mid + side) * midSideScale * o, (mid - side) * midSideScale * o, 0.01f * p[7], 0.0f };
}
} // namespace vyksuite

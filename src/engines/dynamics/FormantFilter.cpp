// The vowel filter (20): three band-pass resonators in parallel, tuned to the formants of a
// vowel position between table rows (geometric interpolation), moved by a sine LFO and
// transposed in semitones.
#include "DynamicsEngine.h"
#include "FilterDesign.h"
#include "GainComputer.h"
#include "StereoSlot.h"
#include "../WideVectors.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace vyksuite
{
namespace
{
constexpr float formantTable[5][3] = {
    { 800.0f, 1150.0f, 2900.0f },
    { 400.0f, 1700.0f, 2600.0f },
    { 300.0f, 2200.0f, 3000.0f },
    { 500.0f, 800.0f, 2600.0f },
    { 350.0f, 650.0f, 2400.0f },
};
constexpr float formantWeights[3] = { 1.0f, 0.7f, 0.4f };

/** The natural logarithms of the table, as logf gives them. */
struct LogFormantTable
{
    float values[5][3];

    LogFormantTable()
    {
        for (int i = 0; i < 5; ++i)
            for (int n = 0; n < 3; ++n)
                values[i][n] = std::log (formantTable[i][n]);
    }
};

const LogFormantTable logFormants;
constexpr double twoPi = 6.283185307179586;
} // namespace

VYK_ALWAYS_INLINE void DynamicsEngine::designVowelResonators (const float* p) noexcept
{
    const float vowel = p[0], morph = p[1], depth = p[3], resonance = p[4];

    // The position, held to the table at either end.
    const float position = (vowel + morph) + static_cast<float> (std::sin (lfoPhase)) * depth;
    int i = 0, j = 0;
    float fraction = 0.0f;
    if (position > 4.0f)
    {
        i = j = 4;
    }
    else if (! (position < 0.0f))
    {
        i = static_cast<int> (position);
        j = std::min (i + 1, 4);
        fraction = position - static_cast<float> (i);
    }
    for (std::size_t n = 0; n < 3; ++n)
    {
        const float logFrequency = (1.0f - fraction) * logFormants.values[i][n] + fraction * logFormants.values[j][n];
        const float frequency = std::exp (logFrequency) * filterValues.shiftRatio;
        auto& resonator = filters[n];
        updateBandPass (resonator.left, frequency, resonance, sampleRate);
        copyDesign (resonator.right, resonator.left);
    }
}

DynamicsEngine::Wet DynamicsEngine::processVowelFilter (const float* p, bool changed, float xL, float xR) noexcept
{
    const float mix = p[7];
    auto& v = filterValues;
    if (changed)
    {
        v.shiftRatio = std::pow (2.0f, p[5] / 12.0f);
        v.phaseStep = twoPi * static_cast<double> (p[2]) / sampleRate;
        v.outputGain = dbToGain (p[6]);
    }

    designVowelResonators (p);

    // The resonators are in parallel: each hears the dry input.
    const Double2 dry { static_cast<double> (xL), static_cast<double> (xR) };
    float sumL = 0.0f, sumR = 0.0f;
    for (std::size_t n = 0; n < 3; ++n)
    {
        const Double2 y = runSlotPair (filters[n], dry);
        sumL += formantWeights[n] * static_cast<float> (y[0]);
        sumR += formantWeights[n] * static_cast<float> (y[1]);
    }

    // A resonator whose state overflowed shows in the sum; only then are they checked.
    if (sumL - sumL + (sumR - sumR) != 0.0f)
    {
        for (std::size_t n = 0; n < 3; ++n)
        {
            filters[n].left.clearIfNotFinite();
            filters[n].right.clearIfNotFinite();
        }
    }

    lfoPhase += v.phaseStep;
    if (lfoPhase >= twoPi)
        lfoPhase -= twoPi;

    return { sumL * v.outputGain, sumR * v.outputGain, 0.01f * mix, 0.0f };
}
void DynamicsEngine::processVowelFilterBlock (float* left, float* right, int frames, bool parametersChanged) noexcept
{
    // The frame above in two passes over stretches of frames. A frame's designs (an
    // exponential, a sine and a cosine, and divisions per resonator) wait on nothing but the
    // LFO, yet in line with the resonators they made a frame longer than the processor looks
    // ahead. So the LFO and the designs of a stretch come first, each frame's coefficients
    // kept; then the resonators with their states in registers. An overflow clears only the
    // resonators' states, which the designs never read.
    const float* p = parameters.data();
    if (parametersChanged)
    {
        // The first frame takes the new settings, as the frame entry does.
        const float xL = std::isfinite (*left) ? *left : 0.0f;
        const float xR = std::isfinite (*right) ? *right : 0.0f;
        const Wet wet = processVowelFilter (p, true, xL, xR);
        *left++ = xL + (wet.left - xL) * wet.mix;
        *right++ = xR + (wet.right - xR) * wet.mix;
        --frames;
    }
    const float mix = 0.01f * p[7];
    const auto& v = filterValues;

    constexpr int stretch = 32;
    struct Coefficients
    {
        Double2 b0, b1, b2, a1, a2;
    };
    Coefficients designs[stretch][3];
    for (int start = 0; start < frames; start += stretch)
    {
        const int length = std::min (stretch, frames - start);
        float* const xL = left + start;
        float* const xR = right + start;

        for (int t = 0; t < length; ++t)
        {
            designVowelResonators (p);
            for (std::size_t n = 0; n < 3; ++n)
            {
                const auto& resonator = filters[n];
                designs[t][n] = { Double2 { resonator.left.b0, resonator.right.b0 }, Double2 { resonator.left.b1, resonator.right.b1 },
                                  Double2 { resonator.left.b2, resonator.right.b2 }, Double2 { resonator.left.a1, resonator.right.a1 },
                                  Double2 { resonator.left.a2, resonator.right.a2 } };
            }
            lfoPhase += v.phaseStep;
            if (lfoPhase >= twoPi)
                lfoPhase -= twoPi;
        }

        // The resonators: runSlotPair's arithmetic with each frame's designs.
        Double2 z1[3], z2[3];
        for (std::size_t n = 0; n < 3; ++n)
        {
            z1[n] = Double2 { filters[n].left.z1, filters[n].right.z1 };
            z2[n] = Double2 { filters[n].left.z2, filters[n].right.z2 };
        }
        for (int t = 0; t < length; ++t)
        {
            const float dryL = std::isfinite (xL[t]) ? xL[t] : 0.0f;
            const float dryR = std::isfinite (xR[t]) ? xR[t] : 0.0f;
            const Double2 dry { static_cast<double> (dryL), static_cast<double> (dryR) };
            float sumL = 0.0f, sumR = 0.0f;
            for (std::size_t n = 0; n < 3; ++n)
            {
                const Coefficients& c = designs[t][n];
                const Double2 y = c.b0 * dry + z1[n];
                z1[n] = flushTinyPair (c.b1 * dry - c.a1 * y + z2[n]);
                z2[n] = flushTinyPair (c.b2 * dry - c.a2 * y);
                sumL += formantWeights[n] * static_cast<float> (y[0]);
                sumR += formantWeights[n] * static_cast<float> (y[1]);
            }
            if (sumL - sumL + (sumR - sumR) != 0.0f)
            {
                // Each section as its own clearIfNotFinite.
                for (std::size_t n = 0; n < 3; ++n)
                {
                    const Int2 keep = ((z1[n] - z1[n]) + (z2[n] - z2[n])) == Double2 { 0.0, 0.0 };
                    z1[n] = std::bit_cast<Double2> (std::bit_cast<Int2> (z1[n]) & keep);
                    z2[n] = std::bit_cast<Double2> (std::bit_cast<Int2> (z2[n]) & keep);
                }
            }
            xL[t] = dryL + (sumL * v.outputGain - dryL) * mix;
            xR[t] = dryR + (sumR * v.outputGain - dryR) * mix;
        }
        for (std::size_t n = 0; n < 3; ++n)
        {
            filters[n].left.z1 = z1[n][0];
            filters[n].right.z1 = z1[n][1];
            filters[n].left.z2 = z2[n][0];
            filters[n].right.z2 = z2[n][1];
        }
    }
    if (frames > 0 || parametersChanged)
        reductionDb = 0.0f;
}

} // namespace vyksuite

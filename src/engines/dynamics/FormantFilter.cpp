// The vowel filter (20): three band-pass resonators in parallel, tuned to the formants of a
// vowel position between table rows (geometric interpolation), moved by a sine LFO and
// transposed in semitones.
#include "DynamicsEngine.h"
#include "FilterDesign.h"
#include "GainComputer.h"
#include "StereoSlot.h"

#include <algorithm>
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

DynamicsEngine::Wet DynamicsEngine::processVowelFilter (const float* p, bool changed, float xL, float xR) noexcept
{
    const float vowel = p[0], morph = p[1], depth = p[3], resonance = p[4], mix = p[7];
    auto& v = filterValues;
    if (changed)
    {
        v.shiftRatio = std::pow (2.0f, p[5] / 12.0f);
        v.phaseStep = twoPi * static_cast<double> (p[2]) / sampleRate;
        v.outputGain = dbToGain (p[6]);
    }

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

    // The resonators are in parallel: each hears the dry input.
    const Double2 dry { static_cast<double> (xL), static_cast<double> (xR) };
    float sumL = 0.0f, sumR = 0.0f;
    for (std::size_t n = 0; n < 3; ++n)
    {
        const float logFrequency = (1.0f - fraction) * logFormants.values[i][n] + fraction * logFormants.values[j][n];
        const float frequency = std::exp (logFrequency) * v.shiftRatio;
        auto& resonator = filters[n];
        updateBandPass (resonator.left, frequency, resonance, sampleRate);
        copyDesign (resonator.right, resonator.left);

        const Double2 y = runSlotPair (resonator, dry);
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
} // namespace vyksuite

// The ladder (19): four one-pole stages with tanh nonlinearities and resonance feedback, run
// twice per sample, whose cut-off follows the input envelope by a signed number of octaves.
// All of its arithmetic is in double; the two channels share the lanes of one vector, and
// their 36 tanh per frame come from pairedTanh.
#include "DynamicsEngine.h"
#include "Envelope.h"
#include "GainComputer.h"
#include "NonFinite.h"
#include "PairedTanh.h"

#include <algorithm>
#include <cmath>

namespace vyksuite
{
namespace
{
/** The ladder's coefficients for one cut-off, shared by both channels and sub-steps. */
struct LadderCoefficients
{
    Double2 G, G2, G3;
    Double2 feedbackOverOnePlusG;  ///< k / (1 + g)
    Double2 inverseDenominator;    ///< 1 / D
};

/** One sub-step of both channels at once (one per lane): the feedback estimate from the
    states at its start, the input stage, four stages, and the output smoother moving 0.65
    of the way. */
inline void ladderSubStep (const LadderCoefficients& c, Double2 u, Double2 (&s)[4], Double2& z) noexcept
{
    // Multiplications by reciprocals made once per cut-off keep two divisions off the
    // sequential path; they differ from the divisions by a rounding at most.
    const Double2 estimate = c.feedbackOverOnePlusG * (c.G3 * s[0] + c.G2 * s[1] + c.G * s[2] + s[3]);
    Double2 a = pairedTanh ((u - estimate) * c.inverseDenominator);
    for (auto& stage : s)
    {
        const Double2 t = c.G * (pairedTanh (a) - pairedTanh (stage));
        const Double2 y = stage + t;
        stage = y + t;
        a = y;
    }
    z = z + both (0.65) * (a - z);
}
} // namespace

DynamicsEngine::Wet DynamicsEngine::processLadder (const float* p, bool changed, float xL, float xR) noexcept
{
    const float cutoff = p[0], tracking = p[3], mix = p[6];
    auto& v = ladderValues;
    if (changed)
    {
        v.rise = stepCoefficient (p[4], sampleRate);
        v.fall = stepCoefficient (3.0f * p[4], sampleRate);
        v.drive = dbToGain (p[2]);
        v.outputGain = dbToGain (p[5]);
        v.feedback = 3.95 * static_cast<double> (p[1]);
        v.compensation = 1.0 + 0.5 * static_cast<double> (p[1]);
        v.cutoff = -1.0;  // the feedback changed: the denominator must be made again
    }

    const float peakIn = std::max (std::abs (xL), std::abs (xR));
    float& e = envelopes[0];
    detectorStep (e, peakIn, peakIn > e ? v.rise : v.fall);

    // The envelope is a linear amplitude: full scale moves the cut-off by the whole tracking.
    const float octaves = tracking * std::clamp (e, 0.0f, 1.0f);
    double fc = static_cast<double> (std::pow (2.0f, octaves) * cutoff);
    fc = std::max (fc, 20.0);
    fc = std::min (fc, 0.4 * sampleRate);

    if (fc != v.cutoff)
    {
        // The ladder runs at twice the sample rate.
        v.cutoff = fc;
        v.g = std::tan (3.141592653589793 * fc / (2.0 * sampleRate));
        v.G = v.g / (1.0 + v.g);
        v.denominator = 1.0 + v.feedback * (v.G * v.G * v.G * v.G);
        v.feedbackOverOnePlusG = v.feedback / (1.0 + v.g);
        v.inverseDenominator = 1.0 / v.denominator;
    }
    const LadderCoefficients c { both (v.G), both (v.G * v.G), both (v.G * v.G * v.G), both (v.feedbackOverOnePlusG), both (v.inverseDenominator) };

    // Both channels run in the two lanes.
    Double2 stages[4];
    for (std::size_t n = 0; n < 4; ++n)
        stages[n] = Double2 { ladderStages[0][n], ladderStages[1][n] };
    Double2 z { decimatorStates[0], decimatorStates[1] };
    const Double2 d = both (static_cast<double> (v.drive));
    const Double2 midpoint { static_cast<double> (previousInput[0] + xL) * 0.5, static_cast<double> (previousInput[1] + xR) * 0.5 };
    const Double2 x { static_cast<double> (xL), static_cast<double> (xR) };

    ladderSubStep (c, midpoint * d, stages, z);
    ladderSubStep (c, x * d, stages, z);

    for (std::size_t n = 0; n < 4; ++n)
    {
        ladderStages[0][n] = stages[n][0];
        ladderStages[1][n] = stages[n][1];
    }
    decimatorStates[0] = z[0];
    decimatorStates[1] = z[1];
    previousInput[0] = xL;
    previousInput[1] = xR;
    const float out[2] = { static_cast<float> (z[0] * v.compensation), static_cast<float> (z[1] * v.compensation) };

    restartIfNotFinite (e, 0.0f);
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        for (auto& stage : ladderStages[ch])
            restartIfNotFinite (stage, 0.0);
        restartIfNotFinite (decimatorStates[ch], 0.0);
    }

    return { out[0] * v.outputGain, out[1] * v.outputGain, 0.01f * mix, 0.0f };
}
} // namespace vyksuite

// The ladder (19): four one-pole stages with tanh nonlinearities and resonance feedback, run
// twice per sample, whose cut-off follows the input envelope by a signed number of octaves.
// All of its arithmetic is in double; the two channels share the lanes of one vector.
//
// Each sub-step waits on a chain of tanh: tanh (tanh) of the input stage, then one tanh per
// stage, and the feedback of the next sub-step on the last. The chain is kept short: the
// tanh come from segmentTanh, the input stage's two in one step, and everything the
// states at the start of the sub-step give is worked out beside the chain, so that one
// multiplication and one addition separate each tanh from the next.
#include "DynamicsEngine.h"
#include "Envelope.h"
#include "GainComputer.h"
#include "NonFinite.h"
#include "SegmentTanh.h"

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
    Double2 inverseDenominator;  ///< 1 / D
    Double2 feedbackOverD;       ///< k / ((1 + g) D)
};

/** One sub-step of both channels at once (one per lane): the feedback estimate from the
    states at its start, the input stage, four stages, and the output smoother moving 0.65
    of the way. A stage with state s, input a and t = G (tanh a - tanh s) gives y = s + t
    and keeps s + 2 t: here (s - G tanh s) + G tanh a and (s - 2 G tanh s) + 2 G tanh a,
    whose first terms do not wait on the chain. */
inline void ladderSubStep (const LadderCoefficients& c, Double2 u, Double2 (&s)[4], Double2& z) noexcept
{
    using namespace segmenttanh;

    // (u - k S / (1 + g)) / D with S = G^3 s0 + G^2 s1 + G s2 + s3, by reciprocals made
    // once per cut-off, with the last state, the latest of the chain, taken last.
    const Double2 early = u * c.inverseDenominator - c.feedbackOverD * (c.G3 * s[0] + c.G2 * s[1] + c.G * s[2]);
    Double2 tanhOfInput = segmentTanh (early - c.feedbackOverD * s[3], tanhOfTanhSegments);

    const Double2 twoG = c.G + c.G;
    Double2 y {};
    for (int n = 0; n < 4; ++n)
    {
        const Double2 tanhOfState = segmentTanh (s[n], tanhSegments);
        y = (s[n] - c.G * tanhOfState) + c.G * tanhOfInput;
        s[n] = (s[n] - twoG * tanhOfState) + twoG * tanhOfInput;
        if (n < 3)
            tanhOfInput = segmentTanh (y, tanhSegments);
    }
    z = z + both (0.65) * (y - z);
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
    // Without tracking the factor is 2^0 = 1, which needs no power.
    const float factor = octaves == 0.0f ? 1.0f : std::pow (2.0f, octaves);
    double fc = static_cast<double> (factor * cutoff);
    fc = std::max (fc, 20.0);
    fc = std::min (fc, 0.4 * sampleRate);

    if (fc != v.cutoff)
    {
        // The ladder runs at twice the sample rate.
        v.cutoff = fc;
        v.g = std::tan (3.141592653589793 * fc / (2.0 * sampleRate));
        v.G = v.g / (1.0 + v.g);
        v.denominator = 1.0 + v.feedback * (v.G * v.G * v.G * v.G);
        v.inverseDenominator = 1.0 / v.denominator;
        v.feedbackOverD = v.feedback / (1.0 + v.g) * v.inverseDenominator;
    }
    const LadderCoefficients c { both (v.G), both (v.G * v.G), both (v.G * v.G * v.G), both (v.inverseDenominator), both (v.feedbackOverD) };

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

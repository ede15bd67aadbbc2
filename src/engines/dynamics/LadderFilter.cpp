// The ladder (19): four one-pole stages with tanh nonlinearities and resonance feedback, run
// twice per sample, whose cut-off follows the input envelope by a signed number of octaves.
// All of its arithmetic is in double; the two channels share the lanes of one vector.
//
// Each sub-step waits on a chain of tanh: tanh (tanh) of the input stage, then one tanh per
// stage, and the feedback of the next sub-step on the last. The chain is kept short: the
// tanh come from segment polynomials, the input stage's two in one step, each place
// guessing its segment from the sub-step before (the engine keeps the guesses, so the
// frame entry and the runs follow the same ones), and everything the states at the start
// of the sub-step give is worked out beside the chain, so that one multiplication and one
// addition separate each tanh from the next.
//
// Runs of frames keep the states in locals rather than in the engine, so that fewer values
// are stored while the chain runs: a store waiting to be written whose address lies the
// same distance from a page boundary as a segment being read makes the processor hold the
// read back, and where the stack or the engine lie is up to the host. The frame entry gives
// the same bits.
#include "DynamicsEngine.h"
#include "Envelope.h"
#include "GainComputer.h"
#include "NonFinite.h"
#include "SegmentTanh.h"
#include "../WideVectors.h"

#include <algorithm>
#include <cmath>

namespace vyksuite
{
namespace
{
/** The ladder's moving parts, both channels in the lanes. */
struct LadderLanes
{
    Double2 stages[4];
    Double2 z;             ///< the output smoother
    float previous[2];     ///< the last frame's input, for the midpoint
    float envelope;
    SegmentGuess* guesses;    ///< the engine's, for the chain's four tanh and the states' four
};

/** A frame's wet output and its mix factor. */
struct LadderWet
{
    float left, right, mix;
};

/** One sub-step of both channels at once (one per lane): the feedback estimate from the
    states at its start, the input stage, four stages, and the output smoother moving 0.65
    of the way. A stage with state s, input a and t = G (tanh a - tanh s) gives y = s + t
    and keeps s + 2 t: here (s - G tanh s) + G tanh a and (s - 2 G tanh s) + 2 G tanh a,
    whose first terms do not wait on the chain. The chain carries 16 y, which the tanh
    takes as it is: the same values, scaled exactly. Guesses 0 to 3 serve the chain's tanh,
    4 to 7 the states'. */
VYK_ALWAYS_INLINE void ladderSubStep (const LadderCoefficients& c, Double2 u, Double2 (&s)[4], Double2& z, SegmentGuess* guesses) noexcept
{
    using namespace segmenttanh;
    const Double2 sixteen = both (16.0);

    // (u - k S / (1 + g)) / D with S = G^3 s0 + G^2 s1 + G s2 + s3, by reciprocals made
    // once per cut-off, with the last state, the latest of the chain, taken last.
    const Double2 early = u * c.inverseDenominator - c.feedbackOverD * (c.G3 * s[0] + c.G2 * s[1] + c.G1 * s[2]);
    Double2 tanhOfInput = segmentTanhOfSixteenfold (early * sixteen - (c.feedbackOverD * sixteen) * s[3], tanhOfTanhSegments, guesses[0]);

    Double2 sixteenY {};
#if defined(__GNUC__)
#pragma GCC unroll 4
#endif
    for (int n = 0; n < 4; ++n)
    {
        const Double2 tanhOfState = segmentTanhOfSixteenfold (s[n] * sixteen, tanhSegments, guesses[4 + n]);
        sixteenY = (s[n] - c.G1 * tanhOfState) * sixteen + c.sixteenG * tanhOfInput;
        s[n] = (s[n] - c.twoG * tanhOfState) + c.twoG * tanhOfInput;
        if (n < 3)
            tanhOfInput = segmentTanhOfSixteenfold (sixteenY, tanhSegments, guesses[n + 1]);
    }
    z = z + both (0.65) * (sixteenY * both (1.0 / 16.0) - z);
}

/** The settings of a frame whose parameters changed. */
VYK_ALWAYS_INLINE void takeLadderSettings (LadderValues& v, const float* p, double sampleRate) noexcept
{
    v.rise = stepCoefficient (p[4], sampleRate);
    v.fall = stepCoefficient (3.0f * p[4], sampleRate);
    v.drive = dbToGain (p[2]);
    v.outputGain = dbToGain (p[5]);
    v.feedback = 3.95 * static_cast<double> (p[1]);
    v.compensation = 1.0 + 0.5 * static_cast<double> (p[1]);
    v.cutoff = -1.0;  // the feedback changed: the denominator must be made again
}

/** The frame's envelope step and the cut-off it gives, with the coefficients when it moved. */
VYK_ALWAYS_INLINE void followEnvelope (LadderValues& v, float& e, const float* p, float xL, float xR, double sampleRate) noexcept
{
    const float cutoff = p[0], tracking = p[3];
    const float peakIn = std::max (std::abs (xL), std::abs (xR));
    detectorStep (e, peakIn, peakIn > e ? v.rise : v.fall);

    // The envelope is a linear amplitude: full scale moves the cut-off by the whole tracking.
    const float octaves = tracking * std::clamp (e, 0.0f, 1.0f);
    // Without tracking the factor is 2^0 = 1, which needs no power.
    const float factor = octaves == 0.0f ? 1.0f : std::pow (2.0f, octaves);
    double fc = static_cast<double> (factor * cutoff);
    fc = std::max (fc, 20.0);
    fc = std::min (fc, 0.4 * sampleRate);
    restartIfNotFinite (e, 0.0f);

    if (fc != v.cutoff)
    {
        // The ladder runs at twice the sample rate.
        v.cutoff = fc;
        v.g = std::tan (3.141592653589793 * fc / (2.0 * sampleRate));
        v.G = v.g / (1.0 + v.g);
        v.denominator = 1.0 + v.feedback * (v.G * v.G * v.G * v.G);
        const double inverseDenominator = 1.0 / v.denominator;
        auto& c = v.coefficients;
        c.G1 = both (v.G);
        c.G2 = both (v.G * v.G);
        c.G3 = both (v.G * v.G * v.G);
        c.twoG = both (v.G + v.G);
        c.sixteenG = both (v.G * 16.0);
        c.inverseDenominator = both (inverseDenominator);
        c.feedbackOverD = both (v.feedback / (1.0 + v.g) * inverseDenominator);
    }
}

/** The frame's audio through the ladder with the given coefficients. */
VYK_ALWAYS_INLINE LadderWet ladderAudio (const LadderValues& v, const LadderCoefficients& c, LadderLanes& lanes, float mix, float xL, float xR) noexcept
{
    const Double2 d = both (static_cast<double> (v.drive));
    const Double2 midpoint { static_cast<double> (lanes.previous[0] + xL) * 0.5, static_cast<double> (lanes.previous[1] + xR) * 0.5 };
    const Double2 x { static_cast<double> (xL), static_cast<double> (xR) };

    ladderSubStep (c, midpoint * d, lanes.stages, lanes.z, lanes.guesses);
    ladderSubStep (c, x * d, lanes.stages, lanes.z, lanes.guesses);

    lanes.previous[0] = xL;
    lanes.previous[1] = xR;
    const Double2 scaled = lanes.z * both (v.compensation);
    const float out[2] = { static_cast<float> (scaled[0]), static_cast<float> (scaled[1]) };

    for (auto& stage : lanes.stages)
        restartIfNotFinite (stage);
    restartIfNotFinite (lanes.z);

    return { out[0] * v.outputGain, out[1] * v.outputGain, 0.01f * mix };
}

/** One frame of the ladder on its moving parts. */
VYK_ALWAYS_INLINE LadderWet ladderFrame (LadderValues& v, LadderLanes& lanes, const float* p, bool changed, float xL, float xR, double sampleRate) noexcept
{
    if (changed)
        takeLadderSettings (v, p, sampleRate);
    followEnvelope (v, lanes.envelope, p, xL, xR, sampleRate);
    return ladderAudio (v, v.coefficients, lanes, p[6], xL, xR);
}

VYK_WIDE_VECTORS LadderWet ladderFrameWide (LadderValues& v, LadderLanes& lanes, const float* p, bool changed, float xL, float xR, double sampleRate) noexcept
{
    return ladderFrame (v, lanes, p, changed, xL, xR, sampleRate);
}

/** A run of frames in place, mixed with the dry signal as every product's frames are. */
VYK_ALWAYS_INLINE void ladderRunBody (LadderValues& v, LadderLanes& lanes, const float* p, bool changed, float* left, float* right, int frames, double sampleRate) noexcept
{
    auto mixInto = [left, right] (int n, float xL, float xR, LadderWet wet) {
        left[n] = xL + (wet.left - xL) * wet.mix;
        right[n] = xR + (wet.right - xR) * wet.mix;
    };
    auto clean = [] (float x) { return std::isfinite (x) ? x : 0.0f; };

    if (changed && frames > 0)
        takeLadderSettings (v, p, sampleRate);

    if (p[3] == 0.0f)
    {
        // Without tracking the cut-off stays where the first frame puts it.
        for (int n = 0; n < frames; ++n)
        {
            const float xL = clean (left[n]), xR = clean (right[n]);
            followEnvelope (v, lanes.envelope, p, xL, xR, sampleRate);
            mixInto (n, xL, xR, ladderAudio (v, v.coefficients, lanes, p[6], xL, xR));
        }
        return;
    }

    // With tracking the cut-off moves on every frame: the envelope and the coefficients of a
    // stretch of frames first, which do not wait on the ladder, then the ladder's chain
    // alone, with nothing else for the processor to fit around it.
    constexpr int stretch = 64;
    LadderCoefficients coefficients[stretch];
    float inL[stretch], inR[stretch];
    for (int start = 0; start < frames; start += stretch)
    {
        const int count = std::min (stretch, frames - start);
        for (int k = 0; k < count; ++k)
        {
            inL[k] = clean (left[start + k]);
            inR[k] = clean (right[start + k]);
            followEnvelope (v, lanes.envelope, p, inL[k], inR[k], sampleRate);
            coefficients[k] = v.coefficients;
        }
        for (int k = 0; k < count; ++k)
            mixInto (start + k, inL[k], inR[k], ladderAudio (v, coefficients[k], lanes, p[6], inL[k], inR[k]));
    }
}

VYK_WIDE_VECTORS void ladderRunWide (LadderValues& v, LadderLanes& lanes, const float* p, bool changed, float* left, float* right, int frames, double sampleRate) noexcept
{
    ladderRunBody (v, lanes, p, changed, left, right, frames, sampleRate);
}

void ladderRun (LadderValues& v, LadderLanes& lanes, const float* p, bool changed, float* left, float* right, int frames, double sampleRate) noexcept
{
    ladderRunBody (v, lanes, p, changed, left, right, frames, sampleRate);
}

LadderLanes loadLanes (const std::array<std::array<double, 4>, 2>& stages, const std::array<double, 2>& decimators, const std::array<float, 2>& previous, float envelope, std::array<SegmentGuess, 8>& guesses) noexcept
{
    LadderLanes lanes;
    lanes.guesses = guesses.data();
    for (std::size_t n = 0; n < 4; ++n)
        lanes.stages[n] = Double2 { stages[0][n], stages[1][n] };
    lanes.z = Double2 { decimators[0], decimators[1] };
    lanes.previous[0] = previous[0];
    lanes.previous[1] = previous[1];
    lanes.envelope = envelope;
    return lanes;
}

void storeLanes (const LadderLanes& lanes, std::array<std::array<double, 4>, 2>& stages, std::array<double, 2>& decimators, std::array<float, 2>& previous, float& envelope) noexcept
{
    for (std::size_t n = 0; n < 4; ++n)
    {
        stages[0][n] = lanes.stages[n][0];
        stages[1][n] = lanes.stages[n][1];
    }
    decimators[0] = lanes.z[0];
    decimators[1] = lanes.z[1];
    previous[0] = lanes.previous[0];
    previous[1] = lanes.previous[1];
    envelope = lanes.envelope;
}
} // namespace

DynamicsEngine::Wet DynamicsEngine::processLadder (const float* p, bool changed, float xL, float xR) noexcept
{
    auto lanes = loadLanes (ladderStages, decimatorStates, previousInput, envelopes[0], ladderGuesses);
    const auto wet = wideVectors() ? ladderFrameWide (ladderValues, lanes, p, changed, xL, xR, sampleRate)
                                   : ladderFrame (ladderValues, lanes, p, changed, xL, xR, sampleRate);
    storeLanes (lanes, ladderStages, decimatorStates, previousInput, envelopes[0]);
    return { wet.left, wet.right, wet.mix, 0.0f };
}

void DynamicsEngine::processLadderBlock (float* left, float* right, int frames, bool changed) noexcept
{
    auto lanes = loadLanes (ladderStages, decimatorStates, previousInput, envelopes[0], ladderGuesses);
    if (wideVectors())
        ladderRunWide (ladderValues, lanes, parameters.data(), changed, left, right, frames, sampleRate);
    else
        ladderRun (ladderValues, lanes, parameters.data(), changed, left, right, frames, sampleRate);
    storeLanes (lanes, ladderStages, decimatorStates, previousInput, envelopes[0]);
    reductionDb = 0.0f;
}
} // namespace vyksuite


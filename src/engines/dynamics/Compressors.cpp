// The four compressors: a feedback design (2), a linked bus compressor with a side-chain
// high-pass (3), a variable-mu compressor with a twice-oversampled tanh stage (4) and a
// parallel saturating crusher (5).
#include "DynamicsEngine.h"
#include "Envelope.h"
#include "FilterDesign.h"
#include "GainComputer.h"
#include "NonFinite.h"
#include "PairedTanh.h"
#include "PowerOfTen.h"
#include "Saturation.h"
#include "StereoSlot.h"
#include "../WideVectors.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <utility>

// Four doubles are one register in the wide form and two in the baseline; they never cross
// a call.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace vyksuite
{
namespace
{
/** The feedback compressor's gain at its 72 dB limit. */
const float fullFeedbackReductionGain = std::pow (10.0f, -3.6f);

// Distance in dB kept between a level bound and the level where a gain computer leaves
// its flat part: far above the rounding of the level computation, so an envelope beyond
// the bound gives the flat part's result exactly, without its logarithm and power.
constexpr double boundMarginDb = 0.01;

/** The envelope at or below which the level lies surely below levelDb. */
inline float envelopeSurelyBelow (double levelDb) noexcept
{
    return static_cast<float> (std::pow (10.0, (levelDb - boundMarginDb) / 20.0));
}

/** The envelope at or above which the level lies surely above levelDb. */
inline float envelopeSurelyAbove (double levelDb) noexcept
{
    return static_cast<float> (std::pow (10.0, (levelDb + boundMarginDb) / 20.0));
}

/** 20 log10 (max (e, 1e-12)) through the double logarithm, and 10^(0.05 d) through the
    double exponential, for the variable-mu stage: within a unit in the last place of the
    float functions (log10f, which glibc computes through logf, and powf) at about half
    their cost. Its output is bounded by the tanh stage, so such a unit stays far below
    1e-6 there; the other products keep the float functions. */
inline float quickLevelDb (float envelope) noexcept
{
    return static_cast<float> (8.685889638065035 * std::log (static_cast<double> (std::max (envelope, 1.0e-12f))));
}

inline float quickDbToGain (float db) noexcept
{
    return static_cast<float> (std::exp (0.11512925464970229 * static_cast<double> (db)));
}

/** stepCoefficient for the variable-mu recovery, which moves with the programme level on
    every frame: at least 60 ms at 8 kHz or more, so |a| <= 1/480 in expm1 (a), where four
    terms of its series agree with it to 2e-13, far below the float the step uses. */
inline float slowStepCoefficient (float timeMs, double sampleRate) noexcept
{
    const double a = -1.0 / ((static_cast<double> (timeMs) * sampleRate) * 0.001);
    return static_cast<float> (a + a * a * (0.5 + a * (1.0 / 6.0 + a * (1.0 / 24.0))));
}

using FloatLanes = float __attribute__ ((vector_size (16)));
using IntLanes = std::int32_t __attribute__ ((vector_size (16)));

/** The frames of one pass of the block entries. */
constexpr int stretch = 128;

/** tanh (drive c) of a run of frames' samples, rounded to float, four frames of a channel
    at a time, each lane the arithmetic of pairedTanh; the last frames both channels at once.
    The feedback compressor's iron drives its compressed samples by 1.8; the crusher hands
    in samples already driven (a drive of 1). The output may be the input. */
VYK_ALWAYS_INLINE void ironTanhBody (const float* cL, const float* cR, float* sL, float* sR, int length, float drive) noexcept
{
    int n = 0;
    for (; n + 4 <= length; n += 4)
    {
        for (const auto& [c, s] : { std::pair { cL, sL }, std::pair { cR, sR } })
        {
            Double4 driven;
            for (int k = 0; k < 4; ++k)
                driven[k] = static_cast<double> (drive * c[n + k]);
            const Double4 saturated = quadTanh (driven);
            for (int k = 0; k < 4; ++k)
                s[n + k] = static_cast<float> (saturated[k]);
        }
    }
    for (; n < length; ++n)
    {
        const Double2 saturated = pairedTanh (Double2 { static_cast<double> (drive * cL[n]), static_cast<double> (drive * cR[n]) });
        sL[n] = static_cast<float> (saturated[0]);
        sR[n] = static_cast<float> (saturated[1]);
    }
}

VYK_WIDE_VECTORS void ironTanhWide (const float* cL, const float* cR, float* sL, float* sR, int length, float drive) noexcept
{
    ironTanhBody (cL, cR, sL, sR, length, drive);
}

void ironTanhBaseline (const float* cL, const float* cR, float* sL, float* sR, int length, float drive) noexcept
{
    ironTanhBody (cL, cR, sL, sR, length, drive);
}

/** The variable-mu warmth stage's tanh (kw z) / kw over a run of frames, in place: the
    midpoints' and the samples' arguments of each channel, four frames at a time, each lane the
    arithmetic of pairedTanh followed by the product with 1 / kw; the last frames in pairs. */
VYK_ALWAYS_INLINE void warmthTanhBody (double (&onMidpoint)[2][stretch], double (&onCurrent)[2][stretch], double inverseKw, int length) noexcept
{
    for (double* values : { onMidpoint[0], onMidpoint[1], onCurrent[0], onCurrent[1] })
    {
        int n = 0;
        for (; n + 4 <= length; n += 4)
        {
            Double4 argument;
            std::memcpy (&argument, values + n, sizeof argument);
            Double4 inverse;
            for (int k = 0; k < 4; ++k)
                inverse[k] = inverseKw;
            const Double4 result = quadTanh (argument) * inverse;
            std::memcpy (values + n, &result, sizeof result);
        }
        for (; n + 2 <= length; n += 2)
        {
            const Double2 result = pairedTanh (Double2 { values[n], values[n + 1] }) * both (inverseKw);
            values[n] = result[0];
            values[n + 1] = result[1];
        }
        if (n < length)
            values[n] = (pairedTanh (Double2 { values[n], values[n] }) * both (inverseKw))[0];
    }
}

VYK_WIDE_VECTORS void warmthTanhWide (double (&onMidpoint)[2][stretch], double (&onCurrent)[2][stretch], double inverseKw, int length) noexcept
{
    warmthTanhBody (onMidpoint, onCurrent, inverseKw, length);
}

void warmthTanhBaseline (double (&onMidpoint)[2][stretch], double (&onCurrent)[2][stretch], double inverseKw, int length) noexcept
{
    warmthTanhBody (onMidpoint, onCurrent, inverseKw, length);
}

/** Non-finite samples of a run replaced by silence, in place (a loop the compiler runs four
    samples at a time). */
inline void cleanInputs (float* x, int length) noexcept
{
    for (int n = 0; n < length; ++n)
        x[n] = x[n] - x[n] == 0.0f ? x[n] : 0.0f;
}

/** Both lanes rounded to float and made positive, in the first two lanes of a float vector. */
inline FloatLanes magnitudesAsFloat (Double2 h) noexcept
{
    const FloatLanes rounded = _mm_cvtpd_ps (h);
    return std::bit_cast<FloatLanes> (std::bit_cast<IntLanes> (rounded) & 0x7fffffff);
}

/** softKneeReduction with its parts chosen without a branch: the same operations on the
    same values, so the same bits. */
inline float busCompressorReduction (float overshootDb, float slope, float kneeWidthDb) noexcept
{
    if (kneeWidthDb <= 0.0f)
        return slope * std::max (overshootDb, 0.0f);
    const float half = kneeWidthDb * 0.5f;
    const float into = overshootDb + half;
    const float inKnee = slope * into * into / (2.0f * kneeWidthDb);
    const float above = slope * overshootDb;
    const float partly = overshootDb < half ? inKnee : above;
    return overshootDb <= -half ? 0.0f : partly;
}

/** The bus compressor's gain and reduction for its detector's level e. Below the knee: no
    reduction, a gain of exactly 1. */
inline float busCompressorGain (float e, float quietBound, float threshold, float slope, float knee, float& reduction) noexcept
{
    reduction = 0.0f;
    if (e <= quietBound)
        return 1.0f;
    reduction = softKneeReduction (levelDb (e) - threshold, slope, knee);
    return powerOfTen (-0.05f * reduction);
}
} // namespace

void DynamicsEngine::takeFeedbackCompressorValues (const float* p) noexcept
{
    const float ratio = p[3];
    auto& v = compressorValues;
    v.inputGain = dbToGain (p[0]);
    v.attack = stepCoefficient (p[1], sampleRate);
    v.release = stepCoefficient (p[2], sampleRate);
    v.outputGain = dbToGain (p[4]);
    v.quietBound = envelopeSurelyBelow (-18.0);
    v.fullBound = envelopeSurelyAbove (-18.0 + 72.0 / (static_cast<double> (ratio) - 1.0));
}

VYK_ALWAYS_INLINE float DynamicsEngine::feedbackCompressorLoop (float ratio, float xL, float xR, float& cL, float& cR) noexcept
{
    const auto& v = compressorValues;
    const float uL = v.inputGain * xL;
    const float uR = v.inputGain * xR;

    // The detector follows the previous frame's compressed peak: with the detector after
    // the gain, a slope of ratio - 1 gives the static ratio.
    float& e = envelopes[0];
    detectorStep (e, feedbackPeak, e >= feedbackPeak ? v.release : v.attack);

    // Exact float arithmetic here: with fast attacks the feedback loop can sit in a limit
    // cycle, where the last bit of the level decides the next attack or release.
    float reduction = 0.0f, gain = 1.0f;
    if (e >= v.fullBound)
    {
        reduction = 72.0f;
        gain = fullFeedbackReductionGain;
    }
    else if (! (e <= v.quietBound))
    {
        const float y = (-18.0f - levelDb (e)) * (ratio - 1.0f);
        if (y < -72.0f)
        {
            reduction = 72.0f;
            gain = fullFeedbackReductionGain;
        }
        else if (y < 0.0f)
        {
            reduction = -y;
            gain = std::pow (10.0f, 0.05f * y);
        }
    }

    cL = uL * gain;
    cR = uR * gain;
    // max (|cL|, |cR|), one step shorter on the loop: the gain is positive and rounding keeps
    // the order of products, so the larger input gives the larger product.
    feedbackPeak = std::max (std::abs (uL), std::abs (uR)) * gain;

    // An overflowing drive would hold the detector at infinity for good.
    restartIfNotFinite (e, 0.0f);
    restartIfNotFinite (feedbackPeak, 0.0f);
    return reduction;
}

VYK_ALWAYS_INLINE void DynamicsEngine::feedbackCompressorIron (float colour, float cL, float cR, float& outL, float& outR) const noexcept
{
    // The iron's tanh is off the feedback loop (the detector reads cL and cR), so both
    // channels take it in one pair: within a unit in the last place of tanhf, bounded by
    // 1/1.8, which stays far below 1e-6 even at the largest output gain.
    const Double2 driven { static_cast<double> (1.8f * cL), static_cast<double> (1.8f * cR) };
    const Double2 saturated = pairedTanh (driven);
    const float bL = cL + (static_cast<float> (saturated[0]) / 1.8f - cL) * colour;
    const float bR = cR + (static_cast<float> (saturated[1]) / 1.8f - cR) * colour;
    outL = bL * compressorValues.outputGain;
    outR = bR * compressorValues.outputGain;
}

DynamicsEngine::Wet DynamicsEngine::processFeedbackCompressor (const float* p, bool changed, float xL, float xR) noexcept
{
    if (changed)
        takeFeedbackCompressorValues (p);
    float cL, cR;
    const float reduction = feedbackCompressorLoop (p[3], xL, xR, cL, cR);
    Wet wet { 0.0f, 0.0f, 0.01f * p[6], reduction };
    feedbackCompressorIron (p[5], cL, cR, wet.left, wet.right);
    return wet;
}

void DynamicsEngine::processFeedbackCompressorBlock (float* left, float* right, int frames, bool parametersChanged) noexcept
{
    // The frame above in passes over stretches of frames: the feedback loop, which waits on
    // the frame before through a logarithm and a power; then the iron's tanh, four frames at
    // a time; then its blend, the output gain and the mix. Those wait on nothing and overlap
    // freely; inside the loop, the iron's divisions held it up. The same operations on the
    // same values, so the same bits.
    const float* p = parameters.data();
    if (parametersChanged)
        takeFeedbackCompressorValues (p);
    const float ratio = p[3], colour = p[5], mix = 0.01f * p[6];

    float compressedL[stretch], compressedR[stretch];
    float saturatedL[stretch], saturatedR[stretch];
    float reduction = 0.0f;
    for (int start = 0; start < frames; start += stretch)
    {
        const int length = std::min (stretch, frames - start);
        float* const xL = left + start;
        float* const xR = right + start;
        for (int n = 0; n < length; ++n)
        {
            xL[n] = std::isfinite (xL[n]) ? xL[n] : 0.0f;
            xR[n] = std::isfinite (xR[n]) ? xR[n] : 0.0f;
            reduction = feedbackCompressorLoop (ratio, xL[n], xR[n], compressedL[n], compressedR[n]);
        }

        if (wideVectors())
            ironTanhWide (compressedL, compressedR, saturatedL, saturatedR, length, 1.8f);
        else
            ironTanhBaseline (compressedL, compressedR, saturatedL, saturatedR, length, 1.8f);

        const float outputGain = compressorValues.outputGain;
        for (int n = 0; n < length; ++n)
        {
            const float bL = compressedL[n] + (saturatedL[n] / 1.8f - compressedL[n]) * colour;
            const float bR = compressedR[n] + (saturatedR[n] / 1.8f - compressedR[n]) * colour;
            xL[n] = xL[n] + (bL * outputGain - xL[n]) * mix;
            xR[n] = xR[n] + (bR * outputGain - xR[n]) * mix;
        }
    }
    reductionDb = reduction > 0.0f ? reduction : 0.0f;
}

void DynamicsEngine::takeBusCompressorValues (const float* p) noexcept
{
    const float threshold = p[0], knee = p[5];
    auto& v = compressorValues;
    v.attack = stepCoefficient (p[2], sampleRate);
    v.release = stepCoefficient (p[3], sampleRate);
    v.outputGain = dbToGain (p[6]);
    v.quietBound = envelopeSurelyBelow (static_cast<double> (threshold) - 0.5 * std::max (static_cast<double> (knee), 0.0));
    designSlot (12, highPass, p[4], 0.707, 0.0);
}

DynamicsEngine::Wet DynamicsEngine::processBusCompressor (const float* p, bool changed, float xL, float xR) noexcept
{
    const float threshold = p[0], ratio = p[1], knee = p[5], mix = p[7];
    const auto& v = compressorValues;
    if (changed)
        takeBusCompressorValues (p);

    // The side chain alone is high-passed; the audio keeps its full bandwidth.
    float hL = xL, hR = xR;
    runChain (12, 1, hL, hR);

    const float d = std::max (std::abs (hL), std::abs (hR));
    float& e = envelopes[0];
    detectorStep (e, d, e >= d ? v.release : v.attack);

    float reduction;
    const float gain = busCompressorGain (e, v.quietBound, threshold, 1.0f - 1.0f / ratio, knee, reduction);

    restartIfNotFinite (e, 0.0f);

    return { xL * gain * v.outputGain, xR * gain * v.outputGain, 0.01f * mix, reduction };
}

void DynamicsEngine::processBusCompressorBlock (float* left, float* right, int frames, bool parametersChanged) noexcept
{
    // The frame above in passes over stretches of frames: the side chain and detector, the
    // one part that waits on the frame before; the gains, whose logarithms then overlap and
    // whose powers of ten go four at a time; the output. The same operations on the same
    // values, so the same bits.
    const float* p = parameters.data();
    const float threshold = p[0], ratio = p[1], knee = p[5], mix = 0.01f * p[7];
    if (parametersChanged)
        takeBusCompressorValues (p);
    const auto& v = compressorValues;
    const float slope = 1.0f - 1.0f / ratio;

    float level[stretch], gain[stretch];
    float reduction = 0.0f;
    for (int start = 0; start < frames; start += stretch)
    {
        const int length = std::min (stretch, frames - start);
        float* const xL = left + start;
        float* const xR = right + start;

        // The detector's state and coefficients in locals: the stores into the buffers could
        // otherwise reach them, and every frame would wait on reading them back.
        float e = envelopes[0];
        const float attack = v.attack, release = v.release;
        cleanInputs (xL, length);
        cleanInputs (xR, length);
        SlotInRegisters sideChain (filters[12]);
        for (int n = 0; n < length; ++n)
        {
            const FloatLanes h = magnitudesAsFloat (sideChain.step (Double2 { static_cast<double> (xL[n]), static_cast<double> (xR[n]) }));
            if (h[0] - h[0] + (h[1] - h[1]) != 0.0f)
                sideChain.clearIfNotFinite();
            const float d = std::max (h[0], h[1]);
            detectorStep (e, d, e >= d ? release : attack);
            level[n] = e;
            restartIfNotFinite (e, 0.0f);
        }
        envelopes[0] = e;
        sideChain.store (filters[12]);

        // The gains. Quiet frames reduce nothing, a gain of exactly 1. The loud ones, gathered
        // first, take the logarithm of their level and the knee's reduction (its three parts
        // chosen without a branch), then the powers of ten, four at a time.
        int loudAt[stretch];
        int count = 0;
        for (int n = 0; n < length; ++n)
        {
            gain[n] = 1.0f;
            loudAt[count] = n;
            count += ! (level[n] <= v.quietBound);
        }
        float loud[stretch];
        for (int i = 0; i < count; ++i)
            loud[i] = busCompressorReduction (levelDb (level[loudAt[i]]) - threshold, slope, knee);
        reduction = count > 0 && loudAt[count - 1] == length - 1 ? loud[count - 1] : 0.0f;
        for (int i = 0; i < count; ++i)
            loud[i] = -0.05f * loud[i];
        powersOfTen (loud, loud, count);
        for (int i = 0; i < count; ++i)
            gain[loudAt[i]] = loud[i];

        const float outputGain = v.outputGain;
        for (int n = 0; n < length; ++n)
        {
            const float l = xL[n], r = xR[n];
            xL[n] = l + (l * gain[n] * outputGain - l) * mix;
            xR[n] = r + (r * gain[n] * outputGain - r) * mix;
        }
    }
    if (frames > 0)
        reductionDb = reduction > 0.0f ? reduction : 0.0f;
}

void DynamicsEngine::takeVariableMuValues (const float* p) noexcept
{
    const float recovery = p[2];
    auto& v = compressorValues;
    const float drive = dbToGain (p[0]);
    const float balance = std::pow (10.0f, 0.05f * 0.5f * p[3]);  // half the balance per side
    v.leftDrive = balance * drive;
    v.rightDrive = drive / balance;
    v.attack = stepCoefficient (p[4], sampleRate);
    v.release = stepCoefficient (recovery, sampleRate);
    v.slowRise = stepCoefficient (100.0f, sampleRate);
    v.slowFall = stepCoefficient (3.0f * recovery, sampleRate);
    v.outputGain = dbToGain (p[6]);
}

VYK_ALWAYS_INLINE float DynamicsEngine::variableMuLevels (float uL, float uR, float& programme) noexcept
{
    // Mean square, its root, and the slow programme level that lengthens the recovery.
    const auto& v = compressorValues;
    const float meanSquare = 0.5f * (uL * uL + uR * uR);
    float& e1 = envelopes[0];
    detectorStep (e1, meanSquare, e1 < meanSquare ? v.attack : v.release);
    const float rms = std::sqrt (e1);

    float& e2 = envelopes[1];
    detectorStep (e2, rms, rms > e2 ? v.slowRise : v.slowFall);
    programme = e2;
    return rms;
}

namespace
{
/** The variable-mu stage's target reduction for a level: the ratio grows from 1.25:1 at the
    threshold towards 5:1 far above it. */
VYK_ALWAYS_INLINE float variableMuTarget (float rms, float threshold) noexcept
{
    const float overshoot = quickLevelDb (rms) - threshold;
    const float k = overshoot > 0.0f ? std::exp (-overshoot / 18.0f) : 1.0f;
    const float variableRatio = (1.0f - k) * 3.75f + 1.25f;
    return softKneeReduction (overshoot, 1.0f - 1.0f / variableRatio, 12.0f);
}

/** One step of the decimating smoother through the warmth stage's two outputs. */
VYK_ALWAYS_INLINE Double2 decimate (Double2 decimator, Double2 onMidpoint, Double2 onCurrent) noexcept
{
    decimator = decimator + both (0.65) * (onMidpoint - decimator);
    return decimator + both (0.65) * (onCurrent - decimator);
}
} // namespace

DynamicsEngine::Wet DynamicsEngine::processVariableMu (const float* p, bool changed, float xL, float xR) noexcept
{
    const float threshold = p[1], recovery = p[2], warmth = p[5], mix = p[7];
    const auto& v = compressorValues;
    if (changed)
        takeVariableMuValues (p);

    const float uL = v.leftDrive * xL;
    const float uR = v.rightDrive * xR;
    float programme;
    const float rms = variableMuLevels (uL, uR, programme);
    const float target = variableMuTarget (rms, threshold);

    float& e3 = envelopes[2];
    // The recovery lengthens with the programme level.
    const float k3 = target > e3 ? v.attack : slowStepCoefficient ((programme + 1.0f) * recovery, sampleRate);
    detectorStep (e3, target, k3);
    const float gain = quickDbToGain (-e3);

    // The warmth stage tanh (kw z) / kw, twice per sample (on the midpoint with the previous
    // sample, then on the sample) through the decimating smoother; both channels at once.
    const float yL = uL * gain;
    const float yR = uR * gain;
    const double warmthGain = static_cast<double> (3.0f * warmth + 1.0f);
    const Double2 kw = both (warmthGain), inverseKw = both (1.0 / warmthGain);
    const Double2 midpoint { static_cast<double> (previousInput[0] + yL) * 0.5, static_cast<double> (previousInput[1] + yR) * 0.5 };
    const Double2 current { static_cast<double> (yL), static_cast<double> (yR) };
    const Double2 onMidpoint = pairedTanh (kw * midpoint) * inverseKw;
    const Double2 onCurrent = pairedTanh (kw * current) * inverseKw;
    const Double2 decimator = decimate (Double2 { decimatorStates[0], decimatorStates[1] }, onMidpoint, onCurrent);
    decimatorStates[0] = decimator[0];
    decimatorStates[1] = decimator[1];
    previousInput[0] = yL;
    previousInput[1] = yR;
    const double oL = decimator[0], oR = decimator[1];
    const float reduction = e3;

    // u squared overflows float long before the samples do.
    restartIfNotFinite (envelopes[0], 0.0f);
    restartIfNotFinite (envelopes[1], 0.0f);
    restartIfNotFinite (e3, 0.0f);
    restartIfNotFinite (previousInput[0], 0.0f);
    restartIfNotFinite (previousInput[1], 0.0f);
    restartIfNotFinite (decimatorStates[0], 0.0);
    restartIfNotFinite (decimatorStates[1], 0.0);

    return { static_cast<float> (oL) * v.outputGain, static_cast<float> (oR) * v.outputGain, 0.01f * mix, reduction };
}

void DynamicsEngine::processVariableMuBlock (float* left, float* right, int frames, bool parametersChanged) noexcept
{
    // The frame above in passes over stretches of frames, each state's chain apart from the
    // work that waits on nothing: the fast and slow levels; the targets (a logarithm and an
    // exponential each) and recovery steps; the gain's chain; the gains (an exponential
    // each); the warmth stage's tanh, four at a time; the smoother and the output. Each
    // state is cleared where the frame would clear it, after the frame's own use. The same
    // operations on the same values, so the same bits.
    const float* p = parameters.data();
    if (parametersChanged)
        takeVariableMuValues (p);
    const auto& v = compressorValues;
    const float threshold = p[1], recovery = p[2], warmth = p[5], mix = 0.01f * p[7];
    const double warmthGain = static_cast<double> (3.0f * warmth + 1.0f);
    const double inverseKw = 1.0 / warmthGain;

    float uL[stretch], uR[stretch], level[stretch], step[stretch];
    double onMidpoint[2][stretch], onCurrent[2][stretch];
    float reduction = 0.0f;
    for (int start = 0; start < frames; start += stretch)
    {
        const int length = std::min (stretch, frames - start);
        float* const xL = left + start;
        float* const xR = right + start;

        for (int n = 0; n < length; ++n)
        {
            xL[n] = std::isfinite (xL[n]) ? xL[n] : 0.0f;
            xR[n] = std::isfinite (xR[n]) ? xR[n] : 0.0f;
            uL[n] = v.leftDrive * xL[n];
            uR[n] = v.rightDrive * xR[n];
            float programme;
            level[n] = variableMuLevels (uL[n], uR[n], programme);
            step[n] = programme;
            restartIfNotFinite (envelopes[0], 0.0f);
            restartIfNotFinite (envelopes[1], 0.0f);
        }

        // level: the root mean square, then the target; step: the programme level, then the
        // recovery's step coefficient.
        for (int n = 0; n < length; ++n)
        {
            level[n] = variableMuTarget (level[n], threshold);
            step[n] = slowStepCoefficient ((step[n] + 1.0f) * recovery, sampleRate);
        }

        float& e3 = envelopes[2];
        for (int n = 0; n < length; ++n)
        {
            detectorStep (e3, level[n], level[n] > e3 ? v.attack : step[n]);
            level[n] = e3;
            restartIfNotFinite (e3, 0.0f);
        }
        reduction = level[length - 1];

        // The gains; then the warmth stage's arguments, kw times the midpoint with the
        // previous sample (as it stood after its frame's repair) and kw times the sample.
        float previousL = previousInput[0], previousR = previousInput[1];
        for (int n = 0; n < length; ++n)
        {
            const float gain = quickDbToGain (-level[n]);
            const float yL = uL[n] * gain;
            const float yR = uR[n] * gain;
            onMidpoint[0][n] = warmthGain * (static_cast<double> (previousL + yL) * 0.5);
            onMidpoint[1][n] = warmthGain * (static_cast<double> (previousR + yR) * 0.5);
            onCurrent[0][n] = warmthGain * static_cast<double> (yL);
            onCurrent[1][n] = warmthGain * static_cast<double> (yR);
            previousL = std::isfinite (yL) ? yL : 0.0f;
            previousR = std::isfinite (yR) ? yR : 0.0f;
        }
        previousInput[0] = previousL;
        previousInput[1] = previousR;

        if (wideVectors())
            warmthTanhWide (onMidpoint, onCurrent, inverseKw, length);
        else
            warmthTanhBaseline (onMidpoint, onCurrent, inverseKw, length);

        Double2 decimator { decimatorStates[0], decimatorStates[1] };
        const float outputGain = v.outputGain;
        for (int n = 0; n < length; ++n)
        {
            decimator = decimate (decimator, Double2 { onMidpoint[0][n], onMidpoint[1][n] }, Double2 { onCurrent[0][n], onCurrent[1][n] });
            const float wetL = static_cast<float> (decimator[0]) * outputGain;
            const float wetR = static_cast<float> (decimator[1]) * outputGain;
            xL[n] = xL[n] + (wetL - xL[n]) * mix;
            xR[n] = xR[n] + (wetR - xR[n]) * mix;
            decimator = Double2 { std::isfinite (decimator[0]) ? decimator[0] : 0.0, std::isfinite (decimator[1]) ? decimator[1] : 0.0 };
        }
        decimatorStates[0] = decimator[0];
        decimatorStates[1] = decimator[1];
    }
    reductionDb = reduction > 0.0f ? reduction : 0.0f;
}

void DynamicsEngine::takeParallelCrusherValues (const float* p) noexcept
{
    const float crush = p[0];
    auto& v = compressorValues;
    v.attack = stepCoefficient (p[1], sampleRate);
    v.release = stepCoefficient (p[2], sampleRate);
    v.threshold = -12.0f - 0.36f * crush;
    v.slope = 1.0f - 1.0f / (4.0f + 0.36f * crush);
    v.makeupDb = 0.24f * crush;
    v.outputGain = dbToGain (p[5]);
    v.quietBound = envelopeSurelyBelow (static_cast<double> (v.threshold) - 1.5);
    v.quietGain = std::pow (10.0f, 0.05f * (v.makeupDb - 0.0f));
    designSlot (0, lowPass, p[4], 0.707, 0.0);
}

VYK_ALWAYS_INLINE float DynamicsEngine::parallelCrusherGain (float e, float& reduction) const noexcept
{
    // Below the knee the gain is the makeup alone.
    const auto& v = compressorValues;
    reduction = 0.0f;
    if (e <= v.quietBound)
        return v.quietGain;
    reduction = softKneeReduction (levelDb (e) - v.threshold, v.slope, 3.0f);
    return std::pow (10.0f, 0.05f * (v.makeupDb - reduction));
}

DynamicsEngine::Wet DynamicsEngine::processParallelCrusher (const float* p, bool changed, float xL, float xR) noexcept
{
    const float blend = p[3];
    const auto& v = compressorValues;
    if (changed)
        takeParallelCrusherValues (p);

    const float peakIn = std::max (std::abs (xL), std::abs (xR));
    float& e = envelopes[0];
    detectorStep (e, peakIn, e >= peakIn ? v.release : v.attack);

    float reduction;
    const float gain = parallelCrusherGain (e, reduction);

    // Both channels' tanh in one pair: within a unit in the last place of tanhf, and the
    // saturated signal is bounded by 1/1.5, so such a unit stays far below 1e-6.
    const Double2 driven { static_cast<double> (1.5f * gain * xL), static_cast<double> (1.5f * gain * xR) };
    const Double2 saturated = pairedTanh (driven);
    float sL = static_cast<float> (saturated[0]) / 1.5f;
    float sR = static_cast<float> (saturated[1]) / 1.5f;
    runChain (0, 1, sL, sR);

    restartIfNotFinite (e, 0.0f);

    return { sL * v.outputGain, sR * v.outputGain, 0.01f * blend, reduction };
}

void DynamicsEngine::processParallelCrusherBlock (float* left, float* right, int frames, bool parametersChanged) noexcept
{
    // The frame above in passes over stretches of frames: the detector, the one chain before
    // the low-pass; the gains (a logarithm and a power above the knee); the tanh, four frames
    // of a channel at a time; the low-pass, with its states in registers, and the output.
    // The same operations on the same values, so the same bits.
    const float* p = parameters.data();
    if (parametersChanged)
        takeParallelCrusherValues (p);
    const auto& v = compressorValues;
    const float blend = 0.01f * p[3];

    float level[stretch], drivenL[stretch], drivenR[stretch];
    float reduction = 0.0f;
    for (int start = 0; start < frames; start += stretch)
    {
        const int length = std::min (stretch, frames - start);
        float* const xL = left + start;
        float* const xR = right + start;

        float& e = envelopes[0];
        for (int n = 0; n < length; ++n)
        {
            xL[n] = std::isfinite (xL[n]) ? xL[n] : 0.0f;
            xR[n] = std::isfinite (xR[n]) ? xR[n] : 0.0f;
            const float peakIn = std::max (std::abs (xL[n]), std::abs (xR[n]));
            detectorStep (e, peakIn, e >= peakIn ? v.release : v.attack);
            level[n] = e;
            restartIfNotFinite (e, 0.0f);
        }

        for (int n = 0; n < length; ++n)
        {
            const float gain = parallelCrusherGain (level[n], reduction);
            drivenL[n] = 1.5f * gain * xL[n];
            drivenR[n] = 1.5f * gain * xR[n];
        }

        // In place: the driven samples become the saturated ones.
        if (wideVectors())
            ironTanhWide (drivenL, drivenR, drivenL, drivenR, length, 1.0f);
        else
            ironTanhBaseline (drivenL, drivenR, drivenL, drivenR, length, 1.0f);

        SlotInRegisters lowPassSlot (filters[0]);
        const float outputGain = v.outputGain;
        for (int n = 0; n < length; ++n)
        {
            const float sL = drivenL[n] / 1.5f;
            const float sR = drivenR[n] / 1.5f;
            const Double2 y = throughFloat (lowPassSlot.step (Double2 { static_cast<double> (sL), static_cast<double> (sR) }));
            const float cL = static_cast<float> (y[0]), cR = static_cast<float> (y[1]);
            if (cL - cL + (cR - cR) != 0.0f)
                lowPassSlot.clearIfNotFinite();
            xL[n] = xL[n] + (cL * outputGain - xL[n]) * blend;
            xR[n] = xR[n] + (cR * outputGain - xR[n]) * blend;
        }
        lowPassSlot.store (filters[0]);
    }
    reductionDb = reduction > 0.0f ? reduction : 0.0f;
}
} // namespace vyksuite

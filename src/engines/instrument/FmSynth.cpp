// The four-operator FM synthesiser (57): operator 4 with feedback modulates 3, 3 modulates
// 2, 2 modulates 1; the algorithm control cross-fades this chain with two parallel pairs.
// It runs two sub-samples per frame and averages them. Runs of frames without note events
// go through a kernel that gives the same samples with less work around them: the
// voice's steps and the fourth operator with its feedback, one sub-sample after the other,
// beside the other three operators of the frame before, both sub-samples at once.
#include "VoiceFrame.h"
#include "../WideVectors.h"

#include <algorithm>
#include <bit>

namespace vyksuite
{
using namespace fastmath;

namespace
{
/** The sounding voices of one frame side by side, so that the compiler can compute the
    operators of two voices at once. */
struct FmBatch
{
    static constexpr int size = InstrumentEngine::numVoices;

    int count = 0;
    int voice[size];
    double phase[4][size];
    double increment[4][size];
    double modulation[size];
    float feedback[size];
    float output[2][size];
};

/** The operator chain of every voice, one operator at a time, as many voices at once as the
    processor's vectors hold. */
VYK_ALWAYS_INLINE void computeOperatorsBody (const FmBatch& b, float* op4, float* op3, float* op2, float* chain, double feedback, const float* p) noexcept
{
    const int count = b.count;
    for (int j = 0; j < count; ++j)
        op4[j] = static_cast<float> (fastSin (twoPi * b.phase[3][j] + feedback * b.feedback[j]));
    for (int j = 0; j < count; ++j)
        op3[j] = static_cast<float> (fastSin (twoPi * b.phase[2][j] + p[11] * b.modulation[j] * op4[j]));
    for (int j = 0; j < count; ++j)
        op2[j] = static_cast<float> (fastSin (twoPi * b.phase[1][j] + p[10] * b.modulation[j] * op3[j]));
    for (int j = 0; j < count; ++j)
        chain[j] = static_cast<float> (fastSin (twoPi * b.phase[0][j] + p[9] * b.modulation[j] * op2[j]));
}

VYK_WIDE_VECTORS void computeOperatorsWide (const FmBatch& b, float* op4, float* op3, float* op2, float* chain, double feedback, const float* p) noexcept
{
    computeOperatorsBody (b, op4, op3, op2, chain, feedback, p);
}

void computeOperators (const FmBatch& b, float* op4, float* op3, float* op2, float* chain, double feedback, const float* p) noexcept
{
    if (wideVectors())
        computeOperatorsWide (b, op4, op3, op2, chain, feedback, p);
    else
        computeOperatorsBody (b, op4, op3, op2, chain, feedback, p);
}

/** The algorithm's cross-fade of the chain with the two parallel pairs, for every voice. */
VYK_ALWAYS_INLINE void blendParallelPairsBody (const FmBatch& b, const float* op3, const float* chain, float* output, float algorithm, const float* p) noexcept
{
    for (int j = 0; j < b.count; ++j)
    {
        const auto plain2 = static_cast<float> (fastSin (twoPi * b.phase[1][j]));
        const auto pair = static_cast<float> (fastSin (twoPi * b.phase[0][j] + p[9] * b.modulation[j] * plain2));
        output[j] = chain[j] + ((pair + op3[j]) / 2.0f - chain[j]) * algorithm;
    }
}

VYK_WIDE_VECTORS void blendParallelPairsWide (const FmBatch& b, const float* op3, const float* chain, float* output, float algorithm, const float* p) noexcept
{
    blendParallelPairsBody (b, op3, chain, output, algorithm, p);
}

void blendParallelPairs (const FmBatch& b, const float* op3, const float* chain, float* output, float algorithm, const float* p) noexcept
{
    if (wideVectors())
        blendParallelPairsWide (b, op3, chain, output, algorithm, p);
    else
        blendParallelPairsBody (b, op3, chain, output, algorithm, p);
}

/** One voice's sub-samples of a run: the operators' phases, the modulation depths of their
    frames, the fourth operator, and the output. */
struct FmRun
{
    static constexpr int size = 2 * InstrumentEngine::fmRunLength;

    double phase[4][size];
    double depth[3][size];  ///< the first three operators' index times the frame's modulation
    float op4[size];
    Double2 op3[size / 2], op2[size / 2];  ///< a frame's two sub-samples in the lanes
    float output[size];
};

/** The four operators' phases after a sub-sample. */
inline void advanceOperators (FmBatch& b, int j) noexcept
{
    b.phase[0][j] = wrappedPhase (b.phase[0][j] + b.increment[0][j]);
    b.phase[1][j] = wrappedPhase (b.phase[1][j] + b.increment[1][j]);
    b.phase[2][j] = wrappedPhase (b.phase[2][j] + b.increment[2][j]);
    b.phase[3][j] = wrappedPhase (b.phase[3][j] + b.increment[3][j]);
}
} // namespace

void InstrumentEngine::refreshFmVoice (int index, double f) noexcept
{
    const float* p = parameters.data();
    auto& cache = caches[static_cast<std::size_t> (index)];
    if (f != cache.incrementFrequency || cache.incrementVersion != settingsVersion)
    {
        const double ratios[4] = { p[5], p[6], p[7], p[8] };
        for (int k = 0; k < 4; ++k)
            cache.increments[k] = std::min (ratios[k] * f, 0.8 * sampleRate) / (2.0 * sampleRate);
        cache.incrementFrequency = f;
        cache.incrementVersion = settingsVersion;
    }
    auto& decays = cache.decays;
    if (decays.version != settingsVersion)
    {
        decays.restart (0, p[14], voices[static_cast<std::size_t> (index)].time, sampleRate);
        decays.version = settingsVersion;
    }
}

InstrumentEngine::StereoSum InstrumentEngine::renderFmSynth() noexcept
{
    const float* p = parameters.data();
    FmBatch batch;

    for (auto mask = soundingMask; mask != 0; mask &= mask - 1)
    {
        const int i = std::countr_zero (mask);
        auto& v = voices[static_cast<std::size_t> (i)];

        v.pitch = v.note;
        const double f = voiceFrequency (i);
        if (! advanceEnvelope (i))
            continue;

        refreshFmVoice (i, f);
        auto& cache = caches[static_cast<std::size_t> (i)];

        const int j = batch.count++;
        batch.voice[j] = i;
        for (int k = 0; k < 4; ++k)
        {
            batch.phase[k][j] = v.phases[k];
            batch.increment[k][j] = cache.increments[k];
        }
        auto& decays = cache.decays;
        // The modulation indices fall from their full value towards the sustain share.
        batch.modulation[j] = p[15] + (1.0 - p[15]) * decays.take (0);
        batch.feedback[j] = v.feedback;
    }

    const int count = batch.count;
    const double feedback = p[12];
    const float algorithm = p[13];

    // One operator at a time for every voice: the voices' chains are independent, so the
    // processor overlaps them instead of waiting on each sine of one voice in turn. With the
    // algorithm at the plain chain the parallel pairs weigh nothing: they are left out,
    // which gives the very same samples.
    float op4[FmBatch::size], op3[FmBatch::size], op2[FmBatch::size], chain[FmBatch::size];
    for (int sub = 0; sub < 2; ++sub)
    {
        if (count <= 2)
        {
            // A voice or two: nothing to overlap, so no loops to set up either.
            for (int j = 0; j < count; ++j)
            {
                const double m = batch.modulation[j];
                op4[j] = static_cast<float> (fastSin (twoPi * batch.phase[3][j] + feedback * batch.feedback[j]));
                op3[j] = static_cast<float> (fastSin (twoPi * batch.phase[2][j] + p[11] * m * op4[j]));
                op2[j] = static_cast<float> (fastSin (twoPi * batch.phase[1][j] + p[10] * m * op3[j]));
                chain[j] = static_cast<float> (fastSin (twoPi * batch.phase[0][j] + p[9] * m * op2[j]));
            }
        }
        else
        {
            computeOperators (batch, op4, op3, op2, chain, feedback, p);
        }

        if (algorithm == 0.0f)
        {
            for (int j = 0; j < count; ++j)
                batch.output[sub][j] = chain[j];
        }
        else
        {
            blendParallelPairs (batch, op3, chain, batch.output[sub], algorithm, p);
        }

        for (int j = 0; j < count; ++j)
        {
            batch.feedback[j] = op4[j];
            advanceOperators (batch, j);
        }
    }

    const double secondsPerSample = 1.0 / sampleRate;
    StereoSum sum;
    for (int j = 0; j < count; ++j)
    {
        auto& v = voices[static_cast<std::size_t> (batch.voice[j])];
        for (int k = 0; k < 4; ++k)
            v.phases[k] = batch.phase[k][j];
        v.feedback = batch.feedback[j];

        float s = (batch.output[0][j] + batch.output[1][j]) / 2.0f;
        s = s * v.level * v.velocity;
        v.time += secondsPerSample;
        sum.left += centrePanGain() * s;
        sum.right += centrePanGain() * s;
    }
    return sum;
}

void InstrumentEngine::renderFmSynthRun (float* left, float* right, int frames) noexcept
{
    // Four lanes bring nothing to a voice's sub-samples, but the wide form's instructions
    // (a floor in one, three operands) are fewer, and the fewer there are beside the fourth
    // operator's chain, the more of them the processor runs while the chain waits.
    if (wideVectors())
        renderFmSynthRunWide (left, right, frames);
    else
        renderFmSynthRunBody (left, right, frames);
}

VYK_WIDE_VECTORS void InstrumentEngine::renderFmSynthRunWide (float* left, float* right, int frames) noexcept
{
    renderFmSynthRunBody (left, right, frames);
}

VYK_ALWAYS_INLINE void InstrumentEngine::renderFmSynthRunBody (float* left, float* right, int frames) noexcept
{
    const float* p = parameters.data();
    const double feedback = p[12];
    const float algorithm = p[13];
    const double secondsPerSample = 1.0 / sampleRate;

    StereoSum sums[fmRunLength];
    FmRun r;
    for (auto mask = soundingMask; mask != 0; mask &= mask - 1)
    {
        const int i = std::countr_zero (mask);
        auto& v = voices[static_cast<std::size_t> (i)];
        auto& cache = caches[static_cast<std::size_t> (i)];

        // What the frames need of the voice, taken before its envelope may end it (which
        // clears it).
        const float velocity = v.velocity;
        float previous = v.feedback;
        SineGuess guess;
        double phase[4] = { v.phases[0], v.phases[1], v.phases[2], v.phases[3] };
        float level[fmRunLength];

        // One frame of the voice: envelope, modulation index, the operators' phases, and the
        // fourth operator, whose feedback ties each sub-sample to the one before. False when
        // the envelope has ended.
        auto stepVoice = [&] (int n) __attribute__ ((always_inline)) {
            v.pitch = v.note;
            const double f = voiceFrequency (i);
            if (! advanceEnvelope (i))
                return false;
            refreshFmVoice (i, f);
            auto& decays = cache.decays;
            level[n] = v.level;
            const double m = p[15] + (1.0 - p[15]) * decays.take (0);
            for (int k = 0; k < 3; ++k)
                r.depth[k][2 * n] = r.depth[k][2 * n + 1] = p[9 + k] * m;

            for (int t = 2 * n; t < 2 * n + 2; ++t)
            {
                for (int k = 0; k < 4; ++k)
                {
                    r.phase[k][t] = phase[k];
                    phase[k] = wrappedPhase (phase[k] + cache.increments[k]);
                }
                r.op4[t] = static_cast<float> (fastSinInChain (twoPi * r.phase[3][t] + feedback * previous, guess));
                previous = r.op4[t];
            }
            return true;
        };

        // The rest of the chain for both sub-samples of a frame, in the two lanes, in three
        // steps: the third operator, the second, then the first with the output.
        auto lanes = [] (const auto* values, int n) { return Double2 { static_cast<double> (values[2 * n]), static_cast<double> (values[2 * n + 1]) }; };
        auto thirdOperator = [&] (int n) __attribute__ ((always_inline)) {
            r.op3[n] = throughFloat (fastSin (twoPi * lanes (r.phase[2], n) + lanes (r.depth[2], n) * lanes (r.op4, n)));
        };
        auto secondOperator = [&] (int n) __attribute__ ((always_inline)) {
            r.op2[n] = throughFloat (fastSin (twoPi * lanes (r.phase[1], n) + lanes (r.depth[1], n) * r.op3[n]));
        };
        auto firstOperator = [&] (int n) __attribute__ ((always_inline)) {
            const Double2 op3 = r.op3[n];
            const Double2 chain = throughFloat (fastSin (twoPi * lanes (r.phase[0], n) + lanes (r.depth[0], n) * r.op2[n]));
            // The lanes hold floats: these conversions are exact.
            for (int k = 0; k < 2; ++k)
                r.output[2 * n + k] = static_cast<float> (chain[k]);
            if (algorithm != 0.0f)
            {
                const Double2 plain2 = throughFloat (fastSin (twoPi * lanes (r.phase[1], n)));
                const Double2 pair = throughFloat (fastSin (twoPi * lanes (r.phase[0], n) + lanes (r.depth[0], n) * plain2));
                for (int k = 0; k < 2; ++k)
                {
                    const float c = r.output[2 * n + k];
                    r.output[2 * n + k] = c + ((static_cast<float> (pair[k]) + static_cast<float> (op3[k])) / 2.0f - c) * algorithm;
                }
            }
        };

        // Each frame's voice steps beside the rest of the chains of the frames before, one
        // step of each: the third operator of the frame before, the second of the one
        // before that, the first of the one before that. None of them waits on another in
        // the same turn, so the processor overlaps them all with the fourth operator's chain.
        int sounding = stepVoice (0) ? 1 : 0;
        if (sounding == 0)
            continue;
        for (int n = 0; n < sounding + 2; ++n)
        {
            if (sounding == n + 1 && n + 1 < frames && stepVoice (n + 1))
                ++sounding;
            if (n < sounding)
                thirdOperator (n);
            if (n >= 1 && n - 1 < sounding)
                secondOperator (n - 1);
            if (n >= 2)
                firstOperator (n - 2);
        }

        for (int n = 0; n < sounding; ++n)
        {
            float s = (r.output[2 * n] + r.output[2 * n + 1]) / 2.0f;
            s = s * level[n] * velocity;
            sums[n].left += centrePanGain() * s;
            sums[n].right += centrePanGain() * s;
        }
        if (sounding == frames)
        {
            for (int k = 0; k < 4; ++k)
                v.phases[k] = phase[k];
            v.feedback = previous;
            for (int n = 0; n < frames; ++n)
                v.time += secondsPerSample;
        }
    }

    // The LFO (which no voice here reads) and the output smoother each wait on the frame
    // before: side by side, each runs while the other waits.
    for (int n = 0; n < frames; ++n)
    {
        advanceLfo();
        finishFrame (sums[n], left + n, right + n);
    }
}
} // namespace vyksuite

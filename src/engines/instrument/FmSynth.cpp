// The four-operator FM synthesiser (57): operator 4 with feedback modulates 3, 3 modulates
// 2, 2 modulates 1; the algorithm control cross-fades this chain with two parallel pairs.
// It runs two sub-samples per frame and averages them. Runs of frames without note events
// go through a kernel that gives the same samples with less work around them: the
// envelopes of the whole run first, then frame by frame the fourth operator with its
// feedback, one sub-sample after the other, and the other three for both sub-samples at
// once, in the two lanes of a vector.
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

/** The four operators' phases after a sub-sample. */
inline void advanceOperators (FmBatch& b, int j) noexcept
{
    b.phase[0][j] = wrappedPhase (b.phase[0][j] + b.increment[0][j]);
    b.phase[1][j] = wrappedPhase (b.phase[1][j] + b.increment[1][j]);
    b.phase[2][j] = wrappedPhase (b.phase[2][j] + b.increment[2][j]);
    b.phase[3][j] = wrappedPhase (b.phase[3][j] + b.increment[3][j]);
}
} // namespace

InstrumentEngine::StereoSum InstrumentEngine::renderFmSynth() noexcept
{
    const float* p = parameters.data();
    const double ratios[4] = { p[5], p[6], p[7], p[8] };
    FmBatch batch;

    for (auto mask = soundingMask; mask != 0; mask &= mask - 1)
    {
        const int i = std::countr_zero (mask);
        auto& v = voices[static_cast<std::size_t> (i)];

        v.pitch = v.note;
        const double f = voiceFrequency (i);
        if (! advanceEnvelope (i))
            continue;

        auto& cache = caches[static_cast<std::size_t> (i)];
        if (f != cache.incrementFrequency || cache.incrementVersion != settingsVersion)
        {
            for (int k = 0; k < 4; ++k)
                cache.increments[k] = std::min (ratios[k] * f, 0.8 * sampleRate) / (2.0 * sampleRate);
            cache.incrementFrequency = f;
            cache.incrementVersion = settingsVersion;
        }

        const int j = batch.count++;
        batch.voice[j] = i;
        for (int k = 0; k < 4; ++k)
        {
            batch.phase[k][j] = v.phases[k];
            batch.increment[k][j] = cache.increments[k];
        }
        auto& decays = cache.decays;
        if (decays.version != settingsVersion)
        {
            decays.restart (0, p[14], v.time, sampleRate);
            decays.version = settingsVersion;
        }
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
    constexpr int longestRun = fmRunLength;
    const float* p = parameters.data();
    const double ratios[4] = { p[5], p[6], p[7], p[8] };
    const double feedback = p[12];
    const float algorithm = p[13];
    const double secondsPerSample = 1.0 / sampleRate;

    for (int n = 0; n < frames; ++n)
        advanceLfo();

    // Each sounding voice's envelope and modulation index over the run, until it ends; what
    // the frames need of the voice is taken first, since an ending envelope clears it.
    struct RunVoice
    {
        int index, sounding;
        float velocity, feedback;
        double phase[4], increment[4];
        float level[longestRun];
        double modulation[longestRun];
    };
    RunVoice run[numVoices + 1] {};
    int count = 0;
    for (auto mask = soundingMask; mask != 0; mask &= mask - 1)
    {
        const int i = std::countr_zero (mask);
        auto& v = voices[static_cast<std::size_t> (i)];
        auto& cache = caches[static_cast<std::size_t> (i)];
        auto& r = run[count];
        r.index = i;
        r.velocity = v.velocity;
        r.feedback = v.feedback;
        for (int k = 0; k < 4; ++k)
            r.phase[k] = v.phases[k];

        int sounding = 0;
        for (; sounding < frames; ++sounding)
        {
            v.pitch = v.note;
            const double f = voiceFrequency (i);
            if (! advanceEnvelope (i))
                break;
            if (f != cache.incrementFrequency || cache.incrementVersion != settingsVersion)
            {
                for (int k = 0; k < 4; ++k)
                    cache.increments[k] = std::min (ratios[k] * f, 0.8 * sampleRate) / (2.0 * sampleRate);
                cache.incrementFrequency = f;
                cache.incrementVersion = settingsVersion;
            }
            auto& decays = cache.decays;
            if (decays.version != settingsVersion)
            {
                decays.restart (0, p[14], v.time, sampleRate);
                decays.version = settingsVersion;
            }
            r.level[sounding] = v.level;
            r.modulation[sounding] = p[15] + (1.0 - p[15]) * decays.take (0);
        }
        r.sounding = sounding;
        for (int n = sounding; n < frames; ++n)
        {
            r.level[n] = 0.0f;
            r.modulation[n] = 0.0;
        }
        for (int k = 0; k < 4; ++k)
            r.increment[k] = cache.increments[k];
        if (sounding > 0)
            ++count;
    }

    // Frame by frame, one operator at a time for every voice: the voices' chains are
    // independent, so the processor overlaps them. A voice that ended in the run is computed
    // on (at level 0) but not heard, and its state is dropped.
    Double2 phase[4][numVoices + 1] {}, op4[numVoices + 1], op3[numVoices], op2[numVoices], out[numVoices];
    for (int n = 0; n < frames; ++n)
    {
        for (int j = 0; j < count; ++j)
        {
            auto& r = run[j];
            for (int k = 0; k < 4; ++k)
            {
                // Both lanes made in registers and stored at once, so that the vector reads
                // below get them straight from the store.
                const double firstPhase = r.phase[k];
                const double secondPhase = wrappedPhase (firstPhase + r.increment[k]);
                r.phase[k] = wrappedPhase (secondPhase + r.increment[k]);
                phase[k][j] = Double2 { firstPhase, secondPhase };
            }
        }

        // The fourth operator, whose feedback ties the second sub-sample to the first.
        // Two voices at a time in the lanes (a lone last voice shares its vector with an
        // unused slot).
        for (int j = 0; j < count; j += 2)
        {
            const Double2 firstPhases { phase[3][j][0], phase[3][j + 1][0] };
            const Double2 firstFeedback { run[j].feedback, run[j + 1].feedback };
            const Double2 first = throughFloat (fastSin (twoPi * firstPhases + feedback * firstFeedback));
            const Double2 secondPhases { phase[3][j][1], phase[3][j + 1][1] };
            const Double2 second = throughFloat (fastSin (twoPi * secondPhases + feedback * first));
            op4[j] = Double2 { first[0], second[0] };
            op4[j + 1] = Double2 { first[1], second[1] };
            run[j].feedback = static_cast<float> (second[0]);
            run[j + 1].feedback = static_cast<float> (second[1]);
        }

        // The rest of the chain for both sub-samples, each operator's output rounded to
        // float as in the frame-by-frame path.
        for (int j = 0; j < count; ++j)
            op3[j] = throughFloat (fastSin (twoPi * phase[2][j] + both (p[11] * run[j].modulation[n]) * op4[j]));
        for (int j = 0; j < count; ++j)
            op2[j] = throughFloat (fastSin (twoPi * phase[1][j] + both (p[10] * run[j].modulation[n]) * op3[j]));
        for (int j = 0; j < count; ++j)
            out[j] = throughFloat (fastSin (twoPi * phase[0][j] + both (p[9] * run[j].modulation[n]) * op2[j]));
        if (algorithm != 0.0f)
        {
            // The lanes hold floats: the conversions below are exact.
            for (int j = 0; j < count; ++j)
            {
                const Double2 plain2 = throughFloat (fastSin (twoPi * phase[1][j]));
                const Double2 pair = throughFloat (fastSin (twoPi * phase[0][j] + both (p[9] * run[j].modulation[n]) * plain2));
                float blend[2];
                for (int k = 0; k < 2; ++k)
                {
                    const auto chain = static_cast<float> (out[j][k]);
                    blend[k] = chain + ((static_cast<float> (pair[k]) + static_cast<float> (op3[j][k])) / 2.0f - chain) * algorithm;
                }
                out[j] = Double2 { blend[0], blend[1] };
            }
        }

        StereoSum sum;
        for (int j = 0; j < count; ++j)
        {
            const auto& r = run[j];
            if (n >= r.sounding)
                continue;
            float s = (static_cast<float> (out[j][0]) + static_cast<float> (out[j][1])) / 2.0f;
            s = s * r.level[n] * r.velocity;
            sum.left += centrePanGain() * s;
            sum.right += centrePanGain() * s;
        }
        finishFrame (sum, left + n, right + n);
    }

    // The voices still sounding keep their phases, feedback and time.
    for (int j = 0; j < count; ++j)
    {
        const auto& r = run[j];
        if (r.sounding < frames)
            continue;
        auto& v = voices[static_cast<std::size_t> (r.index)];
        for (int k = 0; k < 4; ++k)
            v.phases[k] = r.phase[k];
        v.feedback = r.feedback;
        for (int n = 0; n < frames; ++n)
            v.time += secondsPerSample;
    }
}
} // namespace vyksuite

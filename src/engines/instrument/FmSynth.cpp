// The four-operator FM synthesiser (57): operator 4 with feedback modulates 3, 3 modulates
// 2, 2 modulates 1; the algorithm control cross-fades this chain with two parallel pairs.
// It runs two sub-samples per frame and averages them.
#include "VoiceFrame.h"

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

/** The operator chain of every voice, one operator at a time. */
void computeOperators (const FmBatch& b, float* op4, float* op3, float* op2, float* chain, double feedback, const float* p) noexcept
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
            for (int j = 0; j < count; ++j)
            {
                const auto plain2 = static_cast<float> (fastSin (twoPi * batch.phase[1][j]));
                const auto pair = static_cast<float> (fastSin (twoPi * batch.phase[0][j] + p[9] * batch.modulation[j] * plain2));
                batch.output[sub][j] = chain[j] + ((pair + op3[j]) / 2.0f - chain[j]) * algorithm;
            }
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
} // namespace vyksuite

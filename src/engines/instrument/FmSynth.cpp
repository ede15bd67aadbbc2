// The four-operator FM synthesiser (57): operator 4 with feedback modulates 3, 3 modulates
// 2, 2 modulates 1; the algorithm control cross-fades this chain with two parallel pairs.
// It runs two sub-samples per frame and averages them.
#include "VoiceFrame.h"

#include <algorithm>
#include <bit>

namespace vyksuite
{
using namespace instrumentmath;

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

        const int j = batch.count++;
        batch.voice[j] = i;
        for (int k = 0; k < 4; ++k)
        {
            batch.phase[k][j] = v.phases[k];
            batch.increment[k][j] = std::min (ratios[k] * f, 0.8 * sampleRate) / (2.0 * sampleRate);
        }
        auto& decays = caches[static_cast<std::size_t> (i)].decays;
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

    // With the algorithm at the plain chain the parallel pairs weigh nothing: they are left
    // out, which gives the very same samples.
    for (int sub = 0; sub < 2; ++sub)
    {
        if (algorithm == 0.0f)
        {
            for (int j = 0; j < count; ++j)
            {
                const double m = batch.modulation[j];
                const auto op4 = static_cast<float> (fastSin (twoPi * batch.phase[3][j] + feedback * batch.feedback[j]));
                const auto op3 = static_cast<float> (fastSin (twoPi * batch.phase[2][j] + p[11] * m * op4));
                const auto op2 = static_cast<float> (fastSin (twoPi * batch.phase[1][j] + p[10] * m * op3));
                batch.output[sub][j] = static_cast<float> (fastSin (twoPi * batch.phase[0][j] + p[9] * m * op2));
                batch.feedback[j] = op4;
                advanceOperators (batch, j);
            }
            continue;
        }

        for (int j = 0; j < count; ++j)
        {
            const double m = batch.modulation[j];
            const double a1 = twoPi * batch.phase[0][j];
            const double a2 = twoPi * batch.phase[1][j];
            const double a3 = twoPi * batch.phase[2][j];
            const double a4 = twoPi * batch.phase[3][j];

            const auto op4 = static_cast<float> (fastSin (a4 + feedback * batch.feedback[j]));
            const auto op3 = static_cast<float> (fastSin (a3 + p[11] * m * op4));
            const auto op2 = static_cast<float> (fastSin (a2 + p[10] * m * op3));
            const auto chain = static_cast<float> (fastSin (a1 + p[9] * m * op2));
            const auto plain2 = static_cast<float> (fastSin (a2));
            const auto pair = static_cast<float> (fastSin (a1 + p[9] * m * plain2));
            batch.output[sub][j] = chain + ((pair + op3) / 2.0f - chain) * algorithm;
            batch.feedback[j] = op4;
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

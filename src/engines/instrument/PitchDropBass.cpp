// The pitch-drop bass (62): a sine that starts above the note and falls onto it, a click of
// noise at the start, driven into tanh at two sub-samples per frame; monophonic with glide.
#include "VoiceFrame.h"

#include <algorithm>

namespace vyksuite
{
using namespace fastmath;

InstrumentEngine::StereoSum InstrumentEngine::renderPitchDropBass() noexcept
{
    auto& v = voices[0];
    if (v.note < 0)
        return {};

    const float* p = parameters.data();
    glideTowardsNote (v);
    const double f = voiceFrequency (0);
    if (! advanceEnvelope (0))
        return {};

    // The pitch falls from the drop onto the note; the click dies within milliseconds.
    auto& decays = caches[0].decays;
    if (decays.version != settingsVersion)
    {
        decays.restart (0, p[7], v.time, sampleRate);
        decays.restart (1, 0.004, v.time, sampleRate);
        decays.version = settingsVersion;
    }
    // Once the drop has died away its exponent holds still, and so does the increment.
    const double exponent = (p[5] + p[6] * decays.take (0)) / 12.0;
    auto& cache = caches[0];
    if (exponent != cache.dropExponent || f != cache.dropFrequency)
    {
        cache.dropExponent = exponent;
        cache.dropFrequency = f;
        const double dropped = std::min (f * fastExp2 (exponent), 0.44 * sampleRate);
        cache.dropIncrement = dropped / (2.0 * sampleRate);
    }
    const double increment = cache.dropIncrement;
    const auto click = static_cast<float> (decays.take (1));

    // The two sub-samples' phases and noise come first, one after the other; then both
    // sines and both tanh side by side, one sub-sample in each lane.
    Double2 phases;
    float noiseValues[2];
    for (int k = 0; k < 2; ++k)
    {
        phases[k] = v.phases[0];
        advancePhase (v.phases[0], increment);
        noiseValues[k] = nextNoise (noise);
    }
    const Double2 sines = fastSin (twoPi * phases);
    const float drive = p[9] + 1.0f;
    Double2 driven;
    for (int k = 0; k < 2; ++k)
        driven[k] = drive * (noiseValues[k] * p[10] * click + static_cast<float> (sines[k]));
    const Double2 shaped = fastTanh (driven);
    const float outputs[2] = { static_cast<float> (shaped[0]), static_cast<float> (shaped[1]) };

    float s = (outputs[0] + outputs[1]) * 0.5f;
    s = s * v.level * v.velocity;
    v.time += 1.0 / sampleRate;
    return { centrePanGain() * s, centrePanGain() * s };
}
} // namespace vyksuite

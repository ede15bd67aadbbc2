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
    const double dropped = std::min (f * fastExp2 ((p[5] + p[6] * decays.take (0)) / 12.0), 0.44 * sampleRate);
    const double increment = dropped / (2.0 * sampleRate);
    const auto click = static_cast<float> (decays.take (1));

    float outputs[2];
    for (float& out : outputs)
    {
        const auto x = static_cast<float> (fastSin (twoPi * v.phases[0]));
        advancePhase (v.phases[0], increment);
        const float u = nextNoise (noise);
        out = static_cast<float> (fastTanh ((p[9] + 1.0f) * (u * p[10] * click + x)));
    }

    float s = (outputs[0] + outputs[1]) * 0.5f;
    s = s * v.level * v.velocity;
    v.time += 1.0 / sampleRate;
    return { centrePanGain() * s, centrePanGain() * s };
}
} // namespace vyksuite

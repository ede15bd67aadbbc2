// The pitch correction (50) and the dual harmony (51): the tracker finds the sung note, the
// shifter's heads move it to the key and scale, or add two voices at scale-correct intervals.
#include "ColourEngine.h"

#include <cmath>

namespace vyksuite
{
using colour::nearestScaleNote;
using colour::PitchShifter;

void ColourEngine::updateNote() noexcept
{
    const float f = tracker.frequency();
    note = f > 0.0f ? 69.0f + 12.0f * std::log2 (f / 440.0f) : 60.0f;

    if (productId == 50)
    {
        targetRatio = 1.0f;
        if (f > 0.0f)
        {
            const float target = nearestScaleNote (note, settings.key, settings.scale);
            targetRatio = std::pow (2.0f, (target - note) * settings.amount / 12.0f);
        }
    }
    else
    {
        // Without a pitch the voices sit relative to note 60.
        for (std::size_t v = 0; v < 2; ++v)
        {
            const float target = nearestScaleNote (note + settings.intervals[v], settings.key, settings.scale);
            voiceTargets[v] = std::pow (2.0f, (target - note) / 12.0f);
        }
    }
}

ColourEngine::Frame ColourEngine::processPitchCorrection (float xL, float xR) noexcept
{
    if (tracker.push ((xL + xR) * 0.5f))
        updateNote();
    shifter.write (xL, xR);

    // In float the glide stops a little short of its target; once a step no longer moves
    // the ratio it takes the target, so a settled correction of 1 passes the dry signal.
    const float next = ratio + (targetRatio - ratio) * settings.ratioCoefficient;
    ratio = next == ratio ? targetRatio : next;
    phase = shifter.advancePhase (phase, ratio);

    Frame f;
    const bool shifting = std::abs (ratio - 1.0f) >= 1.0e-4f;
    const float weight = shifting ? PitchShifter::weightAt (phase) : 0.0f;
    for (std::size_t c = 0; c < 2; ++c)
    {
        f.dry[c] = shifter.dry (c);
        f.wet[c] = shifting ? shifter.heads (c, phase, weight) : f.dry[c];
    }
    shifter.advance();
    return f;
}

ColourEngine::Frame ColourEngine::processHarmony (float xL, float xR) noexcept
{
    if (tracker.push ((xL + xR) * 0.5f))
        updateNote();
    shifter.write (xL, xR);

    std::array<float, 2> weights {};
    for (std::size_t v = 0; v < 2; ++v)
    {
        voiceRatios[v] = voiceRatios[v] + settings.voiceCoefficient * (voiceTargets[v] - voiceRatios[v]);
        voicePhases[v] = shifter.advancePhase (voicePhases[v], voiceRatios[v]);
        weights[v] = PitchShifter::weightAt (voicePhases[v]);
    }

    // Voice 1 leans left, voice 2 right: the other side gets 1 − spread of it.
    const float away = 1.0f - settings.spread;
    Frame f;
    for (std::size_t c = 0; c < 2; ++c)
    {
        const float first = shifter.heads (c, voicePhases[0], weights[0]) * (c == 0 ? 1.0f : away);
        const float second = shifter.heads (c, voicePhases[1], weights[1]) * (c == 1 ? 1.0f : away);
        f.wet[c] = 0.6f * (first + second);
        f.dry[c] = shifter.dry (c);
    }
    shifter.advance();
    return f;
}
} // namespace vyksuite

// The tonewheel organ (60): every voice listens to the shared wheel bank through nine
// drawbars, a percussion wheel that fades and a little leakage from a neighbouring wheel;
// the rotary speaker pans the whole organ with the slow oscillator.
#include "VoiceFrame.h"
#include "../WideVectors.h"

#include <bit>
#include <cmath>

namespace vyksuite
{
using namespace fastmath;

namespace
{
/** Wheel offsets in semitones above the key of the nine drawbars, 16' to 1'. */
constexpr int drawbarOffsets[9] = { 0, 19, 12, 24, 31, 36, 40, 43, 48 };
constexpr int leakageOffset = 13;
/** Every wheel a voice may read: the drawbars (both percussion harmonics among them) and
    the leakage. */
constexpr int listenedOffsets[10] = { 0, 12, 13, 19, 24, 31, 36, 40, 43, 48 };
} // namespace

void InstrumentEngine::refreshOrganWheels() noexcept
{
    std::array<std::uint64_t, 3> mask {};
    for (const auto& v : voices)
    {
        if (v.note < 0)
            continue;
        for (const int offset : listenedOffsets)
        {
            const int k = v.note + offset;
            mask[static_cast<std::size_t> (k / 64)] |= std::uint64_t { 1 } << (k % 64);
        }
    }
    wheels.listenTo (mask);
    organWheelsDirty = false;
}

InstrumentEngine::StereoSum InstrumentEngine::renderTonewheelOrgan() noexcept
{
    float panLeft, panRight;
    rotaryPan (&lfoPhase, &panLeft, &panRight, 1);
    return organFrame (panLeft, panRight);
}

void InstrumentEngine::renderTonewheelOrganRun (float* left, float* right, int frames) noexcept
{
    // The rotary pan of every frame side by side, then the frames.
    double lfo[monoRunLength] {};
    float panLeft[monoRunLength], panRight[monoRunLength];
    for (int n = 0; n < frames; ++n)
    {
        advanceLfo();
        lfo[n] = lfoPhase;
    }
    rotaryPan (lfo, panLeft, panRight, frames);
    for (int n = 0; n < frames; ++n)
        finishFrame (organFrame (panLeft[n], panRight[n]), left + n, right + n);
}

namespace
{
VYK_ALWAYS_INLINE void rotaryPanBody (const double* lfo, float* left, float* right, int count, float depth) noexcept
{
    for (int n = 0; n < count; ++n)
    {
        const float pan = depth * 0.7f * static_cast<float> (fastSin (twoPi * lfo[n]));
        left[n] = std::sqrt ((1.0f - pan) / 2.0f);
        right[n] = std::sqrt ((1.0f + pan) / 2.0f);
    }
}

VYK_WIDE_VECTORS void rotaryPanWide (const double* lfo, float* left, float* right, int count, float depth) noexcept
{
    rotaryPanBody (lfo, left, right, count, depth);
}
} // namespace

void InstrumentEngine::rotaryPan (const double* lfo, float* left, float* right, int count) const noexcept
{
    // The rotary speaker pans the whole organ with the slow oscillator.
    if (wideVectors())
        rotaryPanWide (lfo, left, right, count, parameters[19]);
    else
        rotaryPanBody (lfo, left, right, count, parameters[19]);
}

InstrumentEngine::StereoSum InstrumentEngine::organFrame (float panLeft, float panRight) noexcept
{
    if (organWheelsDirty)
        refreshOrganWheels();
    wheels.beginFrame (bendSemitones);

    const float* p = parameters.data();
    const float* gains = settings.drawbarGains;
    const double secondsPerSample = 1.0 / sampleRate;

    StereoSum sum;
    for (auto mask = soundingMask; mask != 0; mask &= mask - 1)
    {
        const int i = std::countr_zero (mask);
        auto& v = voices[static_cast<std::size_t> (i)];

        v.pitch = v.note;
        if (! advanceEnvelope (i))
            continue;

        float drawbars = 0.0f;
        for (int d = 0; d < 9; ++d)
            if (gains[d] != 0.0f)  // a closed drawbar adds exactly nothing
                drawbars += gains[d] * wheels.output (v.note + drawbarOffsets[d]);

        auto& decays = caches[static_cast<std::size_t> (i)].decays;
        if (decays.version != settingsVersion)
        {
            decays.restart (0, p[16], v.time, sampleRate);
            decays.version = settingsVersion;
        }
        const float percussion = p[14] * wheels.output (v.note + settings.percussionOffset) * static_cast<float> (decays.take (0));
        const float leakage = p[17] * wheels.output (v.note + leakageOffset);

        float s = 0.23f * (drawbars + percussion + leakage);
        s = s * v.level * v.velocity;
        v.time += secondsPerSample;
        sum.left += panLeft * s;
        sum.right += panRight * s;
    }

    wheels.endFrame();
    return sum;
}
} // namespace vyksuite

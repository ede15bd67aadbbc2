#include "InstrumentEngine.h"
#include "VoiceFrame.h"

#include "../FastMath.h"
#include "SpectralTables.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace vyksuite
{
using namespace fastmath;

InstrumentEngine::InstrumentEngine (ProductId id) : productId (id), descriptor (instrumentCatalog (id))
{
    // The tables are the only large state; they are sized here, never on the audio thread.
    if (productId == 58)
        spectralTables.assign (spectralTableSize, 0.0f);
    wheels.reset (sampleRate);
    resetVoices();
}

void InstrumentEngine::resetVoices() noexcept
{
    for (auto& v : voices)
        freeVoice (v);
    soundingMask = 0;
    noteOrder.fill (0);
    noteVelocity.fill (0.0f);
    sequence = 0;
    outputSmoothing.fill (0.0f);
    caches.fill (VoiceCache {});
    organWheelsDirty = true;
}

void InstrumentEngine::prepare (double newSampleRate)
{
    sampleRate = (std::isfinite (newSampleRate) && newSampleRate >= 8000.0) ? newSampleRate : 48000.0;
    resetVoices();
    bendSemitones = 0.0;
    lfoPhase = 0.0;
    noise = 6464791u;
    wheels.reset (sampleRate);

    // The tables do not depend on the rate: the first prepare fills them for good.
    if (productId == 58 && ! spectralTablesFilled)
    {
        fillSpectralTables (spectralTables.data());
        spectralTablesFilled = true;
    }

    intakeValid = false;
    prepared = true;
}

int InstrumentEngine::soundingVoices() const noexcept
{
    return std::popcount (soundingMask);
}

void InstrumentEngine::setPitchBend (float semitones) noexcept
{
    bendSemitones = std::isfinite (semitones) ? std::clamp (static_cast<double> (semitones), -48.0, 48.0) : 0.0;
}

namespace
{
/** Whether all 32 values are bit for bit the same, eight bytes at a time. */
inline bool sameBits (const float* a, const float* b) noexcept
{
    std::uint64_t difference = 0;
    for (int i = 0; i < ProductDescriptor::maxParameters; i += 2)
    {
        std::uint64_t x, y;
        std::memcpy (&x, a + i, sizeof x);
        std::memcpy (&y, b + i, sizeof y);
        difference |= x ^ y;
    }
    return difference == 0;
}
} // namespace

void InstrumentEngine::takeParameters (const float* values) noexcept
{
    // Values that are bit for bit those of the previous frame clamp to the same result.
    // The whole array is compared (the processor's entries past the product's parameters
    // are 0): a fixed-length comparison costs a few instructions.
    if (intakeValid && intakeFromDefaults == (values == nullptr) && (values == nullptr || sameBits (values, rawParameters.data())))
        return;

    const int count = std::min (descriptor.parameterCount, ProductDescriptor::maxParameters);
    for (int i = 0; i < count; ++i)
    {
        // Clamped to the catalog range; a non-finite value reads as the default.
        const auto& spec = descriptor.parameters[i];
        const float v = values != nullptr ? values[i] : spec.defaultValue;
        parameters[static_cast<std::size_t> (i)] = std::isfinite (v) ? std::min (std::max (v, spec.minimum), spec.maximum)
                                                                     : spec.defaultValue;
    }
    if (values != nullptr)
        std::memcpy (rawParameters.data(), values, sizeof rawParameters);
    intakeFromDefaults = values == nullptr;
    intakeValid = true;
    updateSettings();
}

void InstrumentEngine::updateSettings() noexcept
{
    const float* p = parameters.data();
    const double sr = sampleRate;
    auto& s = settings;
    ++settingsVersion;

    s.outputGain = static_cast<float> (std::pow (10.0, p[0] / 20.0));
    s.outputFactor = (productId == 56 || productId == 62) ? 0.8f : 0.35f;
    s.attackStep = 1.0 / (p[1] * sr);
    s.decayCoefficient = 1.0 - std::exp (-6.0 / (p[2] * sr));
    s.releaseFactor = std::exp (-9.0 / (p[4] * sr));

    const float glide = productId == 56 ? p[11] : (productId == 62 ? p[8] : 0.0f);
    s.glides = glide > 0.0f;
    s.glideCoefficient = s.glides ? 1.0 - std::exp (-1.0 / (glide * sr)) : 1.0;

    float lfoRate = 0.0f;
    switch (productId)
    {
        case 55: lfoRate = p[12]; break;
        case 58: lfoRate = p[10]; break;
        case 59: lfoRate = p[8]; break;
        case 60: lfoRate = p[18]; break;
        default: break;
    }
    s.lfoIncrement = lfoRate / sr;

    s.damping = 2.0 - 1.85 * p[9];
    s.detuneFactor = std::pow (2.0, p[6] / 2400.0);

    if (productId == 58)
    {
        const double cutoff = std::clamp (static_cast<double> (p[8]), 10.0, 0.42 * sr);
        s.fixedFilter = voiceFilterFor (std::tan (pi * cutoff / sr), s.damping);
        s.tableFamily = std::min (static_cast<int> (std::floor (p[5])), 1);
        s.tableFamilyMix = p[5] - static_cast<float> (s.tableFamily);
        s.warpExponent = std::pow (2.0, 2.0 * p[7] - 1.0);
    }

    if (productId == 60)
    {
        for (int i = 0; i < 9; ++i)
        {
            const float x = p[5 + i];
            const auto gain = static_cast<float> (std::pow (10.0, (x - 8.0) * 0.15));
            s.drawbarGains[i] = x < 1.0f ? gain * x : gain;
        }
        s.percussionOffset = p[15] >= 2.5f ? 31 : 24;
    }

    if (productId == 61)
    {
        s.drumDecayScale = (p[4] + 0.5) * p[2];
        s.drumPitchFactor = std::pow (2.0, p[5] / 12.0);
        s.drumNoiseCoefficient = 1.0 - std::exp (-twoPi * (10000.0 * p[6] + 900.0) / sr);
    }
}

void InstrumentEngine::process (float* left, float* right, const float* values) noexcept
{
    *left = 0.0f;
    *right = 0.0f;
    if (! prepared || descriptor.parameterCount == 0)
        return;

    takeParameters (values);

    advanceLfo();

    StereoSum sum;
    switch (productId)
    {
        case 55: sum = renderPolySynth(); break;
        case 56: sum = renderMonoSynth(); break;
        case 57: sum = renderFmSynth(); break;
        case 58: sum = renderSpectralSynth(); break;
        case 59: sum = renderElectricPiano(); break;
        case 60: sum = renderTonewheelOrgan(); break;
        case 61: sum = renderDrumMachine(); break;
        case 62: sum = renderPitchDropBass(); break;
        default: break;
    }

    finishFrame (sum, left, right);
}

void InstrumentEngine::processBlock (float* left, float* right, int frames, const float* values) noexcept
{
    if (! prepared || descriptor.parameterCount == 0)
    {
        for (int n = 0; n < frames; ++n)
            process (left + n, right + n, values);
        return;
    }

    // The values hold still over the run: they are taken once, and the product's frame is
    // picked once.
    takeParameters (values);
    switch (productId)
    {
        case 55:
            // With many voices the frame by frame path runs their filters side by side, which
            // pays more than the kernel's run-long steps.
            if (std::popcount (soundingMask) > 4)
                renderRun<&InstrumentEngine::renderPolySynth> (left, right, frames);
            else
                inRuns<&InstrumentEngine::renderPolySynthRun, monoRunLength> (left, right, frames);
            break;
        case 56:
            inRuns<&InstrumentEngine::renderMonoSynthRun, monoRunLength> (left, right, frames);
            break;
        case 57:
            // The FM synthesiser's kernel pays with a voice or two; with more, the frame by
            // frame path already overlaps the voices' chains.
            if (std::popcount (soundingMask) > 2)
                renderRun<&InstrumentEngine::renderFmSynth> (left, right, frames);
            else
                inRuns<&InstrumentEngine::renderFmSynthRun, fmRunLength> (left, right, frames);
            break;
        case 58:
            // As for the polyphonic synthesiser: with many voices their filters run side by
            // side frame by frame.
            if (std::popcount (soundingMask) > 4)
                renderRun<&InstrumentEngine::renderSpectralSynth> (left, right, frames);
            else
                inRuns<&InstrumentEngine::renderSpectralSynthRun, monoRunLength> (left, right, frames);
            break;
        case 59:
            inRuns<&InstrumentEngine::renderElectricPianoRun, monoRunLength> (left, right, frames);
            break;
        case 60:
            inRuns<&InstrumentEngine::renderTonewheelOrganRun, monoRunLength> (left, right, frames);
            break;
        case 61: renderRun<&InstrumentEngine::renderDrumMachine> (left, right, frames); break;
        case 62:
            inRuns<&InstrumentEngine::renderPitchDropBassRun, monoRunLength> (left, right, frames);
            break;
        default: break;
    }
}

template <InstrumentEngine::StereoSum (InstrumentEngine::*render)() noexcept>
void InstrumentEngine::renderRun (float* left, float* right, int frames) noexcept
{
    for (int n = 0; n < frames; ++n)
    {
        advanceLfo();
        finishFrame ((this->*render)(), left + n, right + n);
    }
}

} // namespace vyksuite

// The spectral wavetable synthesiser (58): three table families, each scanned through three
// frames by the position control and a slow oscillator, read at the band limit that suits
// the note (interpolating between two), then through the voice filter. Runs of frames
// without note events go through a kernel that gives the same samples: the scan position of
// every frame first, then each voice over the whole run.
#include "VoiceFrame.h"
#include "SpectralTables.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace vyksuite
{
using namespace fastmath;

namespace
{
/** One table read at a phase, with linear interpolation. */
inline float readTable (const float* table, double phase) noexcept
{
    const double position = phase * spectralCycle;
    const auto index = static_cast<int> (position);
    const auto fraction = static_cast<float> (position - index);
    const float a = table[index];
    return a + (table[index + 1] - a) * fraction;
}

/** a + (b - a) mix, reading b only where it counts. */
template <typename ReadB>
inline float mixTowards (float a, float mix, ReadB&& readB) noexcept
{
    return mix != 0.0f ? a + (readB() - a) * mix : a;
}
} // namespace

float InstrumentEngine::spectralFrameValue (int family, int frame, const VoiceCache& mip, double phase) const noexcept
{
    const float* tables = spectralTables.data();
    const float low = readTable (tables + spectralTableIndex (family, frame, mip.mipLow, 0), phase);
    return mixTowards (low, mip.mipMix, [&] { return readTable (tables + spectralTableIndex (family, frame, mip.mipHigh, 0), phase); });
}

void InstrumentEngine::refreshMipLevels (int index, double f) noexcept
{
    auto& cache = caches[static_cast<std::size_t> (index)];
    if (f != cache.mipFrequency)
    {
        // One band-limit level per octave above the point where 128 harmonics fit.
        const double highest = 128.0 * f;
        double level = highest > 0.45 * sampleRate ? std::log2 (highest / (0.45 * sampleRate)) + 1.0 : 1.0;
        level = std::clamp (level, 0.0, 7.0);
        cache.mipFrequency = f;
        cache.mipLow = static_cast<int> (std::floor (level));
        cache.mipHigh = std::min (cache.mipLow + 1, 7);
        cache.mipMix = static_cast<float> (level - cache.mipLow);
    }
}

InstrumentEngine::StereoSum InstrumentEngine::renderSpectralSynth() noexcept
{
    const float* p = parameters.data();

    // The scan position is the same for every voice.
    double position = std::clamp (p[6] + fastSin (twoPi * lfoPhase) * p[11], 0.0, 1.0);
    position = std::pow (position, settings.warpExponent);
    const int frame = std::min (static_cast<int> (std::floor (2.0 * position)), 1);
    const auto frameMix = static_cast<float> (2.0 * position - frame);
    const int family = settings.tableFamily;
    const float familyMix = settings.tableFamilyMix;
    const double secondsPerSample = 1.0 / sampleRate;

    StereoSum sum;
    for (auto mask = soundingMask; mask != 0; mask &= mask - 1)
    {
        const int i = std::countr_zero (mask);
        auto& v = voices[static_cast<std::size_t> (i)];
        auto& cache = caches[static_cast<std::size_t> (i)];

        v.pitch = v.note;
        const double f = voiceFrequency (i);
        if (! advanceEnvelope (i))
            continue;

        refreshMipLevels (i, f);

        const double phase = v.phases[0];
        auto familyValue = [&] (int fam) {
            const float a = spectralFrameValue (fam, frame, cache, phase);
            return mixTowards (a, frameMix, [&] { return spectralFrameValue (fam, frame + 1, cache, phase); });
        };
        const float a = familyValue (family);
        const float value = mixTowards (a, familyMix, [&] { return familyValue (family + 1); });
        advancePhase (v.phases[0], f / sampleRate);

        float s = voiceFilterLowPass (v.filter, value, settings.fixedFilter);
        s = s * v.level * v.velocity;
        v.time += secondsPerSample;
        sum.left += centrePanGain() * s;
        sum.right += centrePanGain() * s;
    }
    return sum;
}
void InstrumentEngine::renderSpectralSynthRun (float* left, float* right, int frames) noexcept
{
    constexpr int size = monoRunLength;
    const float* p = parameters.data();

    // The scan position of every frame, the same for every voice.
    double position[size];
    for (int n = 0; n < frames; ++n)
    {
        advanceLfo();
        position[n] = lfoPhase;
    }
    for (int n = 0; n < frames; ++n)
        position[n] = std::clamp (p[6] + fastSin (twoPi * position[n]) * p[11], 0.0, 1.0);
    for (int n = 0; n < frames; ++n)
        position[n] = std::pow (position[n], settings.warpExponent);
    int frameIndex[size];
    float frameMix[size];
    for (int n = 0; n < frames; ++n)
    {
        frameIndex[n] = std::min (static_cast<int> (std::floor (2.0 * position[n])), 1);
        frameMix[n] = static_cast<float> (2.0 * position[n] - frameIndex[n]);
    }

    const int family = settings.tableFamily;
    const float familyMix = settings.tableFamilyMix;
    const double secondsPerSample = 1.0 / sampleRate;
    StereoSum sums[size];

    for (auto mask = soundingMask; mask != 0; mask &= mask - 1)
    {
        const int i = std::countr_zero (mask);
        auto& v = voices[static_cast<std::size_t> (i)];
        auto& cache = caches[static_cast<std::size_t> (i)];

        // What the frames need of the voice, taken before its envelope may end it (which
        // clears it); then the table values frame by frame, and the filter.
        const float velocity = v.velocity;
        float filter[2] = { v.filter[0], v.filter[1] };
        double phase = v.phases[0];
        double time = v.time;
        double frequency = -1.0, increment = 0.0;
        float level[size], value[size];
        int sounding = 0;
        for (; sounding < frames; ++sounding)
        {
            v.pitch = v.note;
            const double f = voiceFrequency (i);
            if (! advanceEnvelope (i))
                break;

            refreshMipLevels (i, f);
            if (f != frequency)
            {
                frequency = f;
                increment = f / sampleRate;
            }

            const int frame = frameIndex[sounding];
            const float mix = frameMix[sounding];
            auto familyValue = [&] (int fam) {
                const float a = spectralFrameValue (fam, frame, cache, phase);
                return mixTowards (a, mix, [&] { return spectralFrameValue (fam, frame + 1, cache, phase); });
            };
            const float a = familyValue (family);
            value[sounding] = mixTowards (a, familyMix, [&] { return familyValue (family + 1); });
            advancePhase (phase, increment);
            level[sounding] = v.level;
        }

        for (int n = 0; n < sounding; ++n)
        {
            float s = voiceFilterLowPass (filter, value[n], settings.fixedFilter);
            s = s * level[n] * velocity;
            time += secondsPerSample;
            sums[n].left += centrePanGain() * s;
            sums[n].right += centrePanGain() * s;
        }
        if (sounding == frames)
        {
            v.phases[0] = phase;
            v.filter[0] = filter[0];
            v.filter[1] = filter[1];
            v.time = time;
        }
    }

    for (int n = 0; n < frames; ++n)
        finishFrame (sums[n], left + n, right + n);
}
} // namespace vyksuite

// The two subtractive synthesisers: the polyphonic one with two detuned oscillators,
// vibrato and a key-tracked filter (55), and the monophonic lead and bass with a sub
// oscillator, drive and glide (56).
#include "VoiceFrame.h"
#include "../WideVectors.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace vyksuite
{
using namespace fastmath;

namespace
{
/** The sounding voices of one frame side by side, so that the compiler computes two
    voices at once. */
struct SubtractiveBatch
{
    static constexpr int size = InstrumentEngine::numVoices;

    int count = 0;
    int voice[size];
    double phase[2][size];
    double increment[2][size];
    double inverseIncrement[2][size];
    double g[size], k[size], scale[size];  ///< voice filter coefficients
    float state[2][size];                  ///< voice filter states
    float level[size], velocity[size];
    float output[size];

    // Voices whose filter follows a moving envelope this frame: their cutoff exponents.
    int staleCount = 0;
    int stale[size];
    double exponent[size];
};

/** Filter coefficients for the cutoffs p8 2^exponent of the stale voices, side by side. */
VYK_ALWAYS_INLINE void refreshFiltersBody (SubtractiveBatch& b, double cutoff, double damping, double sampleRate) noexcept
{
    double g[SubtractiveBatch::size], scale[SubtractiveBatch::size];
    const double highest = 0.42 * sampleRate;
    for (int s = 0; s < b.staleCount; ++s)
    {
        const double c = std::clamp (cutoff * fastExp2InRange (b.exponent[s]), 10.0, highest);
        g[s] = fastTan (pi * c / sampleRate);
        scale[s] = 1.0 / (1.0 + g[s] * (g[s] + damping));
    }
    for (int s = 0; s < b.staleCount; ++s)
    {
        const int j = b.stale[s];
        b.g[j] = g[s];
        b.k[j] = damping;
        b.scale[j] = scale[s];
    }
}

VYK_WIDE_VECTORS void refreshFiltersWide (SubtractiveBatch& b, double cutoff, double damping, double sampleRate) noexcept
{
    refreshFiltersBody (b, cutoff, damping, sampleRate);
}

void refreshFilters (SubtractiveBatch& b, double cutoff, double damping, double sampleRate) noexcept
{
    if (wideVectors())
        refreshFiltersWide (b, cutoff, damping, sampleRate);
    else
        refreshFiltersBody (b, cutoff, damping, sampleRate);
}

/** Both oscillators and the voice filter of every voice, as many voices at once as the
    processor's vectors hold. */
VYK_ALWAYS_INLINE void renderSubtractiveVoicesBody (SubtractiveBatch& batch, double width, float shape) noexcept
{
    for (int j = 0; j < batch.count; ++j)
    {
        const float o1 = sawPulseMix (batch.phase[0][j], batch.inverseIncrement[0][j], width, shape);
        const float o2 = sawPulseMix (batch.phase[1][j], batch.inverseIncrement[1][j], width, shape);
        batch.phase[0][j] = wrappedPhase (batch.phase[0][j] + batch.increment[0][j]);
        batch.phase[1][j] = wrappedPhase (batch.phase[1][j] + batch.increment[1][j]);

        // The voice filter, as voiceFilterLowPass computes it.
        const double x = (o1 + o2) * 0.5f;
        const double s1 = batch.state[0][j], s2 = batch.state[1][j];
        const double band = (s1 + batch.g[j] * (x - s2)) * batch.scale[j];
        const double low = s2 + batch.g[j] * band;
        batch.state[0][j] = flushTiny (static_cast<float> (2.0 * band - s1));
        batch.state[1][j] = flushTiny (static_cast<float> (2.0 * low - s2));
        batch.output[j] = static_cast<float> (low) * batch.level[j] * batch.velocity[j];
    }
}

VYK_WIDE_VECTORS void renderSubtractiveVoicesWide (SubtractiveBatch& batch, double width, float shape) noexcept
{
    renderSubtractiveVoicesBody (batch, width, shape);
}

void renderSubtractiveVoices (SubtractiveBatch& batch, double width, float shape) noexcept
{
    if (wideVectors())
        renderSubtractiveVoicesWide (batch, width, shape);
    else
        renderSubtractiveVoicesBody (batch, width, shape);
}
/** The mono synthesiser's frames of a run, side by side: what does not depend on the voice
    filter's state. */
struct MonoRun
{
    static constexpr int size = InstrumentEngine::monoRunLength;

    int count = 0;
    double phase[2][size], inverse[2][size];  ///< main and sub oscillator
    double exponent[size];                    ///< filter cutoff exponents of the frames that need one
    double g[size], scale[size];
    float driven[size];
};

/** Oscillators, mix and drive of every frame. */
VYK_ALWAYS_INLINE void monoOscillatorsBody (MonoRun& r, double width, float shape, float subLevel, float drive) noexcept
{
    for (int n = 0; n < r.count; ++n)
    {
        const float main = sawPulseMix (r.phase[0][n], r.inverse[0][n], width, shape);
        const auto sub = static_cast<float> (blepPulse (r.phase[1][n], r.inverse[1][n], 0.5));
        const float mix = (main + sub * subLevel) / (1.0f + subLevel);
        r.driven[n] = static_cast<float> (fastTanh (mix * (1.0f + drive)));
    }
}

/** Voice filter coefficients for the first count cutoff exponents. */
VYK_ALWAYS_INLINE void monoFiltersBody (MonoRun& r, int count, double cutoff, double damping, double sampleRate) noexcept
{
    const double highest = 0.42 * sampleRate;
    for (int k = 0; k < count; ++k)
    {
        // The exponent is the level (0..1) times the filter envelope (0..6 octaves): inside
        // fastExp2's range, so its limits can go, which lets the loop become vector code.
        const double c = std::clamp (cutoff * fastExp2InRange (r.exponent[k]), 10.0, highest);
        r.g[k] = fastTan (pi * c / sampleRate);
        r.scale[k] = 1.0 / (1.0 + r.g[k] * (r.g[k] + damping));
    }
}

VYK_WIDE_VECTORS void monoOscillatorsWide (MonoRun& r, double width, float shape, float subLevel, float drive) noexcept
{
    monoOscillatorsBody (r, width, shape, subLevel, drive);
}

VYK_WIDE_VECTORS void monoFiltersWide (MonoRun& r, int count, double cutoff, double damping, double sampleRate) noexcept
{
    monoFiltersBody (r, count, cutoff, damping, sampleRate);
}
/** One voice of the polyphonic synthesiser over a run: what its frames need, side by side. */
struct PolyRun
{
    static constexpr int size = InstrumentEngine::monoRunLength;

    int count = 0;
    double increment[2][size], inverse[2][size];
    double phase[2][size];
    double input[size];                 ///< the two oscillators' mix, into the filter
    double exponent[size];              ///< cutoff exponents of the frames that need new coefficients
    double g[size], scale[size];
};

/** The frames' oscillator factors f vibrato / detune / sr and f vibrato detune / sr. */
VYK_ALWAYS_INLINE void polyFactorsBody (const double* lfo, double* low, double* high, int count, float depth, double detune, double sampleRate) noexcept
{
    for (int n = 0; n < count; ++n)
    {
        const double vibrato = fastExp2InRange (fastSin (twoPi * lfo[n]) * depth / 12.0);
        low[n] = vibrato / detune / sampleRate;
        high[n] = vibrato * detune / sampleRate;
    }
}

/** A voice's increments and their reciprocals (both from one division) for every frame. */
VYK_ALWAYS_INLINE void polyIncrementsBody (PolyRun& r, const double* low, const double* high, double f) noexcept
{
    for (int n = 0; n < r.count; ++n)
    {
        const double a = clampedIncrement (f * low[n]), b = clampedIncrement (f * high[n]);
        const double reciprocalOfProduct = 1.0 / (a * b);
        r.increment[0][n] = a;
        r.increment[1][n] = b;
        r.inverse[0][n] = b * reciprocalOfProduct;
        r.inverse[1][n] = a * reciprocalOfProduct;
    }
}

/** A voice's oscillators for every frame, and the filter coefficients of the first
    refreshes frames that need new ones. */
VYK_ALWAYS_INLINE void polyOscillatorsBody (PolyRun& r, int refreshes, double width, float shape, double cutoff, double damping, double sampleRate) noexcept
{
    for (int n = 0; n < r.count; ++n)
    {
        const float o1 = sawPulseMix (r.phase[0][n], r.inverse[0][n], width, shape);
        const float o2 = sawPulseMix (r.phase[1][n], r.inverse[1][n], width, shape);
        r.input[n] = (o1 + o2) * 0.5f;
    }
    const double highest = 0.42 * sampleRate;
    for (int k = 0; k < refreshes; ++k)
    {
        const double c = std::clamp (cutoff * fastExp2InRange (r.exponent[k]), 10.0, highest);
        r.g[k] = fastTan (pi * c / sampleRate);
        r.scale[k] = 1.0 / (1.0 + r.g[k] * (r.g[k] + damping));
    }
}

VYK_WIDE_VECTORS void polyFactorsWide (const double* lfo, double* low, double* high, int count, float depth, double detune, double sampleRate) noexcept
{
    polyFactorsBody (lfo, low, high, count, depth, detune, sampleRate);
}

VYK_WIDE_VECTORS void polyIncrementsWide (PolyRun& r, const double* low, const double* high, double f) noexcept
{
    polyIncrementsBody (r, low, high, f);
}

VYK_WIDE_VECTORS void polyOscillatorsWide (PolyRun& r, int refreshes, double width, float shape, double cutoff, double damping, double sampleRate) noexcept
{
    polyOscillatorsBody (r, refreshes, width, shape, cutoff, damping, sampleRate);
}
} // namespace

InstrumentEngine::StereoSum InstrumentEngine::renderPolySynth() noexcept
{
    const float* p = parameters.data();
    const double vibrato = fastExp2 (fastSin (twoPi * lfoPhase) * p[13] / 12.0);
    const double detune = settings.detuneFactor;
    // The two oscillators' increments f vibrato / detune / sr and f vibrato detune / sr, with
    // the frame's factors multiplied out once: divisions are the slowest step of a voice,
    // and a few units in the last place of an increment stay far below 1e-6 at the output.
    const double lowFactor = vibrato / detune / sampleRate;
    const double highFactor = vibrato * detune / sampleRate;
    SubtractiveBatch batch;

    for (auto mask = soundingMask; mask != 0; mask &= mask - 1)
    {
        const int i = std::countr_zero (mask);
        auto& v = voices[static_cast<std::size_t> (i)];
        auto& cache = caches[static_cast<std::size_t> (i)];

        v.pitch = v.note;
        const double f = voiceFrequency (i);
        if (! advanceEnvelope (i))
            continue;

        const int j = batch.count++;
        batch.voice[j] = i;
        const double increments[2] = { clampedIncrement (f * lowFactor), clampedIncrement (f * highFactor) };
        // Both reciprocals from one division.
        const double reciprocalOfProduct = 1.0 / (increments[0] * increments[1]);
        const double inverses[2] = { increments[1] * reciprocalOfProduct, increments[0] * reciprocalOfProduct };
        for (int o = 0; o < 2; ++o)
        {
            batch.phase[o][j] = v.phases[o];
            batch.increment[o][j] = increments[o];
            batch.inverseIncrement[o][j] = inverses[o];
            batch.state[o][j] = v.filter[o];
        }
        batch.level[j] = v.level;
        batch.velocity[j] = v.velocity;

        // The cutoff tracks the key and follows the envelope: new coefficients only while
        // the level moves.
        if (v.level != cache.filterLevel || cache.filterVersion != settingsVersion)
        {
            batch.stale[batch.staleCount] = j;
            batch.exponent[batch.staleCount++] = (v.note - 60) * static_cast<double> (p[11]) / 12.0 + static_cast<double> (v.level) * p[10];
        }
        else
        {
            batch.g[j] = cache.filter.g;
            batch.k[j] = cache.filter.k;
            batch.scale[j] = cache.filter.scale;
        }
    }

    refreshFilters (batch, p[8], settings.damping, sampleRate);

    renderSubtractiveVoices (batch, p[7], p[5]);

    const double secondsPerSample = 1.0 / sampleRate;
    StereoSum sum;
    for (int j = 0; j < batch.count; ++j)
    {
        const int i = batch.voice[j];
        auto& v = voices[static_cast<std::size_t> (i)];
        auto& cache = caches[static_cast<std::size_t> (i)];
        for (int o = 0; o < 2; ++o)
        {
            v.phases[o] = batch.phase[o][j];
            v.filter[o] = batch.state[o][j];
        }
        cache.filterLevel = v.level;
        cache.filterVersion = settingsVersion;
        cache.filter = { batch.g[j], batch.k[j], batch.scale[j] };
        v.time += secondsPerSample;

        if (cache.panVersion != settingsVersion)
        {
            // Notes spread across the stereo field in a pattern that repeats every 7 keys.
            const float pan = (static_cast<float> (v.note % 7) / 3.0f - 1.0f) * p[14] * 0.7f;
            cache.panLeft = std::sqrt ((1.0f - pan) / 2.0f);
            cache.panRight = std::sqrt ((1.0f + pan) / 2.0f);
            cache.panVersion = settingsVersion;
        }
        sum.left += cache.panLeft * batch.output[j];
        sum.right += cache.panRight * batch.output[j];
    }
    return sum;
}

void InstrumentEngine::refreshMonoIncrements (double f) noexcept
{
    // The increments and their reciprocals change only with the frequency (glide, bend).
    auto& cache = caches[0];
    if (f != cache.incrementFrequency)
    {
        cache.incrementFrequency = f;
        const double d = oscillatorIncrement (f, sampleRate);
        const double dSub = oscillatorIncrement (f / 2.0, sampleRate);
        cache.increments[0] = d;
        cache.increments[1] = 1.0 / d;
        cache.increments[2] = dSub;
        cache.increments[3] = 1.0 / dSub;
    }
}

InstrumentEngine::StereoSum InstrumentEngine::renderMonoSynth() noexcept
{
    auto& v = voices[0];
    if (v.note < 0)
        return {};

    const float* p = parameters.data();
    glideTowardsNote (v);
    const double f = voiceFrequency (0);
    if (! advanceEnvelope (0))
        return {};

    refreshMonoIncrements (f);
    const double* d = caches[0].increments;
    const float main = sawPulseMix (v.phases[0], d[1], p[6], p[5]);
    advancePhase (v.phases[0], d[0]);
    const auto sub = static_cast<float> (blepPulse (v.phases[1], d[3], 0.5));
    advancePhase (v.phases[1], d[2]);

    const float mix = (main + sub * p[7]) / (1.0f + p[7]);
    const auto driven = static_cast<float> (fastTanh (mix * (1.0f + p[12])));
    float s = voiceFilterLowPass (v.filter, driven, envelopeFilter (0, 0.0));
    s = s * v.level * v.velocity;
    v.time += 1.0 / sampleRate;

    return { centrePanGain() * s, centrePanGain() * s };
}
void InstrumentEngine::renderMonoSynthRun (float* left, float* right, int frames) noexcept
{
    // Frame by frame, what the voice does: glide, envelope, increments and phases, and the
    // cutoff exponents of the frames whose level moved. Then, side by side, the oscillators,
    // the drive and the filter coefficients; last the filter itself, which carries its state
    // from frame to frame. An envelope that ends clears the voice: its filter state and time
    // are taken first.
    auto& v = voices[0];
    auto& cache = caches[0];
    const float* p = parameters.data();
    MonoRun r;
    const float velocity = v.velocity;
    float filter[2] = { v.filter[0], v.filter[1] };
    double time = v.time;
    float level[monoRunLength];
    int refresh[monoRunLength];  // the frames whose coefficients are new, in order
    int refreshCount = 0;

    for (int n = 0; n < frames; ++n)
        advanceLfo();

    int sounding = 0;
    if (v.note >= 0)
    {
        for (; sounding < frames; ++sounding)
        {
            glideTowardsNote (v);
            const double f = voiceFrequency (0);
            if (! advanceEnvelope (0))
                break;
            refreshMonoIncrements (f);
            const double* d = cache.increments;
            r.phase[0][sounding] = v.phases[0];
            r.inverse[0][sounding] = d[1];
            advancePhase (v.phases[0], d[0]);
            r.phase[1][sounding] = v.phases[1];
            r.inverse[1][sounding] = d[3];
            advancePhase (v.phases[1], d[2]);

            level[sounding] = v.level;
            if (v.level != cache.filterLevel || cache.filterVersion != settingsVersion)
            {
                cache.filterLevel = v.level;
                cache.filterVersion = settingsVersion;
                r.exponent[refreshCount] = 0.0 + static_cast<double> (v.level) * parameters[10];
                refresh[refreshCount++] = sounding;
            }
        }
    }
    r.count = sounding;

    if (wideVectors())
    {
        monoOscillatorsWide (r, p[6], p[5], p[7], p[12]);
        monoFiltersWide (r, refreshCount, p[8], settings.damping, sampleRate);
    }
    else
    {
        monoOscillatorsBody (r, p[6], p[5], p[7], p[12]);
        monoFiltersBody (r, refreshCount, p[8], settings.damping, sampleRate);
    }

    VoiceFilterCoefficients coefficients = cache.filter;  // until the first new set
    const double secondsPerSample = 1.0 / sampleRate;
    for (int n = 0, taken = 0; n < frames; ++n)
    {
        if (n >= sounding)
        {
            finishFrame ({}, left + n, right + n);
            continue;
        }
        if (taken < refreshCount && refresh[taken] == n)
        {
            coefficients = { r.g[taken], settings.damping, r.scale[taken] };
            ++taken;
        }
        float s = voiceFilterLowPass (filter, r.driven[n], coefficients);
        s = s * level[n] * velocity;
        time += secondsPerSample;
        finishFrame ({ centrePanGain() * s, centrePanGain() * s }, left + n, right + n);
    }
    cache.filter = coefficients;
    if (sounding == frames)
    {
        v.filter[0] = filter[0];
        v.filter[1] = filter[1];
        v.time = time;
    }
}

void InstrumentEngine::renderPolySynthRun (float* left, float* right, int frames) noexcept
{
    constexpr int size = monoRunLength;
    const float* p = parameters.data();
    const double secondsPerSample = 1.0 / sampleRate;
    const bool wide = wideVectors();

    // The vibrato of every frame, the same for every voice.
    double lfo[size], low[size], high[size];
    for (int n = 0; n < frames; ++n)
    {
        advanceLfo();
        lfo[n] = lfoPhase;
    }
    if (wide)
        polyFactorsWide (lfo, low, high, frames, p[13], settings.detuneFactor, sampleRate);
    else
        polyFactorsBody (lfo, low, high, frames, p[13], settings.detuneFactor, sampleRate);

    StereoSum sums[size];
    PolyRun r;
    for (auto mask = soundingMask; mask != 0; mask &= mask - 1)
    {
        const int i = std::countr_zero (mask);
        auto& v = voices[static_cast<std::size_t> (i)];
        auto& cache = caches[static_cast<std::size_t> (i)];

        // Frame by frame: the envelope, and the cutoff exponents of the frames whose level
        // moved; what the frames need of the voice is taken before an ending envelope clears
        // it.
        const float velocity = v.velocity;
        const int note = v.note;
        double phase[2] = { v.phases[0], v.phases[1] };
        float filter[2] = { v.filter[0], v.filter[1] };
        double time = v.time;
        float level[size];
        int refresh[size];
        int refreshes = 0;
        double f = 0.0;
        int sounding = 0;
        for (; sounding < frames; ++sounding)
        {
            v.pitch = v.note;
            f = voiceFrequency (i);
            if (! advanceEnvelope (i))
                break;
            level[sounding] = v.level;
            if (v.level != cache.filterLevel || cache.filterVersion != settingsVersion)
            {
                cache.filterLevel = v.level;
                cache.filterVersion = settingsVersion;
                r.exponent[refreshes] = (v.note - 60) * static_cast<double> (p[11]) / 12.0 + static_cast<double> (v.level) * p[10];
                refresh[refreshes++] = sounding;
            }
        }
        if (sounding == 0)
            continue;

        // Increments side by side, phases one after the other, oscillators and filter
        // coefficients side by side, then the filter.
        r.count = sounding;
        if (wide)
            polyIncrementsWide (r, low, high, f);
        else
            polyIncrementsBody (r, low, high, f);
        for (int n = 0; n < sounding; ++n)
        {
            for (int o = 0; o < 2; ++o)
            {
                r.phase[o][n] = phase[o];
                phase[o] = wrappedPhase (phase[o] + r.increment[o][n]);
            }
        }
        if (wide)
            polyOscillatorsWide (r, refreshes, p[7], p[5], p[8], settings.damping, sampleRate);
        else
            polyOscillatorsBody (r, refreshes, p[7], p[5], p[8], settings.damping, sampleRate);

        if (cache.panVersion != settingsVersion)
        {
            // Notes spread across the stereo field in a pattern that repeats every 7 keys.
            const float pan = (static_cast<float> (note % 7) / 3.0f - 1.0f) * p[14] * 0.7f;
            cache.panLeft = std::sqrt ((1.0f - pan) / 2.0f);
            cache.panRight = std::sqrt ((1.0f + pan) / 2.0f);
            cache.panVersion = settingsVersion;
        }

        VoiceFilterCoefficients coefficients = cache.filter;  // until the first new set
        for (int n = 0, taken = 0; n < sounding; ++n)
        {
            if (taken < refreshes && refresh[taken] == n)
            {
                coefficients = { r.g[taken], settings.damping, r.scale[taken] };
                ++taken;
            }
            const float output = voiceFilterLowPass (filter, static_cast<float> (r.input[n]), coefficients) * level[n] * velocity;
            time += secondsPerSample;
            sums[n].left += cache.panLeft * output;
            sums[n].right += cache.panRight * output;
        }
        cache.filter = coefficients;
        if (sounding == frames)
        {
            for (int o = 0; o < 2; ++o)
            {
                v.phases[o] = phase[o];
                v.filter[o] = filter[o];
            }
            v.time = time;
        }
    }

    for (int n = 0; n < frames; ++n)
        finishFrame (sums[n], left + n, right + n);
}
} // namespace vyksuite

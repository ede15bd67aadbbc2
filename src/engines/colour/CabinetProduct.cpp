// The cabinet (53): convolution with the impulse response, low and high cut, and two early
// reflections per channel; its procedural impulse and the exchange of a loaded one.
#include "ColourEngine.h"

#include "../WideVectors.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vyksuite
{
using colour::onePoleStep;
using colour::readDelayLine;

void ColourEngine::makeProceduralCabinet()
{
    // A 420 Hz body and a 2.4 kHz presence resonance, decaying within a few milliseconds,
    // normalised so that the sum of the tap magnitudes is 1/0.45.
    constexpr std::size_t taps = 256;
    constexpr float twoPi = 6.2831855f;
    double magnitude = 0.0;
    for (std::size_t i = 0; i < taps; ++i)
    {
        const auto t = static_cast<float> (static_cast<double> (i) / sampleRate);
        impulseStore[i] = (0.35f * std::sin (twoPi * 420.0f * t) + std::sin (twoPi * 2400.0f * t)) * std::exp (-1800.0f * t);
        magnitude += static_cast<double> (std::abs (impulseStore[i]));
    }
    if (magnitude > 0.0)
    {
        const auto divisor = static_cast<float> (0.45 * magnitude);
        for (std::size_t i = 0; i < taps; ++i)
            impulseStore[i] = impulseStore[i] / divisor;
    }
    impulseLength = taps;
    loadConvolver();
}

void ColourEngine::setCabinetImpulse (const std::vector<float>& impulse)
{
    impulseStore.fill (0.0f);
    impulseLength = std::min (impulse.size(), maxImpulseLength);
    for (std::size_t i = 0; i < impulseLength; ++i)
    {
        // A single tap that is not finite would silence the product for as long as the
        // impulse stays: it counts as silence instead.
        impulseStore[i] = std::isfinite (impulse[i]) ? impulse[i] : 0.0f;
    }
    if (impulseLength == 0)
    {
        impulseStore[0] = 1.0f;
        impulseLength = 1;
    }
    loadConvolver();
}

void ColourEngine::loadConvolver()
{
    if (convolver != nullptr)
        convolver->setImpulse (impulseStore.data(), static_cast<int> (impulseLength));
}

ColourEngine::Frame ColourEngine::processCabinet (float xL, float xR) noexcept
{
    double conv[2] = {};
    if (convolver != nullptr)
        convolver->process (xL, xR, conv[0], conv[1]);

    Frame f { {}, { xL, xR } };
    for (std::size_t c = 0; c < 2; ++c)
    {
        const auto x = static_cast<float> (conv[c]);
        const float hp = x - onePoleStep (filters[c].s0, x, settings.lowPass0);
        const float y = onePoleStep (filters[c].s2, hp, settings.lowPass2);

        // Early reflections at 23 ms (left) or 31 ms (right), and at 47 ms.
        float* line = reflectionLines[c].data();
        line[reflectionWrite] = y;
        const float first = readDelayLine (line, reflectionLength, reflectionWrite, static_cast<double> (reflectionDelays[c]));
        const float second = readDelayLine (line, reflectionLength, reflectionWrite, static_cast<double> (reflectionDelays[2]));
        f.wet[c] = (second * 0.2f + first * 0.4f) * settings.room + y;
    }
    reflectionWrite = reflectionWrite + 1 == reflectionLength ? 0 : reflectionWrite + 1;
    return f;
}

void ColourEngine::processCabinetBlock (float* left, float* right, int frames) noexcept
{
    // processFrame for this product, a stretch at a time, in passes: the inputs cleaned; the
    // convolution of the whole stretch; the cuts, the one chain from frame to frame, with the
    // states in registers; the reflections; the output stage. The same arithmetic on every
    // sample, but for the convolution of whole blocks, which takes its first taps through the
    // transform (the same values up to a double's rounding). The reflections lie at least
    // 23 ms back, more than a stretch even at 8 kHz, so they only read what earlier stretches
    // wrote.
    //
    // The convolution takes longer stretches than the rest: a stretch that ends inside one of
    // its blocks sums that block's first frames directly, so the fewer such ends, the better.
    constexpr int convolved = 256;
    constexpr int most = 128;
    static_assert (0.023 * 8000.0 > most && convolved % most == 0);
    float cleanL[convolved], cleanR[convolved];
    double convolution[2][convolved];
    float cut[2][most];
    float wet[2][most];
    for (int start = 0; start < frames; start += most)
    {
        const int count = std::min (most, frames - start);
        float* l = left + start;
        float* r = right + start;
        const int within = start % convolved;
        if (within == 0)
        {
            const int length = std::min (convolved, frames - start);
            // The cabinet never reads the engine's clock: it is left where it is.
            for (int t = 0; t < length; ++t)
            {
                cleanL[t] = l[t] = std::isfinite (l[t]) ? l[t] : 0.0f;
                cleanR[t] = r[t] = std::isfinite (r[t]) ? r[t] : 0.0f;
            }
            if (convolver != nullptr)
                convolver->processRun (cleanL, cleanR, convolution[0], convolution[1], length);
            else
                std::fill (&convolution[0][0], &convolution[0][0] + 2 * convolved, 0.0);
        }
        const float* const inL = cleanL + within;
        const float* const inR = cleanR + within;
        const double* const conv[2] = { convolution[0] + within, convolution[1] + within };

        const std::size_t firstWrite = reflectionWrite;
        {
            // Both channels side by side in the lanes of one vector (the other two idle), each
            // lane the arithmetic of onePoleStep. The flush of a tiny state and the return of
            // one that overflowed to 0 (processFrame's repair) are taken by branches, off the
            // chain from one frame to the next; the lines keep 0 in place of a sample that is
            // not finite.
            using Float4 = float __attribute__ ((vector_size (16)));
            using Int4 = std::int32_t __attribute__ ((vector_size (16)));
#if defined(__SSE2__)
            const auto anyLane = [] (Int4 mask) { return (_mm_movemask_ps (std::bit_cast<__m128> (mask)) & 3) != 0; };
#else
            const auto anyLane = [] (Int4 mask) { return (mask[0] | mask[1]) != 0; };
#endif
            const auto magnitude = [] (Float4 v) { return std::bit_cast<Float4> (std::bit_cast<Int4> (v) & 0x7fffffff); };
            const Float4 tiny { 1.0e-20f, 1.0e-20f, 1.0e-20f, 1.0e-20f };
            const Float4 zero {};
            const float a0 = settings.lowPass0, a2 = settings.lowPass2;
            Float4 low { filters[0].s0, filters[1].s0, 0.0f, 0.0f };
            Float4 high { filters[0].s2, filters[1].s2, 0.0f, 0.0f };
            float* lineL = reflectionLines[0].data();
            float* lineR = reflectionLines[1].data();
            std::size_t w = firstWrite;
            for (int t = 0; t < count; ++t)
            {
                const Float4 x { static_cast<float> (conv[0][t]), static_cast<float> (conv[1][t]), 0.0f, 0.0f };
                low = low + a0 * (x - low);
                if (anyLane (magnitude (low) < tiny))
                    low = magnitude (low) < tiny ? zero : low;
                const Float4 hp = x - low;
                high = high + a2 * (hp - high);
                if (anyLane (magnitude (high) < tiny))
                    high = magnitude (high) < tiny ? zero : high;
                cut[0][t] = high[0];
                cut[1][t] = high[1];
                const Int4 lowBad = (low - low) != zero;
                const Int4 highBad = (high - high) != zero;
                if (anyLane (lowBad | highBad)) [[unlikely]]
                {
                    lineL[w] = std::isfinite (high[0]) ? high[0] : 0.0f;
                    lineR[w] = std::isfinite (high[1]) ? high[1] : 0.0f;
                    low = lowBad ? zero : low;
                    high = highBad ? zero : high;
                }
                else
                {
                    lineL[w] = high[0];
                    lineR[w] = high[1];
                }
                w = w + 1 == reflectionLength ? 0 : w + 1;
            }
            filters[0].s0 = low[0];
            filters[1].s0 = low[1];
            filters[0].s2 = high[0];
            filters[1].s2 = high[1];
        }
        reflectionWrite = (firstWrite + static_cast<std::size_t> (count)) % reflectionLength;

        for (std::size_t c = 0; c < 2; ++c)
        {
            // Each tap's fraction is the same for every frame: the write position only moves
            // by whole samples. Between the line's ends a tap reads consecutive samples.
            const float* line = reflectionLines[c].data();
            const std::size_t length = reflectionLength;
            const auto tap = [&] (double delay, float* out)
            {
                auto [i, fraction] = colour::delayLinePosition (length, firstWrite, delay);
                for (int t = 0; t < count;)
                {
                    const int run = static_cast<int> (std::min<std::size_t> (static_cast<std::size_t> (count - t), length - 1 - i));
                    for (int k = 0; k < run; ++k)
                        out[t + k] = line[i + k] + fraction * (line[i + k + 1] - line[i + k]);
                    t += run;
                    i += static_cast<std::size_t> (run);
                    if (t < count)
                    {
                        out[t] = line[i] + fraction * (line[0] - line[i]);  // the last sample, then the first
                        ++t;
                        i = 0;
                    }
                }
            };
            float first[most], second[most];
            tap (static_cast<double> (reflectionDelays[c]), first);
            tap (static_cast<double> (reflectionDelays[2]), second);
            for (int t = 0; t < count; ++t)
                wet[c][t] = (second[t] * 0.2f + first[t] * 0.4f) * settings.room + cut[c][t];
        }

        const float g = settings.outputGain;
        const float m = settings.mix;
        for (int t = 0; t < count; ++t)
        {
            l[t] = (wet[0][t] * g - inL[t]) * m + inL[t];
            r[t] = (wet[1][t] * g - inR[t]) * m + inR[t];
        }
    }
}
} // namespace vyksuite

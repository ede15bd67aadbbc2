// The stereo effects: mid/side width with bass mono (46), the opposed micro-pitch doubler
// (47) and the single-sideband frequency shifter (48).
#include "TimeBlocks.h"
#include "TimeEngine.h"
#include "../PreciseMath.h"
#include "../WideVectors.h"

#include <algorithm>
#include <cmath>

namespace vyksuite
{
using namespace timeblocks;

void TimeEngine::processStereoWidth (Frame& f) noexcept
{
    // In double, and rounded to float once per wet sample: at width 1 without bass mono the
    // mid/side round trip then gives back the input bit for bit, where float arithmetic
    // would lose the last bit of a third of all frames and the smaller channel of a pair
    // such as (1, 1e-8).
    const double l = f.dryL, r = f.dryR;
    const double side = (l - r) / 2.0;
    float& lp = lowPass[0];
    lp = flush (static_cast<float> (lp + (side - lp) * c.oneMinusPole));

    const double width = p[0], bassMono = p[1], balance = p[3], gain = c.step[0];
    const double mid = (l + r) / 2.0;
    const double narrowed = (side - bassMono * lp) * width;
    double wetL = (mid + narrowed) * gain;
    double wetR = (mid - narrowed) * gain;
    if (balance > 0.0)
        wetL *= 1.0 - balance;
    else if (balance < 0.0)
        wetR *= 1.0 + balance;
    f.wetL = static_cast<float> (wetL);
    f.wetR = static_cast<float> (wetR);
}

VYK_ALWAYS_INLINE void TimeEngine::stereoWidthRunBody (float* left, float* right, int run) noexcept
{
    // The bass low-pass of the side one frame after the other, a memory that overflowed
    // starting again from 0 after its frame; then the rest side by side.
    constexpr int most = maxRunLength;
    float bass[most];
    float& lp = lowPass[0];
    for (int k = 0; k < run; ++k)
    {
        const double side = (static_cast<double> (left[k]) - static_cast<double> (right[k])) / 2.0;
        lp = flush (static_cast<float> (lp + (side - lp) * c.oneMinusPole));
        bass[k] = lp;
        lp = std::isfinite (lp) ? lp : 0.0f;
    }

    const double width = p[0], bassMono = p[1], balance = p[3], gain = c.step[0];
    const float mix = mixAmount();
    for (int k = 0; k < run; ++k)
    {
        const double l = left[k], r = right[k];
        const double side = (l - r) / 2.0;
        const double mid = (l + r) / 2.0;
        const double narrowed = (side - bassMono * bass[k]) * width;
        double wetL = (mid + narrowed) * gain;
        double wetR = (mid - narrowed) * gain;
        if (balance > 0.0)
            wetL *= 1.0 - balance;
        else if (balance < 0.0)
            wetR *= 1.0 + balance;
        const auto outL = static_cast<float> (wetL), outR = static_cast<float> (wetR);
        left[k] = left[k] + (outL - left[k]) * mix;
        right[k] = right[k] + (outR - right[k]) * mix;
    }
}

VYK_WIDE_VECTORS void TimeEngine::stereoWidthRunWide (float* left, float* right, int run) noexcept
{
    stereoWidthRunBody (left, right, run);
}

void TimeEngine::stereoWidthRunBaseline (float* left, float* right, int run) noexcept
{
    stereoWidthRunBody (left, right, run);
}

void TimeEngine::processDoubler (Frame& f) noexcept
{
    // Each side is a two-tap pitch shifter on its own auxiliary line, the left one detuned
    // down and the right one up.
    const double window = c.step[2], base = c.step[3];
    const float in[2] = { f.dryL, f.dryR };
    float voice[2];
    for (int k = 0; k < 2; ++k)
    {
        const auto kk = static_cast<std::size_t> (k);
        double& q = secondPhase[kk];
        q += c.step[kk];
        q -= std::floor (q);
        double q2 = q + 0.5;
        q2 -= std::floor (q2);
        const float u1 = auxLines[kk].read (std::max (1.0, q * window + base));
        const float u2 = auxLines[kk].read (std::max (1.0, q2 * window + base));
        auxLines[kk].write (in[k]);
        // A cosine as close as the library's: the crossfade must reach exactly 0 and 1, so
        // that without detune the doubler is an exact delay.
        const double h = 0.5 - 0.5 * precisemath::cos (twoPi * q);
        voice[k] = static_cast<float> (u2 * (1.0 - h) + u1 * h);
    }

    const float spread = p[2], balance = p[4];
    const float mid = (voice[0] + voice[1]) / 2.0f;
    const float side = spread * (voice[0] - voice[1]) / 2.0f;
    f.wetL = mid + side;
    f.wetR = mid - side;
    if (balance > 0.0f)
        f.wetL *= 1.0f - balance;
    else if (balance < 0.0f)
        f.wetR *= 1.0f + balance;
}

int TimeEngine::doublerRunLength() const noexcept
{
    // The two taps read no nearer than the base delay (the grain's place is never negative).
    return std::clamp (static_cast<int> (std::max (0.0, std::floor (std::max (1.0, c.step[3])) - 1.0)), 0, maxRunLength);
}

VYK_ALWAYS_INLINE void TimeEngine::doublerRunBody (float* left, float* right, int run) noexcept
{
    constexpr int most = maxRunLength;
    const double window = c.step[2], base = c.step[3];
    float* const in[2] = { left, right };
    float voice[2][most];
    for (std::size_t k = 0; k < 2; ++k)
    {
        // The grain phases one frame after the other, then the reads and the crossfades of
        // the run, side by side.
        double q[most], delay1[most], delay2[most];
        for (int t = 0; t < run; ++t)
        {
            double& phase = secondPhase[k];
            phase += c.step[k];
            phase -= std::floor (phase);
            q[t] = phase;
            double other = phase + 0.5;
            other -= std::floor (other);
            delay1[t] = std::max (1.0, phase * window + base);
            delay2[t] = std::max (1.0, other * window + base);
        }
        float u1[most], u2[most];
        auxLines[k].readRun (delay1, run, u1);
        auxLines[k].readRun (delay2, run, u2);
        auxLines[k].writeRun (in[k], run);
        for (int t = 0; t < run; ++t)
        {
            const double h = 0.5 - 0.5 * precisemath::cos (twoPi * q[t]);
            voice[k][t] = static_cast<float> (u2[t] * (1.0 - h) + u1[t] * h);
        }
    }

    const float spread = p[2], balance = p[4];
    for (int t = 0; t < run; ++t)
    {
        const float mid = (voice[0][t] + voice[1][t]) / 2.0f;
        const float side = spread * (voice[0][t] - voice[1][t]) / 2.0f;
        Frame f { left[t], right[t], mid + side, mid - side };
        if (balance > 0.0f)
            f.wetL *= 1.0f - balance;
        else if (balance < 0.0f)
            f.wetR *= 1.0f + balance;
        mixFrame (f, left[t], right[t]);
    }
}

VYK_WIDE_VECTORS void TimeEngine::doublerRunWide (float* left, float* right, int run) noexcept
{
    doublerRunBody (left, right, run);
}

void TimeEngine::doublerRunBaseline (float* left, float* right, int run) noexcept
{
    doublerRunBody (left, right, run);
}

VYK_ALWAYS_INLINE void TimeEngine::frequencyShifterRunBody (float* left, float* right, int run) noexcept
{
    // Frame by frame, as processFrequencyShifter: its quadrature filter's four partial sums
    // become one four-lane sum in the wide form.
    for (int t = 0; t < run; ++t)
    {
        Frame f { left[t], right[t] };
        frequencyShifterFrame (f);
        mixFrame (f, left[t], right[t]);
    }
}

VYK_WIDE_VECTORS void TimeEngine::frequencyShifterRunWide (float* left, float* right, int run) noexcept
{
    frequencyShifterRunBody (left, right, run);
}

void TimeEngine::frequencyShifterRunBaseline (float* left, float* right, int run) noexcept
{
    frequencyShifterRunBody (left, right, run);
}

void TimeEngine::processFrequencyShifter (Frame& f) noexcept
{
    frequencyShifterFrame (f);
}

VYK_ALWAYS_INLINE void TimeEngine::frequencyShifterFrame (Frame& f) noexcept
{
    const int parity = frameParity;
    const int write = streamWrite[static_cast<std::size_t> (parity)];
    const int otherStart = streamWrite[static_cast<std::size_t> (1 - parity)];
    const float shift = p[0] + p[1];
    const float ring = p[2], stereo = p[3];
    const double gain = c.tapGain[0];
    const float in[2] = { f.dryL, f.dryR };
    float dry[2], wet[2];

    for (int k = 0; k < 2; ++k)
    {
        const auto kk = static_cast<std::size_t> (k);
        auto& own = hilbertStreams[kk][static_cast<std::size_t> (parity)];
        own[static_cast<std::size_t> (write)] = in[k];
        own[static_cast<std::size_t> (write + streamLength)] = in[k];

        // The quadrature signal: the odd taps over the inputs 1, 3, .. 127 frames ago, the
        // other stream's last 64 samples. Four partial sums keep the additions independent.
        const double* x = hilbertStreams[kk][static_cast<std::size_t> (1 - parity)].data() + otherStart;
        const double* h = hilbertOddTaps.data();
        double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
        for (int t = 0; t < streamLength; t += 4)
        {
            s0 += h[t] * x[t];
            s1 += h[t + 1] * x[t + 1];
            s2 += h[t + 2] * x[t + 2];
            s3 += h[t + 3] * x[t + 3];
        }
        const double q = (s0 + s1) + (s2 + s3);
        const double i = own[static_cast<std::size_t> (write + streamLength / 2)];  // the input 64 frames ago

        const double theta = twoPi * advancePhase (secondPhase[kk], k == 0 ? shift : shift + stereo, sampleRate);
        const double cosine = fastmath::fastCos (theta), sine = fastmath::fastSin (theta);
        wet[k] = static_cast<float> (((i * cosine - q * sine) * (1.0f - ring) + i * cosine * ring) * gain);
        dry[k] = static_cast<float> (i);
    }

    streamWrite[static_cast<std::size_t> (parity)] = (write + 1) % streamLength;
    frameParity = 1 - parity;
    f.dryL = dry[0];
    f.dryR = dry[1];
    f.wetL = wet[0];
    f.wetR = wet[1];
}
} // namespace vyksuite

// The modulation effects: chorus (41), through-zero flanger (42), phaser (43), rotating
// speaker (44) and tremolo (45); and what every modulation and stereo product derives from
// its parameters.
#include "TimeBlocks.h"
#include "TimeEngine.h"
#include "../PreciseMath.h"
#include "../WideVectors.h"

#include <algorithm>
#include <cmath>

namespace vyksuite
{
using namespace timeblocks;

namespace
{
/** The chorus voices sit a sixth of a cycle apart. */
struct VoiceOffsets
{
    double sine[6], cosine[6];
};

const VoiceOffsets voiceOffsets = []
{
    VoiceOffsets o {};
    for (int j = 0; j < 6; ++j)
    {
        o.sine[j] = std::sin (twoPi * j / 6.0);
        o.cosine[j] = std::cos (twoPi * j / 6.0);
    }
    return o;
}();
} // namespace

void TimeEngine::modulationCoefficients() noexcept
{
    const double s = sampleRate;
    switch (productId)
    {
        case 41:
            c.count = static_cast<int> (std::round (p[2]));
            c.tapGain[0] = std::min (1.0f, p[3]);
            break;

        case 42: c.lineTap[0] = mainLines[0].tapAt (static_cast<double> (latency)); break;

        case 43:
        {
            c.count = static_cast<int> (std::round (p[0]));
            const double spread = p[5] * pi / 180.0;
            c.step[0] = std::cos (spread);
            c.step[1] = std::sin (spread);
            break;
        }

        case 44:
            c.oneMinusPole = 1.0 - dampingPole (p[4], s);
            c.step[0] = 1.0 - std::exp (-1.0 / (p[1] * s));
            break;

        case 45: c.step[0] = p[4] >= 0.5f ? pi : p[3] * pi / 180.0; break;

        case 46:
            c.oneMinusPole = 1.0 - dampingPole (p[2], s);
            c.step[0] = std::pow (10.0, 0.05 * p[4]);
            break;

        case 47:
        {
            const double window = ms (p[3]);
            c.step[0] = (1.0 - std::pow (2.0, -p[0] / 1200.0)) / window;
            c.step[1] = (1.0 - std::pow (2.0, p[0] / 1200.0)) / window;
            c.step[2] = window;
            c.step[3] = ms (p[1]);
            break;
        }

        case 48: c.tapGain[0] = static_cast<float> (std::pow (10.0, 0.05 * p[4])); break;

        default: break;
    }
}

void TimeEngine::processChorus (Frame& f) noexcept
{
    advancePhase (lfoPhase, p[0], sampleRate);

    const int voices = c.count;
    const float width = p[3];
    const float w = c.tapGain[0];
    const float depth = p[1];
    const float delay = p[4];

    // sin (2 pi (phase + j / 6)) by the angle sum: two calls instead of six.
    const double sine = fastmath::fastSin (twoPi * lfoPhase);
    const double cosine = fastmath::fastCos (twoPi * lfoPhase);
    float a = 0.0f, b = 0.0f;
    for (int j = 0; j < voices; ++j)
    {
        const double sweep = sine * voiceOffsets.cosine[j] + cosine * voiceOffsets.sine[j];
        const float v = mainLines[static_cast<std::size_t> (j % 2)].read (ms (delay + depth * sweep));
        const double u = voiceOffsets.sine[j];
        a += (1.0 + u * w) * v / voices;
        b += (1.0 - u * w) * v / voices;
    }
    mainLines[0].write (f.dryL);
    mainLines[1].write (f.dryR);

    f.wetL = (a + b) / 2.0f + width * (b - a) / 2.0f;
    f.wetR = (a + b) / 2.0f - width * (b - a) / 2.0f;
}

int TimeEngine::chorusRunLength() const noexcept
{
    // No voice reads less than delay - depth behind the frame it serves (the sweep is a sine,
    // a hair of margin for its rounding). A run shorter than that never reads what the run
    // itself writes, so all its reads can come before its writes.
    const double nearest = ms (static_cast<double> (p[4]) - 1.001 * static_cast<double> (p[1]));
    return static_cast<int> (std::clamp (std::floor (nearest) - 1.0, 0.0, static_cast<double> (maxRunLength)));
}

VYK_ALWAYS_INLINE void TimeEngine::chorusRunBody (float* left, float* right, int run) noexcept
{
    constexpr int most = maxRunLength;

    // The phases one after the other; then their sines and cosines side by side.
    double angle[most], sine[most], cosine[most];
    for (int k = 0; k < run; ++k)
        angle[k] = twoPi * advancePhase (lfoPhase, p[0], sampleRate);
    for (int k = 0; k < run; ++k)
    {
        sine[k] = fastmath::fastSin (angle[k]);
        cosine[k] = fastmath::fastCos (angle[k]);
    }

    // Each voice's reads for the whole run, summed in voice order as a frame sums them.
    const int voices = c.count;
    const float w = c.tapGain[0];
    const float depth = p[1];
    const float delay = p[4];
    float a[most] = {}, b[most] = {};
    for (int j = 0; j < voices; ++j)
    {
        double delays[most];
        for (int k = 0; k < run; ++k)
        {
            const double sweep = sine[k] * voiceOffsets.cosine[j] + cosine[k] * voiceOffsets.sine[j];
            delays[k] = ms (delay + depth * sweep);
        }
        float v[most];
        mainLines[static_cast<std::size_t> (j % 2)].readRun (delays, run, v);
        const double u = voiceOffsets.sine[j];
        for (int k = 0; k < run; ++k)
        {
            a[k] += (1.0 + u * w) * v[k] / voices;
            b[k] += (1.0 - u * w) * v[k] / voices;
        }
    }
    mainLines[0].writeRun (left, run);
    mainLines[1].writeRun (right, run);

    const float width = p[3];
    for (int k = 0; k < run; ++k)
    {
        Frame f { left[k], right[k] };
        f.wetL = (a[k] + b[k]) / 2.0f + width * (b[k] - a[k]) / 2.0f;
        f.wetR = (a[k] + b[k]) / 2.0f - width * (b[k] - a[k]) / 2.0f;
        mixFrame (f, left[k], right[k]);
    }
}

VYK_WIDE_VECTORS void TimeEngine::chorusRunWide (float* left, float* right, int run) noexcept
{
    chorusRunBody (left, right, run);
}

void TimeEngine::chorusRunBaseline (float* left, float* right, int run) noexcept
{
    chorusRunBody (left, right, run);
}

void TimeEngine::processFlanger (Frame& f) noexcept
{
    advancePhase (lfoPhase, p[4], sampleRate);

    const auto y = static_cast<double> (latency);
    const float offset = p[0], depth = p[1], feedback = p[2], polarity = p[5];
    const bool throughZero = p[3] >= 0.5f;

    // The dry path is the input delayed by exactly the reported latency, so the wet tap can
    // sweep to either side of it.
    float tap[2], dry[2];
    const float in[2] = { f.dryL, f.dryR };
    for (int k = 0; k < 2; ++k)
    {
        const auto kk = static_cast<std::size_t> (k);
        const double sweep = offset + depth * fastmath::fastSin (twoPi * (k == 0 ? lfoPhase : lfoPhase + 0.03));
        dry[k] = mainLines[kk].read (c.lineTap[0]);
        tap[k] = bankLines[kk].read (throughZero ? y + ms (sweep) : y + ms (sweep + 11.0));
        mainLines[kk].write (in[k]);
        bankLines[kk].write (tap[k] * feedback + in[k]);
    }

    f.dryL = dry[0];
    f.dryR = dry[1];
    f.wetL = tap[0] * polarity;
    f.wetR = tap[1] * polarity;
}

int TimeEngine::flangerRunLength() const noexcept
{
    // The dry path's tap and the swept tap, which comes no nearer than the latency less the
    // offset and depth (11 ms later without through-zero; a hair of margin for the sine).
    const bool throughZero = p[3] >= 0.5f;
    const double sweepMs = static_cast<double> (p[0]) - 1.001 * static_cast<double> (p[1]) + (throughZero ? 0.0 : 11.0);
    const double nearest = static_cast<double> (latency) + ms (sweepMs);
    const int longest = std::min (c.lineTap[0].whole - 1, static_cast<int> (std::max (0.0, std::floor (nearest) - 1.0)));
    return std::clamp (longest, 0, maxRunLength);
}

VYK_ALWAYS_INLINE void TimeEngine::flangerRunBody (float* left, float* right, int run) noexcept
{
    constexpr int most = maxRunLength;
    const auto y = static_cast<double> (latency);
    const float offset = p[0], depth = p[1], feedback = p[2], polarity = p[5];
    const bool throughZero = p[3] >= 0.5f;

    double phase[most];
    for (int k = 0; k < run; ++k)
        phase[k] = advancePhase (lfoPhase, p[4], sampleRate);

    float* const in[2] = { left, right };
    float dry[2][most], tap[2][most];
    for (std::size_t side = 0; side < 2; ++side)
    {
        double delays[most];
        for (int k = 0; k < run; ++k)
        {
            const double sweep = offset + depth * fastmath::fastSin (twoPi * (side == 0 ? phase[k] : phase[k] + 0.03));
            delays[k] = throughZero ? y + ms (sweep) : y + ms (sweep + 11.0);
        }
        mainLines[side].readRun (c.lineTap[0], 0, run, dry[side]);
        bankLines[side].readRun (delays, run, tap[side]);
        mainLines[side].writeRun (in[side], run);
        float written[most];
        for (int k = 0; k < run; ++k)
            written[k] = tap[side][k] * feedback + in[side][k];
        bankLines[side].writeRun (written, run);
    }

    const float mix = mixAmount();
    for (int k = 0; k < run; ++k)
    {
        // The dry path is the input delayed by the latency.
        left[k] = dry[0][k] + (tap[0][k] * polarity - dry[0][k]) * mix;
        right[k] = dry[1][k] + (tap[1][k] * polarity - dry[1][k]) * mix;
    }
}

VYK_WIDE_VECTORS void TimeEngine::flangerRunWide (float* left, float* right, int run) noexcept
{
    flangerRunBody (left, right, run);
}

void TimeEngine::flangerRunBaseline (float* left, float* right, int run) noexcept
{
    flangerRunBody (left, right, run);
}

VYK_ALWAYS_INLINE void TimeEngine::phaserCoefficients (double phase, double& left, double& right) const noexcept
{
    // The right side's sweep leads by the stereo phase: by the angle sum, one sine and one
    // cosine serve both sides. The functions are within an ulp or two of the library's: the
    // float stages with feedback turn a larger difference of a coefficient into roundings
    // that differ, which the chain carries up to about 1e-6.
    const float depth = p[2], centre = p[4];
    double sine, cosine;
    precisemath::sinCos (twoPi * phase, sine, cosine);
    const double sweeps[2] = { sine, sine * c.step[0] + cosine * c.step[1] };
    double a[2];
    for (int k = 0; k < 2; ++k)
    {
        const double frequency = std::min (0.4 * sampleRate, std::max (20.0, centre * precisemath::exp2 (3.0 * depth * sweeps[k])));
        const double v = precisemath::tan (pi * frequency / sampleRate);
        a[k] = (1.0 - v) / (1.0 + v);
    }
    left = a[0];
    right = a[1];
}

VYK_ALWAYS_INLINE void TimeEngine::phaserStages (float& left, float& right, double a0, double a1) noexcept
{
    // Both sides step through their stages together: each stage waits for the one before,
    // so two independent chains keep the processor busy where one would leave it idle. A
    // memory that overflows is cleared as it is stored, which is when the frame's end
    // would clear it.
    const auto clean = [] (float x) { return std::isfinite (x) ? x : 0.0f; };
    const float feedback = p[3];
    float x0 = left + feedback * phaserFeedback[0];
    float x1 = right + feedback * phaserFeedback[1];
    auto& m0 = phaserMemory[0];
    auto& m1 = phaserMemory[1];
    for (std::size_t i = 0; i < static_cast<std::size_t> (c.count); ++i)
    {
        const auto y0 = static_cast<float> (m0[i] - a0 * x0);
        const auto y1 = static_cast<float> (m1[i] - a1 * x1);
        m0[i] = clean (static_cast<float> (x0 + a0 * y0));
        m1[i] = clean (static_cast<float> (x1 + a1 * y1));
        x0 = y0;
        x1 = y1;
    }
    phaserFeedback[0] = clean (x0);
    phaserFeedback[1] = clean (x1);
    left = x0;
    right = x1;
}

void TimeEngine::processPhaser (Frame& f) noexcept
{
    advancePhase (lfoPhase, p[1], sampleRate);
    double a0, a1;
    phaserCoefficients (lfoPhase, a0, a1);
    f.wetL = f.dryL;
    f.wetR = f.dryR;
    phaserStages (f.wetL, f.wetR, a0, a1);
}

VYK_ALWAYS_INLINE void TimeEngine::phaserRunBody (float* left, float* right, int run) noexcept
{
    // The phases, then the stages' coefficients of every frame side by side (they do not
    // wait on the audio), then the stages, frame after frame.
    constexpr int most = maxRunLength;
    double phase[most];
    for (int t = 0; t < run; ++t)
        phase[t] = advancePhase (lfoPhase, p[1], sampleRate);
    double a0[most], a1[most];
    for (int t = 0; t < run; ++t)
        phaserCoefficients (phase[t], a0[t], a1[t]);
    float wetL[most], wetR[most];
    for (int t = 0; t < run; ++t)
    {
        wetL[t] = left[t];
        wetR[t] = right[t];
        phaserStages (wetL[t], wetR[t], a0[t], a1[t]);
    }
    const float mix = mixAmount();
    for (int t = 0; t < run; ++t)
    {
        left[t] = left[t] + (wetL[t] - left[t]) * mix;
        right[t] = right[t] + (wetR[t] - right[t]) * mix;
    }
}

VYK_WIDE_VECTORS void TimeEngine::phaserRunWide (float* left, float* right, int run) noexcept
{
    phaserRunBody (left, right, run);
}

void TimeEngine::phaserRunBaseline (float* left, float* right, int run) noexcept
{
    phaserRunBody (left, right, run);
}

void TimeEngine::processRotary (Frame& f) noexcept
{
    // The rotors ease towards their speed; the drum turns a little slower than the horn.
    const double target = p[0] >= 0.5f ? 6.3 : 0.75;
    rotorSpeed += (target - rotorSpeed) * c.step[0];
    advancePhase (lfoPhase, rotorSpeed, sampleRate);
    advancePhase (drumPhase, 0.78 * rotorSpeed, sampleRate);
    const double h = twoPi * lfoPhase;
    const double d = twoPi * drumPhase;

    const float drive = p[5];
    const float in = saturate (0.5f * (f.dryL + f.dryR) * drive) / drive;

    float& lp = lowPass[0];
    lp = static_cast<float> (lp + (in - lp) * c.oneMinusPole);
    float high = in - lp, low = lp;
    if (std::abs (lp) < 1.0e-25f)
    {
        lp = 0.0f;
        high = in;
        low = 0.0f;
    }

    // Opposite sides of a rotor are half a turn apart: sin (x + pi) is -sin x.
    const float mic = p[3], balance = p[2];
    const double sinH = fastmath::fastSin (h), sinD = fastmath::fastSin (d);
    const float hornA = mainLines[0].read (ms (3.0 + 1.2 * mic * sinH));
    const float drumA = mainLines[1].read (ms (4.0 + 0.4 * mic * sinD));
    const float hornB = mainLines[0].read (ms (3.0 + 1.2 * mic * -sinH));
    const float drumB = mainLines[1].read (ms (4.0 + 0.4 * mic * -sinD));
    mainLines[0].write (high);
    mainLines[1].write (low);

    const float drumShare = 2.0f * (1.0f - balance), hornShare = 2.0f * balance;
    f.wetL = static_cast<float> ((1.0 + 0.25 * mic * sinD) * drumA * drumShare + (1.0 + 0.5 * mic * sinH) * hornA * hornShare);
    f.wetR = static_cast<float> ((1.0 + 0.5 * mic * -sinH) * hornB * hornShare + (1.0 + 0.25 * mic * -sinD) * drumB * drumShare);
}

int TimeEngine::rotaryRunLength() const noexcept
{
    // The horn's taps come no nearer than 3 ms less 1.2 ms at full mic distance.
    const double nearest = ms (3.0 - 1.001 * 1.2 * std::abs (static_cast<double> (p[3])));
    return std::clamp (static_cast<int> (std::max (0.0, std::floor (nearest) - 1.0)), 0, maxRunLength);
}

VYK_ALWAYS_INLINE void TimeEngine::rotaryRunBody (float* left, float* right, int run) noexcept
{
    constexpr int most = maxRunLength;

    const float drive = p[5];
    float in[most];
    for (int k = 0; k < run; ++k)
        in[k] = saturateSideBySide (0.5f * (left[k] + right[k]) * drive) / drive;

    // The rotors' speeds and phases and the crossover's low-pass, one frame after the other
    // (chains that run side by side).
    const double target = p[0] >= 0.5f ? 6.3 : 0.75;
    double h[most], d[most];
    float high[most], low[most];
    float& lp = lowPass[0];
    for (int k = 0; k < run; ++k)
    {
        rotorSpeed += (target - rotorSpeed) * c.step[0];
        h[k] = twoPi * advancePhase (lfoPhase, rotorSpeed, sampleRate);
        d[k] = twoPi * advancePhase (drumPhase, 0.78 * rotorSpeed, sampleRate);

        lp = static_cast<float> (lp + (in[k] - lp) * c.oneMinusPole);
        high[k] = in[k] - lp;
        low[k] = lp;
        if (std::abs (lp) < 1.0e-25f)
        {
            lp = 0.0f;
            high[k] = in[k];
            low[k] = 0.0f;
        }
        lp = std::isfinite (lp) ? lp : 0.0f;
    }

    const float mic = p[3], balance = p[2];
    double sinH[most], sinD[most], hornDelayA[most], drumDelayA[most], hornDelayB[most], drumDelayB[most];
    for (int k = 0; k < run; ++k)
    {
        sinH[k] = fastmath::fastSin (h[k]);
        sinD[k] = fastmath::fastSin (d[k]);
        hornDelayA[k] = ms (3.0 + 1.2 * mic * sinH[k]);
        drumDelayA[k] = ms (4.0 + 0.4 * mic * sinD[k]);
        hornDelayB[k] = ms (3.0 + 1.2 * mic * -sinH[k]);
        drumDelayB[k] = ms (4.0 + 0.4 * mic * -sinD[k]);
    }
    float hornA[most], drumA[most], hornB[most], drumB[most];
    mainLines[0].readRun (hornDelayA, run, hornA);
    mainLines[1].readRun (drumDelayA, run, drumA);
    mainLines[0].readRun (hornDelayB, run, hornB);
    mainLines[1].readRun (drumDelayB, run, drumB);
    mainLines[0].writeRun (high, run);
    mainLines[1].writeRun (low, run);

    const float drumShare = 2.0f * (1.0f - balance), hornShare = 2.0f * balance;
    for (int k = 0; k < run; ++k)
    {
        Frame f { left[k], right[k] };
        f.wetL = static_cast<float> ((1.0 + 0.25 * mic * sinD[k]) * drumA[k] * drumShare + (1.0 + 0.5 * mic * sinH[k]) * hornA[k] * hornShare);
        f.wetR = static_cast<float> ((1.0 + 0.5 * mic * -sinH[k]) * hornB[k] * hornShare + (1.0 + 0.25 * mic * -sinD[k]) * drumB[k] * drumShare);
        mixFrame (f, left[k], right[k]);
    }
}

VYK_WIDE_VECTORS void TimeEngine::rotaryRunWide (float* left, float* right, int run) noexcept
{
    rotaryRunBody (left, right, run);
}

void TimeEngine::rotaryRunBaseline (float* left, float* right, int run) noexcept
{
    rotaryRunBody (left, right, run);
}

namespace
{
/** The tremolo's sine with its third and fifth harmonics, from sin x alone:
    sin 3x = s (3 - 4 s^2) and sin 5x = s (5 - 20 s^2 + 16 s^4). */
inline double tremoloShape (double x, float shape, double norm) noexcept
{
    const double s = fastmath::fastSin (x), s2 = s * s;
    const double s3 = s * (3.0 - 4.0 * s2);
    const double s5 = s * (5.0 - 20.0 * s2 + 16.0 * s2 * s2);
    return (s + shape * s3 / 3.0 + shape * s5 / 5.0) / norm;
}
} // namespace

void TimeEngine::processTremolo (Frame& f) noexcept
{
    advancePhase (lfoPhase, p[0], sampleRate);

    const float shape = p[1], depth = p[2];
    const double norm = 1.0 + 8.0 / 15.0 * shape;
    const double g = twoPi * lfoPhase;
    f.wetL = static_cast<float> (f.dryL * (1.0 - depth * (tremoloShape (g, shape, norm) + 1.0) / 2.0));
    f.wetR = static_cast<float> (f.dryR * (1.0 - depth * (tremoloShape (g + c.step[0], shape, norm) + 1.0) / 2.0));
}

VYK_ALWAYS_INLINE void TimeEngine::tremoloRunBody (float* left, float* right, int run) noexcept
{
    // The phases one after the other, then the gains and the mix side by side.
    constexpr int most = maxRunLength;
    double g[most];
    for (int k = 0; k < run; ++k)
        g[k] = twoPi * advancePhase (lfoPhase, p[0], sampleRate);

    const float shape = p[1], depth = p[2];
    const double norm = 1.0 + 8.0 / 15.0 * shape;
    const float mix = mixAmount();
    for (int k = 0; k < run; ++k)
    {
        const auto wetL = static_cast<float> (left[k] * (1.0 - depth * (tremoloShape (g[k], shape, norm) + 1.0) / 2.0));
        const auto wetR = static_cast<float> (right[k] * (1.0 - depth * (tremoloShape (g[k] + c.step[0], shape, norm) + 1.0) / 2.0));
        left[k] = left[k] + (wetL - left[k]) * mix;
        right[k] = right[k] + (wetR - right[k]) * mix;
    }
}

VYK_WIDE_VECTORS void TimeEngine::tremoloRunWide (float* left, float* right, int run) noexcept
{
    tremoloRunBody (left, right, run);
}

void TimeEngine::tremoloRunBaseline (float* left, float* right, int run) noexcept
{
    tremoloRunBody (left, right, run);
}
} // namespace vyksuite

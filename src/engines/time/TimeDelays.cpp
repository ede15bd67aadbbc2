// The four echoes: tape (36), bucket brigade (37), crossed stereo (38) and four taps (39).
// Their echo memories are the two main lines.
#include "TimeBlocks.h"
#include "TimeEngine.h"
#include "../WideVectors.h"

#include <algorithm>
#include <cmath>

namespace vyksuite
{
using namespace timeblocks;

// Works out, per product, the values that the frame and run functions reuse: one minus the damping
// low-pass's pole, fixed taps on the main line, and gains in c.tapGain. The tapGain slots mean
// different things in each product. For 36 they hold the wow depth and the saturation gain; for 39
// they hold the left gains in slots 0 to 3 and the right gains in slots 4 to 7.
void TimeEngine::delayCoefficients() noexcept
{
    const double s = sampleRate;
    switch (productId)
    {
        case 36:
            c.oneMinusPole = 1.0 - dampingPole (p[3], s);
            c.tapGain[0] = 2.0f * p[2] * p[4];  // wow depth in ms
            c.tapGain[1] = 3.0f * p[2] + 1.0f;  // saturation gain
            c.lineTap[0] = mainLines[0].tapAt (ms (p[0]));
            break;

        case 37:
        {
            // A bucket-brigade line of 1024 stages clocks at 1024 / time.
            const double clock = std::min (s, std::max (1000.0, 1024000.0 / p[0]));
            // The clock is held between 1000 Hz and the rate, so c.step[0] never exceeds 1. The
            // cutoff cannot rise above (0.45 - 0.3 * p[2]) of the clock. For example, p[0] = 100
            // gives a clock of 10240 Hz, and p[2] = 0.5 then caps the cutoff at 0.3 * 10240 = 3072
            // Hz.
            const double cutoff = std::min (static_cast<double> (p[3]), (0.45 - 0.3 * p[2]) * clock);
            c.oneMinusPole = 1.0 - dampingPole (cutoff, s);
            // The share of a clock tick that passes per frame. For a 10240 Hz clock at 48000 Hz
            // this is about 0.213, so the hold refreshes about every 4.7 frames.
            c.step[0] = clock / s;
            c.lineTap[0] = mainLines[0].tapAt (ms (p[0]));
            break;
        }

        case 38:
            c.oneMinusPole = 1.0 - dampingPole (p[4], s);
            c.lineTap[0] = mainLines[0].tapAt (ms (p[0]));
            c.lineTap[1] = mainLines[0].tapAt (ms (p[1]));
            break;

        case 39:
            c.oneMinusPole = 1.0 - dampingPole (p[13], s);
            for (int k = 0; k < 4; ++k)
            {
                const auto kk = static_cast<std::size_t> (k);
                const float pan = p[static_cast<std::size_t> (3 * k + 2)];
                c.lineTap[kk] = mainLines[0].tapAt (ms (p[static_cast<std::size_t> (3 * k)]));
                // Constant-power pan: the squares of the two gains sum to 1. A pan of -1 gives
                // left 1 and right 0, and a pan of 0 gives about 0.707 on each side. The delay of
                // tap k is p[3k], its gain is p[3k+1] and its pan is p[3k+2].
                c.tapGain[kk] = std::sqrt ((1.0f - pan) / 2.0f);
                c.tapGain[kk + 4] = std::sqrt ((1.0f + pan) / 2.0f);
            }
            break;

        default: break;
    }
}

void TimeEngine::processTapeEcho (Frame& f) noexcept
{
    advancePhase (lfoPhase, 0.37, sampleRate);

    // Wow moves both heads, a little out of step; without it they stay put.
    float tapL, tapR;
    // The wow depth is zero whenever p[2] or p[4] is zero. In that case the precomputed fixed tap
    // is used and no read position is located again.
    if (c.tapGain[0] != 0.0f)
    {
        const double time = p[0];
        tapL = mainLines[0].read (ms (time + c.tapGain[0] * fastmath::fastSin (twoPi * lfoPhase)));
        // The right head's sine runs 0.11 of a cycle ahead of the left one's.
        tapR = mainLines[1].read (ms (time + c.tapGain[0] * fastmath::fastSin (twoPi * (lfoPhase + 0.11))));
    }
    else
    {
        tapL = mainLines[0].read (c.lineTap[0]);
        tapR = mainLines[1].read (c.lineTap[0]);
    }

    const float feedback = p[1];
    const float k = c.tapGain[1];
    const float lp0 = dampingStep (lowPass[0], tapL, c.oneMinusPole);
    // The signal is scaled by k into tanh and divided back out, so quiet signals pass near unity
    // while writes stay within 1/k. With k = 4, an input of 0.1 becomes tanh(0.4)/4 ≈ 0.095, and
    // an input of 1 becomes about 0.25.
    mainLines[0].write (saturate ((lp0 * feedback + f.dryL) * k) / k);
    const float lp1 = dampingStep (lowPass[1], tapR, c.oneMinusPole);
    mainLines[1].write (saturate ((lp1 * feedback + f.dryR) * k) / k);

    // The wet pair comes from the raw head reads, before the damping.
    widthStage (tapL, tapR, p[5], f.wetL, f.wetR);
}

namespace
{
/** The clock noise: a linear congruential generator, scaled to [-1, 1). */
inline float nextNoise (std::uint32_t& state) noexcept
{
    // The top 24 bits of the state, divided by 2^23, lie in [0, 2); subtracting 1 gives [-1, 1).
    state = state * 1664525u + 1013904223u;
    return static_cast<float> (state >> 8) * (1.0f / 8388608.0f) - 1.0f;
}
} // namespace

void TimeEngine::processBucketEcho (Frame& f) noexcept
{
    advancePhase (lfoPhase, 0.37, sampleRate);

    const float tapL = mainLines[0].read (c.lineTap[0]);
    const float tapR = mainLines[1].read (c.lineTap[0]);

    // Sample and hold at the bucket clock.
    clockPhase += c.step[0];
    // Because the step is at most 1, the phase wraps at most once per frame, so the hold takes at
    // most one new tap per frame.
    if (clockPhase >= 1.0)
    {
        clockPhase -= 1.0;
        held[0] = tapL;
        held[1] = tapR;
    }

    const float feedback = p[1];
    const float colour = p[2];
    const float noise = p[4];
    // With colour at 0 only the live tap feeds back, and with colour at 1 only the held one does.
    // Both channels draw noise from one state, left first, so the order of these calls fixes each
    // channel's noise.
    const float lp0 = dampingStep (lowPass[0], colour * held[0] + (1.0f - colour) * tapL, c.oneMinusPole);
    mainLines[0].write (saturate (f.dryL + lp0 * feedback + nextNoise (noiseState) * noise));
    const float lp1 = dampingStep (lowPass[1], (1.0f - colour) * tapR + colour * held[1], c.oneMinusPole);
    mainLines[1].write (saturate (f.dryR + lp1 * feedback + nextNoise (noiseState) * noise));

    // Unlike the tape echo, the wet pair here is the damped signal.
    widthStage (lp0, lp1, p[5], f.wetL, f.wetR);
}

void TimeEngine::processStereoEcho (Frame& f) noexcept
{
    advancePhase (lfoPhase, 0.37, sampleRate);

    const float tapL = mainLines[0].read (c.lineTap[0]);
    const float tapR = mainLines[1].read (c.lineTap[1]);

    const float feedback = p[2];
    const float cross = p[3];
    // With cross at 0 each channel feeds only itself; at 1 each feeds only the other. Writes are
    // not saturated, and write() only clears values that are not finite.
    const float lp0 = dampingStep (lowPass[0], (1.0f - cross) * tapL + cross * tapR, c.oneMinusPole);
    mainLines[0].write (lp0 * feedback + f.dryL);
    const float lp1 = dampingStep (lowPass[1], (1.0f - cross) * tapR + cross * tapL, c.oneMinusPole);
    mainLines[1].write (lp1 * feedback + f.dryR);

    widthStage (tapL, tapR, p[5], f.wetL, f.wetR);
}

// A run reads every frame before it writes any, so every tap must lie further back than the run is
// long. A fixed tap with whole = 10 therefore allows a run of 9.
int TimeEngine::tapeEchoRunLength() const noexcept
{
    // The heads read no nearer than the time less the wow (a hair of margin for the sine).
    if (c.tapGain[0] == 0.0f)
        return std::clamp (c.lineTap[0].whole - 1, 0, maxRunLength);
    // The nearest a head can come is the time less the wow depth. If that comes to 383.9 samples,
    // the floor minus 1 gives a run of 382 before the clamp.
    const double nearest = ms (static_cast<double> (p[0]) - 1.001 * std::abs (static_cast<double> (c.tapGain[0])));
    return std::clamp (static_cast<int> (std::max (0.0, std::floor (nearest) - 1.0)), 0, maxRunLength);
}

VYK_ALWAYS_INLINE void TimeEngine::tapeEchoRunBody (float* left, float* right, int run) noexcept
{
    constexpr int most = maxRunLength;
    // The phases are taken frame by frame first, so the wow delays equal those of the one-frame
    // path.
    double phase[most];
    for (int k = 0; k < run; ++k)
        phase[k] = advancePhase (lfoPhase, 0.37, sampleRate);

    // Wow moves both heads, a little out of step; without it they stay put.
    float tapL[most], tapR[most];
    if (c.tapGain[0] != 0.0f)
    {
        const double time = p[0];
        double delayL[most], delayR[most];
        for (int k = 0; k < run; ++k)
        {
            delayL[k] = ms (time + c.tapGain[0] * fastmath::fastSin (twoPi * phase[k]));
            delayR[k] = ms (time + c.tapGain[0] * fastmath::fastSin (twoPi * (phase[k] + 0.11)));
        }
        // This readRun needs every delay to be longer than the run, which tapeEchoRunLength
        // provides.
        mainLines[0].readRun (delayL, run, tapL);
        mainLines[1].readRun (delayR, run, tapR);
    }
    else
    {
        mainLines[0].readRun (c.lineTap[0], 0, run, tapL);
        mainLines[1].readRun (c.lineTap[0], 0, run, tapR);
    }

    float lp0[most], lp1[most];
    for (int k = 0; k < run; ++k)
    {
        lp0[k] = dampingStep (lowPass[0], tapL[k], c.oneMinusPole);
        lp1[k] = dampingStep (lowPass[1], tapR[k], c.oneMinusPole);
        // A memory that became infinite or NaN starts the next frame from 0. This frame's lp value
        // keeps what the step produced.
        lowPass[0] = std::isfinite (lowPass[0]) ? lowPass[0] : 0.0f;
        lowPass[1] = std::isfinite (lowPass[1]) ? lowPass[1] : 0.0f;
    }

    const float feedback = p[1];
    const float gain = c.tapGain[1];
    float written[most];
    for (int k = 0; k < run; ++k)
        written[k] = saturateSideBySide ((lp0[k] * feedback + left[k]) * gain) / gain;
    mainLines[0].writeRun (written, run);
    for (int k = 0; k < run; ++k)
        written[k] = saturateSideBySide ((lp1[k] * feedback + right[k]) * gain) / gain;
    mainLines[1].writeRun (written, run);

    widthAndMixRun (left, right, tapL, tapR, p[5], mixAmount(), run);
}

// This wrapper and the baseline one run the same inlined body; they differ only in the
// VYK_WIDE_VECTORS attribute.
VYK_WIDE_VECTORS void TimeEngine::tapeEchoRunWide (float* left, float* right, int run) noexcept
{
    tapeEchoRunBody (left, right, run);
}

void TimeEngine::tapeEchoRunBaseline (float* left, float* right, int run) noexcept
{
    tapeEchoRunBody (left, right, run);
}

int TimeEngine::bucketEchoRunLength() const noexcept
{
    return std::clamp (c.lineTap[0].whole - 1, 0, maxRunLength);
}

VYK_ALWAYS_INLINE void TimeEngine::bucketEchoRunBody (float* left, float* right, int run) noexcept
{
    constexpr int most = maxRunLength;
    float tapL[most], tapR[most];
    // Both channels use tap 0. The reads come before any write, which is valid because the run is
    // shorter than tap.whole.
    mainLines[0].readRun (c.lineTap[0], 0, run, tapL);
    mainLines[1].readRun (c.lineTap[0], 0, run, tapR);

    // The bucket clock's sample and hold, the damping low-passes and the clock noise, one
    // frame after the other; a memory that overflowed starts again from 0 after its frame.
    const float feedback = p[1];
    const float colour = p[2];
    const float noise = p[4];
    float lp0[most], lp1[most], x0[most], x1[most];
    for (int k = 0; k < run; ++k)
    {
        // The clock phase, the holds and the noise state each depend on the frame before, so this
        // loop goes one frame at a time.
        advancePhase (lfoPhase, 0.37, sampleRate);
        clockPhase += c.step[0];
        if (clockPhase >= 1.0)
        {
            clockPhase -= 1.0;
            held[0] = tapL[k];
            held[1] = tapR[k];
        }
        lp0[k] = dampingStep (lowPass[0], colour * held[0] + (1.0f - colour) * tapL[k], c.oneMinusPole);
        x0[k] = left[k] + lp0[k] * feedback + nextNoise (noiseState) * noise;
        lp1[k] = dampingStep (lowPass[1], (1.0f - colour) * tapR[k] + colour * held[1], c.oneMinusPole);
        // Noise is drawn left then right within each frame, the same order as processBucketEcho,
        // so both paths consume the same sequence.
        x1[k] = right[k] + lp1[k] * feedback + nextNoise (noiseState) * noise;
        lowPass[0] = std::isfinite (lowPass[0]) ? lowPass[0] : 0.0f;
        lowPass[1] = std::isfinite (lowPass[1]) ? lowPass[1] : 0.0f;
        // The holds get the same reset as the low-pass memories, because a held infinity would
        // feed back on every later frame.
        held[0] = std::isfinite (held[0]) ? held[0] : 0.0f;
        held[1] = std::isfinite (held[1]) ? held[1] : 0.0f;
    }

    // Saturation is separated from the per-frame loop, so that it can become vector code over the
    // run.
    for (int k = 0; k < run; ++k)
        x0[k] = saturateSideBySide (x0[k]);
    mainLines[0].writeRun (x0, run);
    for (int k = 0; k < run; ++k)
        x1[k] = saturateSideBySide (x1[k]);
    mainLines[1].writeRun (x1, run);

    widthAndMixRun (left, right, lp0, lp1, p[5], mixAmount(), run);
}

VYK_WIDE_VECTORS void TimeEngine::bucketEchoRunWide (float* left, float* right, int run) noexcept
{
    bucketEchoRunBody (left, right, run);
}

void TimeEngine::bucketEchoRunBaseline (float* left, float* right, int run) noexcept
{
    bucketEchoRunBody (left, right, run);
}

int TimeEngine::stereoEchoRunLength() const noexcept
{
    // The nearer of the two taps limits the run.
    return std::clamp (std::min (c.lineTap[0].whole, c.lineTap[1].whole) - 1, 0, maxRunLength);
}

VYK_ALWAYS_INLINE void TimeEngine::stereoEchoRunBody (float* left, float* right, int run) noexcept
{
    constexpr int most = maxRunLength;
    float tapL[most], tapR[most];
    mainLines[0].readRun (c.lineTap[0], 0, run, tapL);
    mainLines[1].readRun (c.lineTap[1], 0, run, tapR);

    // The phase and the damping low-passes, one frame after the other (three chains side by
    // side); a memory that overflowed starts again from 0 after its frame.
    const float feedback = p[2];
    const float cross = p[3];
    float lp0[most], lp1[most];
    for (int k = 0; k < run; ++k)
    {
        advancePhase (lfoPhase, 0.37, sampleRate);
        lp0[k] = dampingStep (lowPass[0], (1.0f - cross) * tapL[k] + cross * tapR[k], c.oneMinusPole);
        lp1[k] = dampingStep (lowPass[1], (1.0f - cross) * tapR[k] + cross * tapL[k], c.oneMinusPole);
        lowPass[0] = std::isfinite (lowPass[0]) ? lowPass[0] : 0.0f;
        lowPass[1] = std::isfinite (lowPass[1]) ? lowPass[1] : 0.0f;
    }

    float written[most];
    for (int k = 0; k < run; ++k)
        written[k] = lp0[k] * feedback + left[k];
    mainLines[0].writeRun (written, run);
    for (int k = 0; k < run; ++k)
        written[k] = lp1[k] * feedback + right[k];
    mainLines[1].writeRun (written, run);

    widthAndMixRun (left, right, tapL, tapR, p[5], mixAmount(), run);
}

VYK_WIDE_VECTORS void TimeEngine::stereoEchoRunWide (float* left, float* right, int run) noexcept
{
    stereoEchoRunBody (left, right, run);
}

void TimeEngine::stereoEchoRunBaseline (float* left, float* right, int run) noexcept
{
    stereoEchoRunBody (left, right, run);
}

void TimeEngine::processMultiTap (Frame& f) noexcept
{
    advancePhase (lfoPhase, 0.37, sampleRate);

    const float mono = (f.dryL + f.dryR) / 2.0f;
    // Each tap's gain is divided by one plus the sum of the absolute gains. For example, gains of
    // 1, 0.5, 0.5 and 0 give norm = 3, so the first tap contributes a third of its signal.
    const float norm = 1.0f + std::abs (p[1]) + std::abs (p[4]) + std::abs (p[7]) + std::abs (p[10]);

    // Four taps on one mono line, each panned at constant power.
    float wetL = 0.0f, wetR = 0.0f;
    for (int k = 0; k < 4; ++k)
    {
        const auto kk = static_cast<std::size_t> (k);
        const float v = mainLines[0].read (c.lineTap[kk]) * p[static_cast<std::size_t> (3 * k + 1)] / norm;
        wetL += c.tapGain[kk] * v;
        wetR += c.tapGain[kk + 4] * v;
    }

    // The feedback is the damped mono average of the panned wet pair, scaled by p[12] and added to
    // the mono dry input.
    const float lp0 = dampingStep (lowPass[0], (wetL + wetR) / 2.0f, c.oneMinusPole);
    mainLines[0].write (lp0 * p[12] + mono);

    // The wet pair is left unwidened; p[5] is not used here.
    f.wetL = wetL;
    f.wetR = wetR;
}


int TimeEngine::multiTapRunLength() const noexcept
{
    // The nearest of the four taps limits the run, and the result is never negative.
    int longest = maxRunLength;
    for (std::size_t k = 0; k < 4; ++k)
        longest = std::min (longest, c.lineTap[k].whole - 1);
    return std::max (longest, 0);
}

VYK_ALWAYS_INLINE void TimeEngine::multiTapRunBody (float* left, float* right, int run) noexcept
{
    constexpr int most = maxRunLength;
    const float norm = 1.0f + std::abs (p[1]) + std::abs (p[4]) + std::abs (p[7]) + std::abs (p[10]);

    // Four taps on one mono line, each panned at constant power.
    float wetL[most] = {}, wetR[most] = {};
    for (std::size_t k = 0; k < 4; ++k)
    {
        float v[most];
        mainLines[0].readRun (c.lineTap[k], 0, run, v);
        const float gain = p[3 * k + 1];
        for (int t = 0; t < run; ++t)
        {
            const float tap = v[t] * gain / norm;
            wetL[t] += c.tapGain[k] * tap;
            wetR[t] += c.tapGain[k + 4] * tap;
        }
    }

    // The phase and the damping low-pass, one frame after the other.
    float lp[most];
    for (int t = 0; t < run; ++t)
    {
        advancePhase (lfoPhase, 0.37, sampleRate);
        lp[t] = dampingStep (lowPass[0], (wetL[t] + wetR[t]) / 2.0f, c.oneMinusPole);
        lowPass[0] = std::isfinite (lowPass[0]) ? lowPass[0] : 0.0f;
    }

    float written[most];
    for (int t = 0; t < run; ++t)
        written[t] = lp[t] * p[12] + (left[t] + right[t]) / 2.0f;
    // The single mono line is written once per frame, after all four taps have been read for the
    // run.
    mainLines[0].writeRun (written, run);

    for (int t = 0; t < run; ++t)
    {
        const Frame f { left[t], right[t], wetL[t], wetR[t] };
        // Each frame is mixed through mixFrame with its dry pair and its unwidened wet pair. The
        // dry values are copied into f before they are overwritten.
        mixFrame (f, left[t], right[t]);
    }
}

VYK_WIDE_VECTORS void TimeEngine::multiTapRunWide (float* left, float* right, int run) noexcept
{
    multiTapRunBody (left, right, run);
}

void TimeEngine::multiTapRunBaseline (float* left, float* right, int run) noexcept
{
    multiTapRunBody (left, right, run);
}
} // namespace vyksuite

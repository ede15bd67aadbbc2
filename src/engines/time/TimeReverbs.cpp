// The six reverbs: chamber (31), plate (32), spring (33), room (34), hall (35) and shimmer (40).
#include "TimeBlocks.h"
#include "TimeEngine.h"
#include "../WideVectors.h"

#include <algorithm>
#include <cmath>

namespace vyksuite
{
using namespace timeblocks;

namespace
{
/** The hall's eight combs sweep with phase offsets of 0.137 of a cycle apiece. */
struct CombOffsets
{
    double sine[8], cosine[8];
};

const CombOffsets combOffsets = []
{
    CombOffsets o {};
    for (int k = 0; k < 8; ++k)
    {
        o.sine[k] = std::sin (twoPi * 0.137 * k);
        o.cosine[k] = std::cos (twoPi * 0.137 * k);
    }
    return o;
}();
} // namespace

void TimeEngine::reverbCoefficients() noexcept
{
    // Each case fills the shared coefficient block c from the parameters p and the sample rate;
    // the per-frame and run paths below read only c and p. An unknown product id leaves c as it
    // was.
    const double s = sampleRate;
    switch (productId)
    {
        case 31:
        case 34:
        case 40:
        {
            // The three network reverbs read their settings from different slots. The chamber uses
            // size p[0], decay p[1], damping p[3] and predelay p[2]. The room uses size p[0],
            // decay p[3], damping p[2] and predelay p[4]. The shimmer uses size p[4], decay p[1]
            // and damping p[3], and has no predelay.
            const bool room = productId == 34;
            const int lines = room ? 4 : 8;
            const float size = productId == 40 ? p[4] : p[0];
            const float decay = room ? p[3] : p[1];
            const float damping = room ? p[2] : p[3];
            const float predelayMs = productId == 31 ? p[2] : (room ? p[4] : 0.0f);

            c.oneMinusPole = 1.0 - dampingPole (damping, s);
            // Predelay counts as on from 0.001 ms upward. The shimmer never takes it, whatever its
            // parameters.
            c.predelayed = productId != 40 && ! (predelayMs < 0.001f);
            // The tap is set even when the predelay is off, and it is clamped to at least one
            // sample back, so a read never lands on the slot about to be written.
            c.predelay = mainLines[0].tapAt (std::max (1.0, ms (predelayMs)));
            for (int k = 0; k < lines; ++k)
            {
                const auto kk = static_cast<std::size_t> (k);
                // With size 1 the chamber and shimmer lines run from 23 ms (k = 0) to 23 + 7 ×
                // 9.71 = 90.97 ms (k = 7). The room's four lines run 11, 17.83, 24.66 and 31.49
                // ms.
                const double lineMs = room ? (11.0 + 6.83 * k) * size : (23.0 + 9.71 * k) * size;
                c.lineTap[kk] = bankLines[0].tapAt (ms (lineMs));
                // Each line's loop gain comes from its own length in samples, so lines of
                // different lengths share one decay setting.
                c.loopGain[kk] = decayGain (ms (lineMs), decay, s);
            }
            // These are the taps of the two input diffusers, one per side, which runNetwork and
            // networkRunBody use.
            c.extraTap[0] = shortLines[0].tapAt (ms (3.7));
            c.extraTap[1] = shortLines[0].tapAt (ms (6.1));
            if (room)
            {
                for (int j = 0; j < 6; ++j)
                {
                    // Left image taps sit at (3.1 + 4.7 j) × size and right ones 1.7 ms later.
                    // With size 1 and no predelay, left is 3.1 … 26.6 ms and right is 4.8 … 28.3
                    // ms. The main lines hold the input before any predelay, so the predelay is
                    // added to each tap.
                    c.extraTap[static_cast<std::size_t> (2 + j)] = mainLines[0].tapAt (ms ((3.1 + 4.7 * j) * size + predelayMs));
                    c.extraTap[static_cast<std::size_t> (8 + j)] = mainLines[0].tapAt (ms ((4.8 + 4.7 * j) * size + predelayMs));
                }
            }
            if (productId == 40)
            {
                // p[0] is a shift in semitones: 12 gives a ratio of 2, and 0 gives 1 and a step of
                // 0.
                const double ratio = std::pow (2.0, p[0] / 12.0);
                // step[0] is the phase increment per sample over a 60 ms window. For ratio 2 at 48
                // kHz it is −1/2880, so the delay shrinks by 2880 samples over 2880 samples and
                // the read moves at twice the write speed.
                c.step[0] = (1.0 - ratio) / (0.06 * s);
                // step[1] is the window length in samples and step[2] the 2 ms floor of the delay.
                // The pitch taps therefore read between 2 and 62 ms back.
                c.step[1] = 0.06 * s;
                c.step[2] = 0.002 * s;
            }
            break;
        }

        case 32:
            c.oneMinusPole = 1.0 - dampingPole (p[3], s);
            c.predelayed = ! (p[2] < 0.001f);
            c.predelay = mainLines[0].tapAt (std::max (1.0, ms (p[2])));
            // Each tank's gain is sized for a loop of 79 ms (or 93 ms) plus 29 ms, both converted
            // to samples. All three terms are scaled by s.
            c.loopGain[0] = decayGain (0.079 * s + 0.029 * s, p[0], s);
            c.loopGain[1] = decayGain (0.093 * s + 0.029 * s, p[0], s);
            // Taps 0–3 are the four input all-passes, two in series per side. Taps 4 and 5 are the
            // in-loop all-passes of tank 0 and tank 1. Taps 6 and 7 are fixed output reads from
            // the tank lines themselves.
            c.extraTap[0] = shortLines[0].tapAt (ms (4.7));
            c.extraTap[1] = shortLines[0].tapAt (ms (9.3));
            c.extraTap[2] = shortLines[0].tapAt (ms (6.0));
            c.extraTap[3] = shortLines[0].tapAt (ms (11.4));
            c.extraTap[4] = shortLines[0].tapAt (ms (23.0));
            c.extraTap[5] = shortLines[0].tapAt (ms (29.0));
            c.extraTap[6] = bankLines[0].tapAt (ms (39.0));
            c.extraTap[7] = bankLines[0].tapAt (ms (46.0));
            // Modulation depth in milliseconds: p[4] = 1 swings the tank reads by ±0.6 ms.
            c.step[0] = 0.6 * p[4];
            break;

        case 33:
            c.oneMinusPole = 1.0 - dampingPole (p[2], s);
            c.predelayed = false;
            for (int k = 0; k < 3; ++k)
            {
                const auto kk = static_cast<std::size_t> (k);
                // Size p[0] shortens the waveguides. At p[0] = 0 they are 41.85, 59.4 and 76.95
                // ms; at p[0] = 1 they are 0.65 of that, namely 20.15, 28.6 and 37.05 ms.
                const double lineDelay = ms ((31.0 + 13.0 * k) * (1.35 - 0.7 * p[0]));
                c.lineTap[kk] = bankLines[0].tapAt (lineDelay);
                c.loopGain[kk] = decayGain (lineDelay, p[1], s);
                // Each waveguide gets four dispersion all-passes spaced u apart from 0.35 ms. For
                // k = 0 they sit at 0.35, 0.52, 0.69 and 0.86 ms, so some are only a few samples
                // long.
                const double u = 0.13 * k + 0.17;
                for (int i = 0; i < 4; ++i)
                    c.extraTap[static_cast<std::size_t> (4 * k + i)] = shortLines[0].tapAt (ms (i * u + 0.35));
            }
            break;

        case 35:
            c.oneMinusPole = 1.0 - dampingPole (p[4], s);
            c.predelayed = ! (p[5] < 0.001f);
            c.predelay = mainLines[0].tapAt (std::max (1.0, ms (p[5])));
            for (int k = 0; k < 8; ++k)
            {
                const auto kk = static_cast<std::size_t> (k);
                // The hall keeps fractional sample delays instead of taps, because its reads are
                // swept every sample. With size 1 they span 41 to 96.37 ms.
                c.lineDelay[kk] = ms ((41.0 + 7.91 * k) * p[0]);
                c.loopGain[kk] = decayGain (c.lineDelay[kk], p[1], s);
            }
            c.extraTap[0] = shortLines[0].tapAt (ms (12.7));
            c.extraTap[1] = shortLines[0].tapAt (ms (4.3));
            c.extraTap[2] = shortLines[0].tapAt (ms (14.7));
            c.extraTap[3] = shortLines[0].tapAt (ms (5.3));
            // Sweep depth in milliseconds: p[2] = 1 gives ±0.7 ms.
            c.step[0] = 0.7 * p[2];
            break;

        default: break;
    }
}

void TimeEngine::predelayStage (const Frame& f, bool withPredelay, float& preL, float& preR) noexcept
{
    // The main lines always record the input; the room reads its early taps from them.
    if (withPredelay && c.predelayed)
    {
        // Both channels share the one predelay tap. The read comes before this frame's write, so
        // the tap counts back from the previous frame.
        preL = mainLines[0].read (c.predelay);
        preR = mainLines[1].read (c.predelay);
    }
    else
    {
        preL = f.dryL;
        preR = f.dryR;
    }
    mainLines[0].write (f.dryL);
    mainLines[1].write (f.dryR);
    // The LFO phase advances once per frame here. That makes every reverb that calls this stage
    // tick the shared lfoPhase at the same rate.
    advancePhase (lfoPhase, 0.19, sampleRate);
}

void TimeEngine::runNetwork (Frame& f, int lines, float diffusion, bool withPredelay, float& accumulatorL, float& accumulatorR) noexcept
{
    float preL, preR;
    predelayStage (f, withPredelay, preL, preR);

    // One diffuser per side. The even lines are fed from dL and the odd ones from dR further down.
    const float dL = allPass (shortLines[0], c.extraTap[0], diffusion, preL);
    const float dR = allPass (shortLines[1], c.extraTap[1], diffusion, preR);

    float sum = 0.0f;
    for (int k = 0; k < lines; ++k)
    {
        const auto kk = static_cast<std::size_t> (k);
        // lowPass[k] is the damping memory for line k; dampingStep updates it and returns the
        // damped sample. The sum of all damped outputs drives both the reflection and the shimmer.
        sum += dampingStep (lowPass[kk], bankLines[kk].read (c.lineTap[kk]), c.oneMinusPole);
    }
    const float n = static_cast<float> (lines);

    // The shimmer's pitch shifter: two taps a half window apart sweep through the auxiliary
    // line, crossfaded by a raised cosine so each fades out before it jumps.
    float pitched = 0.0f;
    const bool shimmer = productId == 40;
    if (shimmer)
    {
        double& q = secondPhase[0];
        q += c.step[0];
        // q stays in [0, 1). A negative step (upward shift) wraps from 0 up to just below 1.
        q -= std::floor (q);
        double q2 = q + 0.5;
        q2 -= std::floor (q2);
        // Reads happen before the auxiliary line is written with the mean line output. The delay
        // never falls below max(1, step[2]), so the newest sample is never read back.
        const float u1 = auxLines[0].read (std::max (1.0, q * c.step[1] + c.step[2]));
        const float u2 = auxLines[0].read (std::max (1.0, q2 * c.step[1] + c.step[2]));
        auxLines[0].write (sum / n);
        // The weight h is 0 at q = 0, where u1's delay jumps, and 1 at q = 0.5, where u2 jumps. At
        // q = 0.25 both taps count half.
        const double h = 0.5 - 0.5 * fastmath::fastCos (twoPi * q);
        pitched = static_cast<float> (u2 * (1.0 - h) + u1 * h);
    }

    // lp - 2S/n is the Householder reflection of the line outputs.
    const float twoMean = 2.0f * sum / n;
    // Only the shimmer uses p[2] as feedback; it splits the loop between the reflected lines and
    // the pitched signal.
    const float feedback = p[2];
    float a0 = 0.0f, a1 = 0.0f;
    for (int k = 0; k < lines; ++k)
    {
        const auto kk = static_cast<std::size_t> (k);
        const bool even = k % 2 == 0;
        const float din = even ? dL : dR;
        const float lp = lowPass[kk];
        if (shimmer)
        {
            // The pitched signal enters with opposite signs on even and odd lines, so it cancels
            // in the mean the auxiliary line records.
            const float scattered = even ? (lp - twoMean) * (1.0f - feedback) - feedback * pitched
                                         : (lp - twoMean) * (1.0f - feedback) + feedback * pitched;
            bankLines[kk].write (0.3f * din + c.loopGain[kk] * scattered);
        }
        else
        {
            // For n = 8 each line is fed back as gain × (lp − S/4) plus 0.3 of its side's diffused
            // input. For n = 4 the reflected term is lp − S/2.
            bankLines[kk].write (c.loopGain[kk] * (lp - twoMean) + 0.3f * din);
        }
        (even ? a0 : a1) += 0.4f * lp;
    }
    // Even lines make up the left accumulator and odd lines the right, each weighted by 0.4 of the
    // damped output.
    accumulatorL = a0;
    accumulatorR = a1;
}

void TimeEngine::processChamber (Frame& f) noexcept
{
    float a0, a1;
    // The chamber takes diffusion from p[4] and width from p[5].
    runNetwork (f, 8, p[4], true, a0, a1);
    widthStage (a0, a1, p[5], f.wetL, f.wetR);
}

void TimeEngine::processShimmer (Frame& f) noexcept
{
    float a0, a1;
    // The shimmer has a fixed diffusion of 0.65 and bypasses the predelay.
    runNetwork (f, 8, 0.65f, false, a0, a1);
    widthStage (a0, a1, p[5], f.wetL, f.wetR);
}

void TimeEngine::processRoom (Frame& f) noexcept
{
    float a0, a1;
    // The room runs four lines with a fixed diffusion of 0.65.
    runNetwork (f, 4, 0.65f, true, a0, a1);

    // Early reflections: six image taps per side, read after this frame's writes.
    float earlyL = 0.0f, earlyR = 0.0f;
    for (int j = 0; j < 6; ++j)
    {
        // Image gains fall from 0.24 (j = 0) to 0.115 (j = 5).
        const float gain = 0.24f - 0.025f * static_cast<float> (j);
        earlyL += gain * mainLines[static_cast<std::size_t> (j % 2)].read (c.extraTap[static_cast<std::size_t> (2 + j)]);
        earlyR += gain * mainLines[static_cast<std::size_t> ((j + 1) % 2)].read (c.extraTap[static_cast<std::size_t> (8 + j)]);
    }
    // p[1] crossfades early and late sound. At 0 only the images are heard, at 1 only the network,
    // and at 0.5 half of each.
    const float late = p[1];
    widthStage (earlyL * (1.0f - late) + a0 * late, earlyR * (1.0f - late) + a1 * late, p[5], f.wetL, f.wetR);
}

void TimeEngine::processPlate (Frame& f) noexcept
{
    float preL, preR;
    predelayStage (f, true, preL, preR);

    const float diffusion = p[1];
    // Each side passes through two all-passes in series, using taps 0 then 1 on the left and 2
    // then 3 on the right.
    const float dL = allPass (shortLines[1], c.extraTap[1], diffusion, allPass (shortLines[0], c.extraTap[0], diffusion, preL));
    const float dR = allPass (shortLines[3], c.extraTap[3], diffusion, allPass (shortLines[2], c.extraTap[2], diffusion, preR));

    // The two tank reads swing ±step[0] ms around 79 and 93 ms, a quarter cycle apart.
    const float t0 = bankLines[0].read (ms (79.0 + c.step[0] * fastmath::fastSin (twoPi * lfoPhase)));
    const float t1 = bankLines[1].read (ms (93.0 + c.step[0] * fastmath::fastCos (twoPi * lfoPhase)));  // the sine a quarter on
    const float lp0 = dampingStep (lowPass[0], t0, c.oneMinusPole);
    const float lp1 = dampingStep (lowPass[1], t1, c.oneMinusPole);

    // The two tanks feed each other through their damped outputs.
    bankLines[0].write (allPass (shortLines[4], c.extraTap[4], diffusion, c.loopGain[0] * lp1 + 0.5f * dL));
    // bankLines[1] has not been written yet this frame, whereas out1 reads bankLines[0] just after
    // its write. plateRunBody mirrors this with read offsets 0 and 1.
    const float out0 = lp0 + 0.3f * bankLines[1].read (c.extraTap[6]);
    bankLines[1].write (allPass (shortLines[5], c.extraTap[5], diffusion, c.loopGain[1] * lp0 + 0.5f * dR));
    const float out1 = lp1 + 0.3f * bankLines[0].read (c.extraTap[7]);

    widthStage (out0, out1, p[5], f.wetL, f.wetR);
}

VYK_ALWAYS_INLINE void TimeEngine::predelayRun (const float* left, const float* right, int run, float* preL, float* preR, double* angle) noexcept
{
    // One frame after the other when the predelay is shorter than the run.
    if (c.predelayed && c.predelay.whole <= run)
    {
        for (int k = 0; k < run; ++k)
        {
            preL[k] = mainLines[0].read (c.predelay);
            preR[k] = mainLines[1].read (c.predelay);
            mainLines[0].write (left[k]);
            mainLines[1].write (right[k]);
        }
    }
    else
    {
        if (c.predelayed)
        {
            mainLines[0].readRun (c.predelay, 0, run, preL);
            mainLines[1].readRun (c.predelay, 0, run, preR);
        }
        else
        {
            std::copy (left, left + run, preL);
            std::copy (right, right + run, preR);
        }
        // After the block read, the whole input run is recorded, so the main lines advance by run
        // samples on both branches.
        mainLines[0].writeRun (left, run);
        mainLines[1].writeRun (right, run);
    }
    // Each frame gets the angle 2π × what advancePhase returns, which keeps the LFO in step with
    // predelayStage's per-frame ticks.
    for (int k = 0; k < run; ++k)
        angle[k] = twoPi * advancePhase (lfoPhase, 0.19, sampleRate);
}

int TimeEngine::plateRunLength() const noexcept
{
    // A run reads each line before it writes it, so every read must lie further back than
    // the run is long: the all-passes' taps, the tank reads (the later one of the second
    // tank is read after its write, one place on) and the modulated reads, which come no
    // nearer than 79 ms less their depth (a hair of margin for the sine's rounding).
    int longest = maxRunLength;
    // For each all-pass tap and the first fixed read, the run must be at least one sample shorter
    // than the tap.
    for (std::size_t t = 0; t < 7; ++t)
        longest = std::min (longest, c.extraTap[t].whole - 1);
    longest = std::min (longest, c.extraTap[7].whole - 2);
    // The 1.001 factor widens the depth slightly. For example, step[0] = 3 ms puts the nearest
    // modulated read at 79 − 3.003 = 75.997 ms back.
    const double nearest = ms (79.0 - 1.001 * std::abs (c.step[0]));
    longest = std::min (longest, static_cast<int> (std::max (0.0, std::floor (nearest) - 1.0)));
    // A result of 0 means no block fits: some read lies too near for even one frame.
    return std::max (longest, 0);
}

VYK_ALWAYS_INLINE void TimeEngine::plateRunBody (float* left, float* right, int run) noexcept
{
    constexpr int most = maxRunLength;
    // All scratch buffers sit on the stack at maxRunLength. A run longer than that, or longer than
    // plateRunLength(), would not match the per-frame path.
    float preL[most], preR[most];
    double angle[most];
    predelayRun (left, right, run, preL, preR, angle);

    const float diffusion = p[1];
    float once[most], dL[most], dR[most];
    // once is scratch shared by both sides; the left chain is finished before the right chain
    // overwrites it.
    allPassRun (shortLines[0], c.extraTap[0], diffusion, preL, once, run);
    allPassRun (shortLines[1], c.extraTap[1], diffusion, once, dL, run);
    allPassRun (shortLines[2], c.extraTap[2], diffusion, preR, once, run);
    allPassRun (shortLines[3], c.extraTap[3], diffusion, once, dR, run);

    // The modulated tank reads, side by side.
    float t0[most], t1[most];
    {
        // Per-frame fractional delays, taken from the same angles predelayRun stored, so a run
        // sweeps exactly as the same frames would one by one.
        double delay0[most], delay1[most];
        for (int k = 0; k < run; ++k)
        {
            delay0[k] = ms (79.0 + c.step[0] * fastmath::fastSin (angle[k]));
            delay1[k] = ms (93.0 + c.step[0] * fastmath::fastCos (angle[k]));
        }
        bankLines[0].readRun (delay0, run, t0);
        bankLines[1].readRun (delay1, run, t1);
    }

    // The damping low-passes, one frame after the other; a memory that overflowed starts
    // again from 0 after its frame.
    float lp0[most], lp1[most];
    for (int k = 0; k < run; ++k)
    {
        lp0[k] = dampingStep (lowPass[0], t0[k], c.oneMinusPole);
        lp1[k] = dampingStep (lowPass[1], t1[k], c.oneMinusPole);
        lowPass[0] = std::isfinite (lowPass[0]) ? lowPass[0] : 0.0f;
        lowPass[1] = std::isfinite (lowPass[1]) ? lowPass[1] : 0.0f;
    }

    // The tanks' fixed reads: the second one's comes after the first tank's write.
    float late0[most], late1[most];
    bankLines[1].readRun (c.extraTap[6], 0, run, late0);
    // Offset 1 matches the per-frame order, where the second fixed read of tank 0 comes after tank
    // 0's write.
    bankLines[0].readRun (c.extraTap[7], 1, run, late1);

    // feed is reused: the tank-0 input is used up by the all-pass and written before the tank-1
    // input replaces it.
    float feed[most] {}, fed[most];
    for (int k = 0; k < run; ++k)
        feed[k] = c.loopGain[0] * lp1[k] + 0.5f * dL[k];
    allPassRun (shortLines[4], c.extraTap[4], diffusion, feed, fed, run);
    // Tank 0 is written before tank 1, as in processPlate, so each all-pass state advances in the
    // same order.
    bankLines[0].writeRun (fed, run);
    for (int k = 0; k < run; ++k)
        feed[k] = c.loopGain[1] * lp0[k] + 0.5f * dR[k];
    allPassRun (shortLines[5], c.extraTap[5], diffusion, feed, fed, run);
    bankLines[1].writeRun (fed, run);

    float out0[most], out1[most];
    for (int k = 0; k < run; ++k)
    {
        out0[k] = lp0[k] + 0.3f * late0[k];
        out1[k] = lp1[k] + 0.3f * late1[k];
    }
    // The two outputs, width p[5] and mixAmount() are handed to widthAndMixRun together with the
    // input buffers.
    widthAndMixRun (left, right, out0, out1, p[5], mixAmount(), run);
}

VYK_WIDE_VECTORS void TimeEngine::plateRunWide (float* left, float* right, int run) noexcept
{
    // plateRunBody is always inlined, so this wrapper and the baseline one each build their own
    // copy of the body, this one under VYK_WIDE_VECTORS.
    plateRunBody (left, right, run);
}

void TimeEngine::plateRunBaseline (float* left, float* right, int run) noexcept
{
    plateRunBody (left, right, run);
}

void TimeEngine::processSpring (Frame& f) noexcept
{
    float preL, preR;
    // Called with predelay off only so the main lines keep recording and lfoPhase keeps ticking.
    // The spring itself takes its input below.
    predelayStage (f, false, preL, preR);

    // The waveguides are fed by the cleaned input itself, not by a predelay.
    const float input = 0.3f * (f.dryL + f.dryR);
    const float drive = p[4];
    const float dispersion = p[3];
    float w[3];
    for (int k = 0; k < 3; ++k)
    {
        const auto kk = static_cast<std::size_t> (k);
        w[k] = bankLines[kk].read (c.lineTap[kk]);
        const float lp = dampingStep (lowPass[kk], w[k], c.oneMinusPole);
        // Scaling by drive before saturate and dividing after keeps small signals near unit gain,
        // while a higher drive clips the loop sooner.
        float x = saturate ((input + lp * c.loopGain[kk]) * drive) / drive;
        for (int i = 0; i < 4; ++i)
        {
            const auto line = static_cast<std::size_t> (4 * k + i);
            // Four all-passes in series with coefficient p[3] smear the waveguide's sound in time
            // before it is written back.
            x = allPass (shortLines[line], c.extraTap[line], dispersion, x);
        }
        bankLines[kk].write (x);
    }
    // The left output is 0.5 w0 − 0.25 w1 + 0.5 w2 and the right mirrors the first two weights.
    // With all three waveguides at 1, both sides give 0.75.
    widthStage (0.5f * w[0] - 0.25f * w[1] + 0.5f * w[2], -0.25f * w[0] + 0.5f * w[1] + 0.5f * w[2], p[5], f.wetL, f.wetR);
}

void TimeEngine::processHall (Frame& f) noexcept
{
    float preL, preR;
    predelayStage (f, true, preL, preR);

    // sin (2 pi (phase + 0.137 k)) by the angle sum: two calls instead of eight.
    const double sine = fastmath::fastSin (twoPi * lfoPhase);
    const double cosine = fastmath::fastCos (twoPi * lfoPhase);
    float a0 = 0.0f, a1 = 0.0f;
    for (int k = 0; k < 8; ++k)
    {
        const auto kk = static_cast<std::size_t> (k);
        // By the angle sum this is sin(2π(lfoPhase + 0.137 k)). Comb 0 takes the plain sine
        // because its offset sine is 0 and its cosine is 1.
        const double sweep = sine * combOffsets.cosine[k] + cosine * combOffsets.sine[k];
        // The swept delay is clamped to at least one sample, so a deep sweep on a short comb still
        // reads behind the write.
        const float v = bankLines[kk].read (std::max (1.0, c.lineDelay[kk] + ms (c.step[0] * sweep)));
        const float lp = dampingStep (lowPass[kk], v, c.oneMinusPole);
        const bool even = k % 2 == 0;
        // The combs feed back their damped output but add 0.35 of the undamped read to the output
        // sums.
        bankLines[kk].write (lp * c.loopGain[kk] + 0.22f * (even ? preL : preR));
        (even ? a0 : a1) += 0.35f * v;
    }
    // Each side goes through two output all-passes, 0.65 then 0.55. The hall's width comes from
    // p[3], not p[5].
    const float left = allPass (shortLines[1], c.extraTap[1], 0.55f, allPass (shortLines[0], c.extraTap[0], 0.65f, a0));
    const float right = allPass (shortLines[3], c.extraTap[3], 0.55f, allPass (shortLines[2], c.extraTap[2], 0.65f, a1));
    widthStage (left, right, p[3], f.wetL, f.wetR);
}
int TimeEngine::networkRunLength() const noexcept
{
    // Every line is read before the run writes it: the diffusers' and the network's taps,
    // and the shimmer's pitch-shifting taps, which come no nearer than 2 ms. The room's early
    // taps are read after the main lines' writes, from at least two places back.
    const bool room = productId == 34;
    const int lines = room ? 4 : 8;
    // The two diffusers and every active line tap each cap the run at one less than their length.
    int longest = std::min ({ maxRunLength, c.extraTap[0].whole - 1, c.extraTap[1].whole - 1 });
    for (std::size_t k = 0; k < static_cast<std::size_t> (lines); ++k)
        longest = std::min (longest, c.lineTap[k].whole - 1);
    if (room)
        for (std::size_t t = 2; t < 14; ++t)
            if (c.extraTap[t].whole < 2)
                return 0;
    if (productId == 40)
        longest = std::min (longest, static_cast<int> (std::floor (c.step[2])) - 1);
    return std::max (longest, 0);
}

VYK_ALWAYS_INLINE void TimeEngine::networkRunBody (float* left, float* right, int run) noexcept
{
    constexpr int most = maxRunLength;
    const bool room = productId == 34, shimmer = productId == 40;
    const int lines = room ? 4 : 8;
    const auto count = static_cast<std::size_t> (lines);
    // Only the chamber's diffusion is a parameter (p[4]); the room and shimmer use 0.65, as their
    // per-frame paths do.
    const float diffusion = productId == 31 ? p[4] : 0.65f;

    float preL[most], preR[most];
    double angle[most];
    predelayRun (left, right, run, preL, preR, angle);

    float dL[most], dR[most];
    allPassRun (shortLines[0], c.extraTap[0], diffusion, preL, dL, run);
    allPassRun (shortLines[1], c.extraTap[1], diffusion, preR, dR, run);

    // The lines' outputs through their damping low-passes, one frame after the other and
    // the lines side by side; a memory that overflowed starts again from 0 after its frame.
    float out[8][most], lp[8][most], sum[most];
    for (std::size_t k = 0; k < count; ++k)
        bankLines[k].readRun (c.lineTap[k], 0, run, out[k]);
    for (int n = 0; n < run; ++n)
    {
        float s = 0.0f;
        for (std::size_t k = 0; k < count; ++k)
        {
            lp[k][n] = dampingStep (lowPass[k], out[k][n], c.oneMinusPole);
            lowPass[k] = std::isfinite (lowPass[k]) ? lowPass[k] : 0.0f;
            s += lp[k][n];
        }
        sum[n] = s;
    }
    const auto n = static_cast<float> (lines);

    // The shimmer's pitch shifter.
    float pitched[most];
    if (shimmer)
    {
        double q[most], q2[most], delay1[most], delay2[most];
        // Phases advance strictly in sequence, as per frame; only the delay reads and the
        // crossfade are done across the run.
        for (int t = 0; t < run; ++t)
        {
            double& phase = secondPhase[0];
            phase += c.step[0];
            phase -= std::floor (phase);
            q[t] = phase;
            double other = phase + 0.5;
            other -= std::floor (other);
            q2[t] = other;
        }
        for (int t = 0; t < run; ++t)
        {
            delay1[t] = std::max (1.0, q[t] * c.step[1] + c.step[2]);
            delay2[t] = std::max (1.0, q2[t] * c.step[1] + c.step[2]);
        }
        float u1[most], u2[most], mean[most];
        // Both pitch taps are read across the run before its means are written, which is valid
        // because networkRunLength keeps the run shorter than step[2].
        auxLines[0].readRun (delay1, run, u1);
        auxLines[0].readRun (delay2, run, u2);
        for (int t = 0; t < run; ++t)
            mean[t] = sum[t] / n;
        auxLines[0].writeRun (mean, run);
        for (int t = 0; t < run; ++t)
        {
            const double h = 0.5 - 0.5 * fastmath::fastCos (twoPi * q[t]);
            pitched[t] = static_cast<float> (u2[t] * (1.0 - h) + u1[t] * h);
        }
    }

    // lp - 2S/n is the Householder reflection of the line outputs.
    const float feedback = p[2];
    float a0[most] = {}, a1[most] = {};
    for (std::size_t k = 0; k < count; ++k)
    {
        const bool even = k % 2 == 0;
        const float* const din = even ? dL : dR;
        float* const accumulator = even ? a0 : a1;
        float written[most];
        for (int t = 0; t < run; ++t)
        {
            // The reflection uses each frame's own sum, since all lines were damped frame by frame
            // above.
            const float twoMean = 2.0f * sum[t] / n;
            if (shimmer)
            {
                const float scattered = even ? (lp[k][t] - twoMean) * (1.0f - feedback) - feedback * pitched[t]
                                             : (lp[k][t] - twoMean) * (1.0f - feedback) + feedback * pitched[t];
                written[t] = 0.3f * din[t] + c.loopGain[k] * scattered;
            }
            else
            {
                written[t] = c.loopGain[k] * (lp[k][t] - twoMean) + 0.3f * din[t];
            }
            accumulator[t] += 0.4f * lp[k][t];
        }
        // Each line is written only after all of its frames are computed. This relies on every
        // line's reads for the run already being done.
        bankLines[k].writeRun (written, run);
    }

    if (room)
    {
        // Early reflections: six image taps per side, as each frame read them after its write.
        float earlyL[most] = {}, earlyR[most] = {};
        for (int j = 0; j < 6; ++j)
        {
            const float gain = 0.24f - 0.025f * static_cast<float> (j);
            float tapL[most], tapR[most];
            // The main lines already hold this whole run. Offset 1 − run places each frame's read
            // where it was just after that frame's own write.
            mainLines[static_cast<std::size_t> (j % 2)].readRun (c.extraTap[static_cast<std::size_t> (2 + j)], 1 - run, run, tapL);
            mainLines[static_cast<std::size_t> ((j + 1) % 2)].readRun (c.extraTap[static_cast<std::size_t> (8 + j)], 1 - run, run, tapR);
            for (int t = 0; t < run; ++t)
            {
                earlyL[t] += gain * tapL[t];
                earlyR[t] += gain * tapR[t];
            }
        }
        const float late = p[1];
        for (int t = 0; t < run; ++t)
        {
            // This is the same early/late crossfade by p[1] as in processRoom, before width and
            // mix.
            a0[t] = earlyL[t] * (1.0f - late) + a0[t] * late;
            a1[t] = earlyR[t] * (1.0f - late) + a1[t] * late;
        }
    }
    widthAndMixRun (left, right, a0, a1, p[5], mixAmount(), run);
}

VYK_WIDE_VECTORS void TimeEngine::networkRunWide (float* left, float* right, int run) noexcept
{
    networkRunBody (left, right, run);
}

void TimeEngine::networkRunBaseline (float* left, float* right, int run) noexcept
{
    networkRunBody (left, right, run);
}

int TimeEngine::springRunLength() const noexcept
{
    // The waveguides are read before the run writes them; their all-passes, some only a few
    // samples long, go frame by frame where they must.
    int longest = maxRunLength;
    for (std::size_t k = 0; k < 3; ++k)
        longest = std::min (longest, c.lineTap[k].whole - 1);
    return std::max (longest, 0);
}

VYK_ALWAYS_INLINE void TimeEngine::springRunBody (float* left, float* right, int run) noexcept
{
    constexpr int most = maxRunLength;
    float preL[most], preR[most];
    double angle[most];
    predelayRun (left, right, run, preL, preR, angle);

    // The waveguides are fed by the cleaned input itself, not by a predelay.
    float input[most];
    // The spring's input is taken from the raw left and right buffers before widthAndMixRun
    // overwrites them.
    for (int t = 0; t < run; ++t)
        input[t] = 0.3f * (left[t] + right[t]);

    float w[3][most], lp[3][most];
    for (std::size_t k = 0; k < 3; ++k)
        bankLines[k].readRun (c.lineTap[k], 0, run, w[k]);
    for (int t = 0; t < run; ++t)
    {
        for (std::size_t k = 0; k < 3; ++k)
        {
            lp[k][t] = dampingStep (lowPass[k], w[k][t], c.oneMinusPole);
            lowPass[k] = std::isfinite (lowPass[k]) ? lowPass[k] : 0.0f;
        }
    }

    const float drive = p[4];
    const float dispersion = p[3];
    for (std::size_t k = 0; k < 3; ++k)
    {
        float x[most], y[most];
        for (int t = 0; t < run; ++t)
            x[t] = saturateSideBySide ((input[t] + lp[k][t] * c.loopGain[k]) * drive) / drive;
        // The pair steps ping-pong from x to y and back to x, so after four all-passes the result
        // sits in x again.
        for (std::size_t i = 0; i < 4; i += 2)
        {
            allPassRun (shortLines[4 * k + i], c.extraTap[4 * k + i], dispersion, x, y, run);
            allPassRun (shortLines[4 * k + i + 1], c.extraTap[4 * k + i + 1], dispersion, y, x, run);
        }
        bankLines[k].writeRun (x, run);
    }

    float a[most], b[most];
    for (int t = 0; t < run; ++t)
    {
        a[t] = 0.5f * w[0][t] - 0.25f * w[1][t] + 0.5f * w[2][t];
        b[t] = -0.25f * w[0][t] + 0.5f * w[1][t] + 0.5f * w[2][t];
    }
    widthAndMixRun (left, right, a, b, p[5], mixAmount(), run);
}

VYK_WIDE_VECTORS void TimeEngine::springRunWide (float* left, float* right, int run) noexcept
{
    springRunBody (left, right, run);
}

void TimeEngine::springRunBaseline (float* left, float* right, int run) noexcept
{
    springRunBody (left, right, run);
}

int TimeEngine::hallRunLength() const noexcept
{
    // The combs read no nearer than their shortest delay less the sweep (a hair of margin
    // for the sine's rounding), and the output all-passes at their taps.
    double shortest = c.lineDelay[0];
    // The sweep can shorten any comb's delay, so the limit starts from the smallest of them.
    for (const double d : c.lineDelay)
        shortest = std::min (shortest, d);
    // For example, with size 1 the shortest comb is 41 ms, and with p[2] = 1 the nearest read lies
    // ms(41) less ms(0.7007) back.
    const double nearest = shortest - ms (1.001 * std::abs (c.step[0]));
    int longest = std::min (maxRunLength, static_cast<int> (std::max (0.0, std::floor (nearest) - 1.0)));
    // Taps 0–3 are the four output all-passes; each caps the run below its length.
    for (std::size_t t = 0; t < 4; ++t)
        longest = std::min (longest, c.extraTap[t].whole - 1);
    return std::max (longest, 0);
}

VYK_ALWAYS_INLINE void TimeEngine::hallRunBody (float* left, float* right, int run) noexcept
{
    constexpr int most = maxRunLength;
    float preL[most], preR[most];
    double angle[most];
    predelayRun (left, right, run, preL, preR, angle);

    double sine[most], cosine[most];
    for (int n = 0; n < run; ++n)
    {
        sine[n] = fastmath::fastSin (angle[n]);
        cosine[n] = fastmath::fastCos (angle[n]);
    }

    // Each comb's swept reads for the run.
    float v[8][most];
    for (std::size_t k = 0; k < 8; ++k)
    {
        double delays[most];
        for (int n = 0; n < run; ++n)
        {
            const double sweep = sine[n] * combOffsets.cosine[k] + cosine[n] * combOffsets.sine[k];
            // The same clamp to one sample as processHall, with comb k's fixed phase offset added
            // through the angle sum.
            delays[n] = std::max (1.0, c.lineDelay[k] + ms (c.step[0] * sweep));
        }
        bankLines[k].readRun (delays, run, v[k]);
    }

    // The eight damping low-passes, one frame after the other and side by side; a memory
    // that overflowed starts again from 0 after its frame.
    float lp[8][most];
    for (int n = 0; n < run; ++n)
    {
        for (std::size_t k = 0; k < 8; ++k)
        {
            lp[k][n] = dampingStep (lowPass[k], v[k][n], c.oneMinusPole);
            lowPass[k] = std::isfinite (lowPass[k]) ? lowPass[k] : 0.0f;
        }
    }

    float a0[most] = {}, a1[most] = {};
    for (std::size_t k = 0; k < 8; ++k)
    {
        const bool even = k % 2 == 0;
        const float* const pre = even ? preL : preR;
        float* const sum = even ? a0 : a1;
        float written[most];
        for (int n = 0; n < run; ++n)
        {
            // Even combs take the left predelayed input and odd ones the right, at 0.22.
            written[n] = lp[k][n] * c.loopGain[k] + 0.22f * pre[n];
            sum[n] += 0.35f * v[k][n];
        }
        bankLines[k].writeRun (written, run);
    }

    float once[most], outL[most], outR[most];
    // once again serves as scratch, finished on the left before the right reuses it.
    allPassRun (shortLines[0], c.extraTap[0], 0.65f, a0, once, run);
    allPassRun (shortLines[1], c.extraTap[1], 0.55f, once, outL, run);
    allPassRun (shortLines[2], c.extraTap[2], 0.65f, a1, once, run);
    allPassRun (shortLines[3], c.extraTap[3], 0.55f, once, outR, run);

    // The hall passes p[3] as width, as processHall does.
    widthAndMixRun (left, right, outL, outR, p[3], mixAmount(), run);
}

VYK_WIDE_VECTORS void TimeEngine::hallRunWide (float* left, float* right, int run) noexcept
{
    hallRunBody (left, right, run);
}

void TimeEngine::hallRunBaseline (float* left, float* right, int run) noexcept
{
    hallRunBody (left, right, run);
}
} // namespace vyksuite

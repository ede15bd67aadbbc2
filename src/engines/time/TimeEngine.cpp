/*
 * Drives the time-family processor. prepare clamps the sample rate, sizes the delay lines from it,
 * resets every memory, builds the Hilbert taps and sets the reported latency. Each process or
 * processBlock call first takes the parameters: they are clamped and derived into coefficients
 * only when they differ bit for bit from the last call's. A single frame then goes through
 * runFrame's per-product algorithm and mixFrame; a block goes through inRuns, in runs short enough
 * for a product's kernel to read before it writes. After every frame or run, scrubState removes
 * non-finite values from the feedback memories.
 */
#include "TimeEngine.h"
#include "../WideVectors.h"

#include "TimeBlocks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vyksuite
{
using namespace timeblocks;

TimeEngine::TimeEngine (ProductId id) : productId (id), descriptor (timeCatalog (id))
{
}

void TimeEngine::prepare (double newSampleRate)
{
    double s = newSampleRate;
    if (! std::isfinite (s))
        s = 48000.0;
    // For example, 1e6 becomes 384000 and 4000 becomes 8000, so every line length and every ms()
    // conversion stays bounded.
    s = std::min (std::max (s, 8000.0), 384000.0);
    sampleRate = s;

    const auto lengthFor = [s] (double seconds, int extra)
    { return static_cast<std::size_t> (std::max (8.0, std::floor (s * seconds) + extra)); };

    for (auto& line : mainLines)
        line.resize (lengthFor (2.2, 256));
    for (auto& line : bankLines)
        line.resize (lengthFor (0.4, 256));
    for (auto& line : auxLines)
        line.resize (lengthFor (0.3, 16));
    for (auto& line : shortLines)
        line.resize (lengthFor (0.06, 16));

    resetState();
    fillHilbertCoefficients();

    // The flanger's dry path reads its main line exactly this far back; at 48000 that is ceil(576)
    // = 576 samples. Product 48 reports 64, the centre offset of the 129-tap Hilbert filter built
    // above.
    if (productId == 42)
        latency = static_cast<int> (std::ceil (0.012 * s));
    else if (productId == 48)
        latency = 64;
    else
        latency = 0;

    // Set last: until here, process and processBlock return without touching the audio.
    prepared = true;
}

void TimeEngine::resetState() noexcept
{
    lowPass.fill (0.0f);
    lfoPhase = 0.0;
    secondPhase.fill (0.0);
    rotorSpeed = 0.0;
    drumPhase = 0.0;
    clockPhase = 0.0;
    held.fill (0.0f);
    // Restarts from the same seed, so output after each prepare repeats for the same input.
    noiseState = 1;
    for (auto& side : phaserMemory)
        side.fill (0.0f);
    phaserFeedback.fill (0.0f);
    for (auto& side : hilbertStreams)
        for (auto& stream : side)
            stream.fill (0.0);
    // The shifter's ring positions and frame parity restart with its cleared streams.
    streamWrite.fill (0);
    frameParity = 0;
    // The coefficients depend on the rate: derive them again on the next frame.
    intakeValid = false;
}

// Taps at even k stay zero, and the window is zero at n = 0 and n = 128. Example: k = 1 gives a
// window of about 0.999, so h is about 0.636.
void TimeEngine::fillHilbertCoefficients() noexcept
{
    // The ideal Hilbert transformer 2 / (pi k) at odd k, shaped by a 129-point Blackman window.
    for (int k = -64; k <= 64; ++k)
    {
        const int n = k + 64;
        double h = 0.0;
        if (k % 2 != 0)
        {
            const double window = 0.42 - 0.5 * std::cos (twoPi * n / 128.0) + 0.08 * std::cos (2.0 * twoPi * n / 128.0);
            h = (2.0 / (pi * k)) * window;
        }
        hilbert[static_cast<std::size_t> (n)] = static_cast<float> (h);
    }
    // t = 0 takes index 127 (k = 63) and t = 63 takes index 1 (k = -63). These are the 64 odd-k
    // taps in reverse order.
    for (int t = 0; t < streamLength; ++t)
        hilbertOddTaps[static_cast<std::size_t> (t)] = hilbert[static_cast<std::size_t> (hilbertLength - 2 - 2 * t)];
}

std::size_t TimeEngine::memoryBytes() const noexcept
{
    std::size_t bytes = 0;
    // Both groups hold two lines, so i < 2 covers each of them.
    for (const auto* group : { mainLines.data(), auxLines.data() })
        for (int i = 0; i < 2; ++i)
            bytes += group[i].capacityBytes();
    for (const auto& line : bankLines)
        bytes += line.capacityBytes();
    for (const auto& line : shortLines)
        bytes += line.capacityBytes();
    return bytes;
}

namespace
{
/** Whether count values are bit for bit the same. Inline: the processor asks every frame,
    and a call into the library's memcmp costs more than the comparison. */
inline bool sameBits (const float* a, const float* b, int count) noexcept
{
    // This compares bit patterns rather than float values: a NaN matches an identical NaN, while
    // +0 and -0 differ.
    std::uint32_t difference = 0;
    for (int i = 0; i < count; ++i)
    {
        std::uint32_t x, y;
        std::memcpy (&x, a + i, sizeof x);
        std::memcpy (&y, b + i, sizeof y);
        difference |= x ^ y;
    }
    return difference == 0;
}
} // namespace

bool TimeEngine::takeParameters (const float* values) noexcept
{
    // Capped so that p, rawValues and the parameter table are never indexed past maxParameters.
    const int count = std::min (descriptor.parameterCount, ProductDescriptor::maxParameters);
    const auto bytes = static_cast<std::size_t> (count) * sizeof (float);

    // Values that are bit for bit those of the previous frame clamp to the same result.
    if (intakeValid && intakeFromDefaults == (values == nullptr)
        && (values == nullptr || sameBits (values, rawValues.data(), count)))
        return false;

    for (int i = 0; i < count; ++i)
    {
        // Clamped to the catalog range; a non-finite value reads as the default.
        const auto& spec = descriptor.parameters[i];
        const float v = values != nullptr ? values[i] : spec.defaultValue;
        // Example: for a range of 0 to 1, 1.5 becomes 1 and NaN becomes the default.
        p[static_cast<std::size_t> (i)] = std::isfinite (v) ? std::min (spec.maximum, std::max (spec.minimum, v)) : spec.defaultValue;
    }
    // With null values, rawValues keeps older contents. intakeFromDefaults stops the next call
    // from comparing against them, and a switch between null and non-null always derives again.
    if (values != nullptr)
        std::memcpy (rawValues.data(), values, bytes);
    intakeFromDefaults = values == nullptr;
    intakeValid = true;
    // Runs after p is complete, because the derivations read p.
    updateCoefficients();
    return true;
}

void TimeEngine::updateCoefficients() noexcept
{
    // Ids 31 to 35 and 40 are reverbs, 36 to 39 echoes, and the rest modulation and stereo
    // products.
    if ((productId >= 31 && productId <= 35) || productId == 40)
        reverbCoefficients();
    else if (productId >= 36 && productId <= 39)
        delayCoefficients();
    else
        modulationCoefficients();
}

void TimeEngine::process (float* left, float* right, const float* values) noexcept
{
    if (! prepared || productId < 31 || productId > 48)
        return;
    // The result is not needed: coefficients are refreshed inside when values change.
    takeParameters (values);
    runFrame (*left, *right);
}

void TimeEngine::processBlock (float* left, float* right, int frames, const float* values) noexcept
{
    if (! prepared || productId < 31 || productId > 48)
        return;
    takeParameters (values);
    // Products 43, 45, 46 and 48 always use the full maximum run; the others compute a run length
    // from the current parameters.
    switch (productId)
    {
        case 31:
        case 34:
        case 40: inRuns (left, right, frames, networkRunLength(), &TimeEngine::networkRunWide, &TimeEngine::networkRunBaseline); break;
        case 32: inRuns (left, right, frames, plateRunLength(), &TimeEngine::plateRunWide, &TimeEngine::plateRunBaseline); break;
        case 33: inRuns (left, right, frames, springRunLength(), &TimeEngine::springRunWide, &TimeEngine::springRunBaseline); break;
        case 35: inRuns (left, right, frames, hallRunLength(), &TimeEngine::hallRunWide, &TimeEngine::hallRunBaseline); break;
        case 36: inRuns (left, right, frames, tapeEchoRunLength(), &TimeEngine::tapeEchoRunWide, &TimeEngine::tapeEchoRunBaseline); break;
        case 37: inRuns (left, right, frames, bucketEchoRunLength(), &TimeEngine::bucketEchoRunWide, &TimeEngine::bucketEchoRunBaseline); break;
        case 38: inRuns (left, right, frames, stereoEchoRunLength(), &TimeEngine::stereoEchoRunWide, &TimeEngine::stereoEchoRunBaseline); break;
        case 39: inRuns (left, right, frames, multiTapRunLength(), &TimeEngine::multiTapRunWide, &TimeEngine::multiTapRunBaseline); break;
        case 41: inRuns (left, right, frames, chorusRunLength(), &TimeEngine::chorusRunWide, &TimeEngine::chorusRunBaseline); break;
        case 42: inRuns (left, right, frames, flangerRunLength(), &TimeEngine::flangerRunWide, &TimeEngine::flangerRunBaseline); break;
        case 43: inRuns (left, right, frames, maxRunLength, &TimeEngine::phaserRunWide, &TimeEngine::phaserRunBaseline); break;
        case 44: inRuns (left, right, frames, rotaryRunLength(), &TimeEngine::rotaryRunWide, &TimeEngine::rotaryRunBaseline); break;
        case 45: inRuns (left, right, frames, maxRunLength, &TimeEngine::tremoloRunWide, &TimeEngine::tremoloRunBaseline); break;
        case 46: inRuns (left, right, frames, maxRunLength, &TimeEngine::stereoWidthRunWide, &TimeEngine::stereoWidthRunBaseline); break;
        case 47: inRuns (left, right, frames, doublerRunLength(), &TimeEngine::doublerRunWide, &TimeEngine::doublerRunBaseline); break;
        case 48: inRuns (left, right, frames, maxRunLength, &TimeEngine::frequencyShifterRunWide, &TimeEngine::frequencyShifterRunBaseline); break;
        default:
            for (int n = 0; n < frames; ++n)
                runFrame (left[n], right[n]);
            break;
    }
}

void TimeEngine::inRuns (float* left, float* right, int frames, int longest, RunKernel wide, RunKernel baseline) noexcept
{
    // A run length of 0 means a read could reach a sample the same run writes. The frames then go
    // one at a time through runFrame, which does its own cleaning and mixing.
    if (longest < 1)
    {
        for (int n = 0; n < frames; ++n)
            runFrame (left[n], right[n]);
        return;
    }
    // Chosen once per block, from what the processor offers.
    const RunKernel kernel = wideVectors() ? wide : baseline;
    for (int start = 0; start < frames; start += longest)
    {
        // Example: 100 frames with longest 32 give runs of 32, 32, 32 and 4.
        const int run = std::min (longest, frames - start);
        float* const runL = left + start;
        float* const runR = right + start;
        // The cleaned inputs are the dry signal.
        for (int k = 0; k < run; ++k)
        {
            // Cleaned in place, so the kernel reads zeros as its dry input wherever the input was
            // infinite or NaN.
            runL[k] = std::isfinite (runL[k]) ? runL[k] : 0.0f;
            runR[k] = std::isfinite (runR[k]) ? runR[k] : 0.0f;
        }
        (this->*kernel) (runL, runR, run);
        // This scrubs once per run. Within a run, only the kernels' own cleaning, such as in the
        // phaser stages and the rotary low-pass, applies.
        scrubState();
    }
}

void TimeEngine::runFrame (float& left, float& right) noexcept
{
    // The cleaned inputs are the dry signal.
    Frame f { std::isfinite (left) ? left : 0.0f, std::isfinite (right) ? right : 0.0f };

    // Each algorithm fills f.wetL and f.wetR, and may replace the dry pair.
    switch (productId)
    {
        case 31: processChamber (f); break;
        case 32: processPlate (f); break;
        case 33: processSpring (f); break;
        case 34: processRoom (f); break;
        case 35: processHall (f); break;
        case 36: processTapeEcho (f); break;
        case 37: processBucketEcho (f); break;
        case 38: processStereoEcho (f); break;
        case 39: processMultiTap (f); break;
        case 40: processShimmer (f); break;
        case 41: processChorus (f); break;
        case 42: processFlanger (f); break;
        case 43: processPhaser (f); break;
        case 44: processRotary (f); break;
        case 45: processTremolo (f); break;
        case 46: processStereoWidth (f); break;
        case 47: processDoubler (f); break;
        case 48: processFrequencyShifter (f); break;
        default: break;
    }

    // Mixes from f's dry pair, which for 42 and 48 is the delayed copy rather than the input.
    mixFrame (f, left, right);
    scrubState();
}

void TimeEngine::scrubState() noexcept
{
    // A huge but finite input can overflow inside an algorithm. The frame that overflows is
    // computed as it is; what it leaves behind in a memory must not stay infinite or NaN, or
    // it would circulate and silence the product, dry signal included, until the next prepare.
    // (The lines refuse such values on write.)
    const auto clean = [] (float& x) { x = std::isfinite (x) ? x : 0.0f; };
    // Every product's low-pass memories are scrubbed; held and the phaser memories are scrubbed
    // only for the products that use them.
    for (auto& x : lowPass)
        clean (x);
    if (productId == 37)
    {
        clean (held[0]);
        clean (held[1]);
    }
    else if (productId == 43)
    {
        for (auto& side : phaserMemory)
            for (auto& x : side)
                clean (x);
        clean (phaserFeedback[0]);
        clean (phaserFeedback[1]);
    }
}
} // namespace vyksuite

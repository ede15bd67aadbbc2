// The block path of the processing cycle. A block that starts with every smoothed value on
// its target and the bypass crossfade at exactly 0 or 1 stays that way to its end (the host's
// values are read once per block), so the per-frame work of the cycle reduces to whole runs:
// the engine's block entry between MIDI events, the dry path, the crossfade at a fixed amount,
// the clean-up and the peaks. The result is the per-frame cycle's, sample for sample, up to
// what the engine's own block kernel differs by.
#include "BlockKernels.h"
#include "Processor.h"

namespace vykplugin
{
void Processor::runSettled (FrameContext& context)
{
    const int latency = engine->latencySamples();
    const int longestRun = static_cast<int> (runLeft.size());

    for (int start = 0; start < context.numFrames;)
    {
        int end = context.numFrames;
        if (context.instrument)
        {
            // Events sound from the frame at their position on, as in the frame loop.
            for (; context.nextEvent != context.endEvent && (*context.nextEvent).samplePosition <= start; ++context.nextEvent)
                handleMidiEvent (*context.nextEvent);
            if (context.nextEvent != context.endEvent)
                end = std::min (end, (*context.nextEvent).samplePosition);
        }
        end = std::min (end, start + longestRun);
        runSettledFrames (context, start, end - start, latency);
        start = end;
    }
}

void Processor::runSettledFrames (FrameContext& context, int start, int frames, int latency)
{
    namespace kernels = blockkernels;
    float* const xL = context.left + start;
    float* const xR = context.right != nullptr ? context.right + start : nullptr;
    const float* const inR = xR != nullptr ? xR : xL;  // a mono buffer is processed as (x, x)

    // The engine works on copies; the buffer keeps the input for the dry path.
    float* const yL = runLeft.data();
    float* const yR = runRight.data();
    context.peakIn = kernels::copyWithPeak (yL, xL, frames, context.peakIn);
    if (xR != nullptr)
        context.peakIn = kernels::copyWithPeak (yR, xR, frames, context.peakIn);
    else
        kernels::copy (yR, xL, frames);

    const float* dryL = xL;
    const float* dryR = inR;
    if (latency != 0)
    {
        // A frame leaves the ring length - 1 frames after it went in: the run's first frames
        // come from the ring, the others from the run's own input; then the run's last frames
        // go into the ring. The same as one frame after another, in whole copies.
        const std::size_t length = dryDelayLeft.size();
        const std::size_t delay = length - 1;
        const auto count = static_cast<std::size_t> (frames);
        const std::size_t fromRing = std::min (count, delay);
        const std::size_t written = std::min (count, length);
        const std::size_t index = dryWriteIndex;
        const std::size_t firstRead = index + 1 == length ? 0 : index + 1;
        const std::size_t firstWrite = (index + (count - written)) % length;
        const auto delayLine = [&] (std::vector<float>& ring, const float* in, float* out) {
            kernels::readRing (out, ring.data(), length, firstRead, fromRing);
            if (count > delay)
                kernels::copy (out + delay, in, static_cast<int> (count - delay));
            kernels::writeRing (ring.data(), length, firstWrite, in + (count - written), written);
        };
        delayLine (dryDelayLeft, xL, runDryLeft.data());
        delayLine (dryDelayRight, inR, runDryRight.data());
        dryWriteIndex = (index + count) % length;
        dryL = runDryLeft.data();
        dryR = runDryRight.data();
    }

    engine->processBlock (yL, yR, frames, context.snapshot);

    // At a wet amount of exactly 1 the crossfade is (y - dry) + dry; at 0 it is the dry
    // signal itself, bit for bit, whatever the engine made of it.
    const bool wet = context.wetTarget == 1.0f;
    float* const outR = xR != nullptr ? xR : yR;  // a mono output still counts its right result
    float peakOut = context.peakOut;
    peakOut = wet ? kernels::mixFullyWet (xL, yL, dryL, frames, peakOut) : kernels::copyFinite (xL, dryL, frames, peakOut);
    peakOut = wet ? kernels::mixFullyWet (outR, yR, dryR, frames, peakOut) : kernels::copyFinite (outR, dryR, frames, peakOut);
    context.peakOut = peakOut;

    if (context.spectrum)
    {
        for (int n = 0; n < frames; ++n)
        {
            const auto write = fifoWrite.load (std::memory_order_relaxed);
            if (write - fifoRead.load (std::memory_order_acquire) > spectrumFifoSize - 1)
                break;
            spectrumFifo[write % spectrumFifoSize] = { xL[n], outR[n] };
            fifoWrite.store (write + 1, std::memory_order_release);
        }
    }

    // Every 8th frame of the stream goes to the scope.
    for (int n = static_cast<int> (7u - sampleCounter % 8u); n < frames; n += 8)
    {
        const auto slot = waveformWrite.load (std::memory_order_relaxed);
        waveform[slot % waveformSize].store (xL[n], std::memory_order_relaxed);
        waveformWrite.store (slot + 1, std::memory_order_relaxed);
    }
    sampleCounter += static_cast<std::uint32_t> (frames);
}
} // namespace vykplugin

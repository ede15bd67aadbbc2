#include "Processor.h"

#include "../engines/Model.h"
#include "../engines/dynamics/DynamicsEngine.h"
#include "SampleRates.h"

#include <algorithm>
#include <cmath>

namespace vykplugin
{
namespace
{
/** One step of a 15 ms one-pole. In float the plain update stalls a little short of its
    target; once a step no longer moves the value, the target is taken, so a settled
    smoother sits exactly on it. */
inline float smoothTowards (float current, float target, float coefficient) noexcept
{
    const float next = current + (target - current) * coefficient;
    return next == current ? target : next;
}

inline float cleanOutput (float x) noexcept
{
    return std::isfinite (x) ? x : 0.0f;
}
} // namespace

void Processor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    // An unusable rate is read as the engine reads it, so the smoothing coefficient stays
    // finite and the cabinet is resampled to the rate the engine runs at.
    sampleRate = processorSampleRate (productId, newSampleRate);
    publishedSampleRate.store (sampleRate);

    engine->prepare (sampleRate);
    if (vyksuite::storesCabinet (productId))
        resampleCabinet();
    setLatencySamples (engine->latencySamples());

    const int latency = engine->latencySamples();
    const auto length = static_cast<std::size_t> (latency + 1 > 0 ? latency + 1 : 1);
    dryDelayLeft.assign (length, 0.0f);
    dryDelayRight.assign (length, 0.0f);
    dryWriteIndex = 0;

    // Runs longer than the host announced are taken in pieces of this size.
    const auto runFrames = static_cast<std::size_t> (std::clamp (maximumBlockSize, 256, 8192));
    for (auto* run : { &runLeft, &runRight, &runDryLeft, &runDryRight })
        run->assign (runFrames, 0.0f);

    std::array<float, maxParameters> snapshot {};
    takeParameterSnapshot (snapshot);
    for (int i = 0; i < descriptor.parameterCount; ++i)
        smoothedValues[static_cast<size_t> (i)] = snapshot[static_cast<size_t> (i)];

    smoothingCoefficient = static_cast<float> (1.0 - std::exp (-1.0 / (sampleRate * 0.015)));
    wetMix = bypassValue->load (std::memory_order_relaxed) > 0.5f ? 0.0f : 1.0f;

    noteHeld.fill (false);
    noteSustained.fill (false);
    sustainPedal = false;
    engine->allNotesOff();
    keyboardState.reset();
    if (keyboardBridge != nullptr)
        keyboardBridge->reset();
}

void Processor::takeParameterSnapshot (std::array<float, maxParameters>& snapshot) const
{
    for (int i = 0; i < descriptor.parameterCount; ++i)
    {
        // A host or a restored state can deliver NaN; it must not stick in the smoother.
        const float value = rawValues[static_cast<size_t> (i)]->load (std::memory_order_relaxed);
        snapshot[static_cast<size_t> (i)] = std::isfinite (value) ? value : descriptor.parameters[i].defaultValue;
    }
}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processCycle (buffer, midi, false);
}

void Processor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processCycle (buffer, midi, true);
}

template <typename EngineType>
void Processor::runFrames (EngineType& eng, FrameContext& context)
{
    float* const left = context.left;
    float* const right = context.right;
    const int count = context.count;
    const float* const snapshot = context.snapshot;
    const float wetTarget = context.wetTarget;

    // The loop works on local copies of the members it advances: the engine call in the
    // middle is opaque to the compiler, which would otherwise reload them every frame.
    float* const smoothed = smoothedValues.data();
    float* const dryLeft = dryDelayLeft.data();
    float* const dryRight = dryDelayRight.data();
    const std::size_t dryLength = dryDelayLeft.size();
    const float coefficient = smoothingCoefficient;
    std::size_t writeIndex = dryWriteIndex;
    std::uint32_t counter = sampleCounter;
    float wet = wetMix;
    float peakIn = 0.0f, peakOut = 0.0f;

    for (int n = 0; n < context.numFrames; ++n)
    {
        if (context.instrument)
        {
            for (; context.nextEvent != context.endEvent && (*context.nextEvent).samplePosition <= n; ++context.nextEvent)
                handleMidiEvent (*context.nextEvent);
        }

        if (context.settling)
        {
            for (int i = 0; i < count; ++i)
                smoothed[i] = smoothTowards (smoothed[i], snapshot[i], coefficient);
        }

        const float xL = left[n];
        const float xR = right != nullptr ? right[n] : xL;
        peakIn = std::max (peakIn, std::max (std::abs (xL), std::abs (xR)));

        dryLeft[writeIndex] = xL;
        dryRight[writeIndex] = xR;
        const std::size_t next = writeIndex + 1 == dryLength ? 0 : writeIndex + 1;
        float dryL = dryLeft[next];
        float dryR = dryRight[next];
        if (eng.latencySamples() == 0)
        {
            dryL = xL;
            dryR = xR;
        }

        float yL = xL, yR = xR;
        eng.process (&yL, &yR, smoothed);

        wet = smoothTowards (wet, wetTarget, coefficient);
        const float outL = cleanOutput ((yL - dryL) * wet + dryL);
        const float outR = cleanOutput ((yR - dryR) * wet + dryR);

        left[n] = outL;
        if (right != nullptr)
            right[n] = outR;

        if (context.spectrum)
        {
            const auto write = fifoWrite.load (std::memory_order_relaxed);
            if (write - fifoRead.load (std::memory_order_acquire) <= spectrumFifoSize - 1)
            {
                spectrumFifo[write % spectrumFifoSize] = { outL, outR };
                fifoWrite.store (write + 1, std::memory_order_release);
            }
        }

        if (++counter % 8 == 0)
        {
            const auto slot = waveformWrite.load (std::memory_order_relaxed);
            waveform[slot % waveformSize].store (outL, std::memory_order_relaxed);
            waveformWrite.store (slot + 1, std::memory_order_relaxed);
        }

        writeIndex = next;
        peakOut = std::max (peakOut, std::max (std::abs (outL), std::abs (outR)));
    }

    dryWriteIndex = writeIndex;
    sampleCounter = counter;
    wetMix = wet;
    context.peakIn = peakIn;
    context.peakOut = peakOut;
}

void Processor::processCycle (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool forcedBypass)
{
    juce::ScopedNoDenormals noDenormals;

    if (buffer.getNumChannels() == 0)
        return;

    const int numFrames = buffer.getNumSamples();
    const bool instrument = vyksuite::isInstrument (productId);

    if (instrument)
    {
        buffer.clear();
        // Notes played on the screen come first, at the block's start.
        keyboardBridge->takeScreenNotes ([this] (const KeyboardBridge::Note& note)
        {
            const std::uint8_t bytes[] = { note.status, note.number, note.velocity };
            handleMidiEvent (juce::MidiMessageMetadata (bytes, 3, 0), false);
        });
    }

    float* left = buffer.getWritePointer (0);
    float* right = buffer.getNumChannels() >= 2 ? buffer.getWritePointer (1) : nullptr;

    const bool bypassed = forcedBypass || bypassValue->load (std::memory_order_relaxed) > 0.5f;
    const float wetTarget = bypassed ? 0.0f : 1.0f;

    std::array<float, maxParameters> snapshot {};
    takeParameterSnapshot (snapshot);

    const int count = descriptor.parameterCount;

    // A smoother sitting on its target stays there exactly, so a block whose values have all
    // settled skips the per-frame smoothing.
    bool settling = false;
    for (int i = 0; i < count; ++i)
        settling = settling || smoothedValues[static_cast<size_t> (i)] != snapshot[static_cast<size_t> (i)];
    FrameContext context { left, right, numFrames, instrument, settling, vyksuite::feedsSpectrum (productId),
                           wetTarget, count, snapshot.data(), midi.cbegin(), midi.cend() };

    // When nothing moves in the block (no value on its way to a new target, the bypass
    // crossfade at rest) the engine takes whole runs of frames; otherwise, frame by frame.
    // The dynamics family's engine is called directly, so the compiler can inline its adapter.
    if (blockPathEnabled && ! settling && wetMix == wetTarget && ! runLeft.empty())
        runSettled (context);
    else if (dynamicsEngine != nullptr)
        runFrames (*dynamicsEngine, context);
    else
        runFrames (*engine, context);

    // Events at or past the block's end (or in a block of no frames, which hosts send to
    // flush parameters) still reach the engine, in order: a note-off must never be lost.
    if (instrument)
        for (; context.nextEvent != context.endEvent; ++context.nextEvent)
            handleMidiEvent (*context.nextEvent);

    const float peakIn = context.peakIn;
    const float peakOut = context.peakOut;

    inputPeak.store (peakIn);
    outputPeak.store (peakOut);
    gainReduction.store (engine->gainReductionDb());
    for (int b = 0; b < 4; ++b)
        bandGains[static_cast<size_t> (b)].store (engine->bandGainDb (b));

    midi.clear();
}

void Processor::handleMidiEvent (const juce::MidiMessageMetadata& event, bool fromHost)
{
    // Read from the bytes: building a message object would copy a long SysEx event onto the
    // heap, and a malformed event can carry a data byte above 127, which addresses no key.
    // Only channel messages of three bytes matter here; everything else is ignored.
    if (event.numBytes < 2)
        return;
    const int kind = event.data[0] & 0xf0;
    const int first = event.data[1];
    const int second = event.numBytes >= 3 ? event.data[2] : 0;
    if (event.data[0] >= 0xf0 || first > 127 || second > 127)
        return;

    if (fromHost && keyboardBridge != nullptr && (kind == 0x80 || kind == 0x90))
        keyboardBridge->showHostNote ({ static_cast<std::uint8_t> (kind == 0x90 && second > 0 ? 0x90 : 0x80),
                                        static_cast<std::uint8_t> (first), static_cast<std::uint8_t> (second) });

    if (kind == 0x90 && second > 0)
    {
        noteHeld[static_cast<size_t> (first)] = true;
        noteSustained[static_cast<size_t> (first)] = false;
        engine->noteOn (first, static_cast<float> (second) / 127.0f);
    }
    else if (kind == 0x80 || kind == 0x90)
    {
        noteHeld[static_cast<size_t> (first)] = false;
        if (sustainPedal)
            noteSustained[static_cast<size_t> (first)] = true;
        else
            engine->noteOff (first);
    }
    else if (kind == 0xb0 && (first == 123 || first == 120))
    {
        engine->allNotesOff();
        noteHeld.fill (false);
        noteSustained.fill (false);
        sustainPedal = false;
    }
    else if (kind == 0xe0 && event.numBytes >= 3)
    {
        const auto value = static_cast<float> ((first | (second << 7)) - 8192);
        engine->setPitchBend (value * (1.0f / 8192.0f) * 2.0f);
    }
    else if (kind == 0xb0 && first == 64 && event.numBytes >= 3)
    {
        sustainPedal = second > 63;
        if (! sustainPedal)
        {
            for (int note = 0; note < 128; ++note)
            {
                if (noteSustained[static_cast<size_t> (note)] && ! noteHeld[static_cast<size_t> (note)])
                {
                    engine->noteOff (note);
                    noteSustained[static_cast<size_t> (note)] = false;
                }
            }
        }
    }
}
} // namespace vykplugin

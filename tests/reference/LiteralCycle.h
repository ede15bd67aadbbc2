#pragma once

// A slow, literal implementation of the processor's cycle around any engine: per-frame
// parameter smoothing, the latency-aligned dry path, the bypass crossfade, the clean-up of
// the output, the block peaks and the MIDI handling of the instruments, written step by step
// with no shortcuts. Each family's tests put a literal engine of their own inside it and
// compare the real Processor with the result; a real engine fits too.
//
// The engine type needs prepare (double), process (float*, float*, const float*) and
// latencySamples(); gainReductionDb, bandGainDb and the note operations are used when it
// has them. No framework: events are raw MIDI bytes.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vykreference
{
/** One MIDI message at a sample position of its block. */
struct LiteralMidiEvent
{
    int position;
    std::uint8_t status, data1, data2;
};

template <typename EngineType>
struct LiteralCycle
{
    static constexpr int maxParameters = 32;

    EngineType engine;
    int parameterCount = 0;
    std::array<float, maxParameters> defaults {};
    bool instrument = false;

    std::array<float, maxParameters> smoothed {};
    float coefficient = 0.001f;
    float wet = 1.0f;
    double sampleRate = 48000.0;
    std::vector<float> dryLeft { 0.0f }, dryRight { 0.0f };
    std::size_t dryWriteIndex = 0;
    std::array<bool, 128> noteHeld {}, noteSustained {};
    bool sustainPedal = false;

    float inputPeak = 0.0f, outputPeak = 0.0f, gainReduction = 0.0f;
    std::array<float, 4> bandGains {};

    /** count parameters with their defaults (read where the host delivers NaN). */
    template <typename... Args>
    LiteralCycle (int count, const float* defaultValues, bool isInstrument, Args&&... engineArguments)
        : engine (static_cast<Args&&> (engineArguments)...), parameterCount (count), instrument (isInstrument)
    {
        for (int i = 0; i < count; ++i)
            defaults[static_cast<std::size_t> (i)] = defaultValues[i];
    }

    /** The rate the processor adopts for what the host asks. */
    static double adoptedRate (double rate) { return (std::isfinite (rate) && rate > 0.0) ? rate : 44100.0; }

    static float step (float s, float target, float c)
    {
        const float next = s + (target - s) * c;
        return next == s ? target : next;
    }

    /** prepare-to-play with the host's current values. */
    void prepare (double rate, const float* values, bool bypass)
    {
        sampleRate = adoptedRate (rate);
        engine.prepare (sampleRate);
        const int latency = engine.latencySamples();
        const std::size_t length = latency + 1 > 0 ? static_cast<std::size_t> (latency + 1) : 1u;
        dryLeft.assign (length, 0.0f);
        dryRight.assign (length, 0.0f);
        dryWriteIndex = 0;
        for (int i = 0; i < parameterCount; ++i)
            smoothed[static_cast<std::size_t> (i)] = std::isfinite (values[i]) ? values[i] : defaults[static_cast<std::size_t> (i)];
        coefficient = static_cast<float> (1.0 - std::exp (-1.0 / (sampleRate * 0.015)));
        wet = bypass ? 0.0f : 1.0f;
        noteHeld.fill (false);
        noteSustained.fill (false);
        sustainPedal = false;
        allNotesOff();
    }

    /** One block; right is null for a mono buffer. events are in buffer order. */
    void processBlock (float* left, float* right, int frames, const float* values, bool bypass,
                       const std::vector<LiteralMidiEvent>& events = {})
    {
        if (instrument)
        {
            for (int n = 0; n < frames; ++n)
            {
                left[n] = 0.0f;
                if (right != nullptr)
                    right[n] = 0.0f;
            }
        }

        std::array<float, maxParameters> snapshot {};
        for (int i = 0; i < parameterCount; ++i)
            snapshot[static_cast<std::size_t> (i)] = std::isfinite (values[i]) ? values[i] : defaults[static_cast<std::size_t> (i)];
        const float target = bypass ? 0.0f : 1.0f;

        std::size_t nextEvent = 0;
        float peakIn = 0.0f, peakOut = 0.0f;
        for (int n = 0; n < frames; ++n)
        {
            if (instrument)
                for (; nextEvent < events.size() && events[nextEvent].position <= n; ++nextEvent)
                    handle (events[nextEvent]);

            for (int i = 0; i < parameterCount; ++i)
            {
                const auto k = static_cast<std::size_t> (i);
                smoothed[k] = step (smoothed[k], snapshot[k], coefficient);
            }

            const float xL = left[n];
            const float xR = right != nullptr ? right[n] : xL;
            peakIn = std::max (peakIn, std::max (std::abs (xL), std::abs (xR)));

            dryLeft[dryWriteIndex] = xL;
            dryRight[dryWriteIndex] = xR;
            const std::size_t next = (dryWriteIndex + 1) % dryLeft.size();
            float dryL = dryLeft[next], dryR = dryRight[next];
            if (engine.latencySamples() == 0)
            {
                dryL = xL;
                dryR = xR;
            }

            float yL = xL, yR = xR;
            engine.process (&yL, &yR, smoothed.data());

            wet = step (wet, target, coefficient);
            float outL = (yL - dryL) * wet + dryL;
            float outR = (yR - dryR) * wet + dryR;
            outL = std::isfinite (outL) ? outL : 0.0f;
            outR = std::isfinite (outR) ? outR : 0.0f;

            left[n] = outL;
            if (right != nullptr)
                right[n] = outR;
            dryWriteIndex = next;
            peakOut = std::max (peakOut, std::max (std::abs (outL), std::abs (outR)));
        }

        // Events at or past the block's end still reach the engine, in order, so no
        // note-off is lost.
        if (instrument)
            for (; nextEvent < events.size(); ++nextEvent)
                handle (events[nextEvent]);

        inputPeak = peakIn;
        outputPeak = peakOut;
        if constexpr (requires { engine.gainReductionDb(); })
            gainReduction = engine.gainReductionDb();
        if constexpr (requires { engine.bandGainDb (0); })
            for (int b = 0; b < 4; ++b)
                bandGains[static_cast<std::size_t> (b)] = engine.bandGainDb (b);
    }

private:
    void noteOn (int note, float velocity)
    {
        if constexpr (requires { engine.noteOn (note, velocity); })
            engine.noteOn (note, velocity);
    }
    void noteOff (int note)
    {
        if constexpr (requires { engine.noteOff (note); })
            engine.noteOff (note);
    }
    void allNotesOff()
    {
        if constexpr (requires { engine.allNotesOff(); })
            engine.allNotesOff();
    }
    void pitchBend (float semitones)
    {
        if constexpr (requires { engine.setPitchBend (semitones); })
            engine.setPitchBend (semitones);
    }

    void handle (const LiteralMidiEvent& e)
    {
        const int kind = e.status & 0xf0;
        const int note = e.data1 & 0x7f;
        if (kind == 0x90 && e.data2 > 0)
        {
            noteHeld[static_cast<std::size_t> (note)] = true;
            noteSustained[static_cast<std::size_t> (note)] = false;
            noteOn (note, static_cast<float> (e.data2) / 127.0f);
        }
        else if (kind == 0x80 || kind == 0x90)
        {
            noteHeld[static_cast<std::size_t> (note)] = false;
            if (sustainPedal)
                noteSustained[static_cast<std::size_t> (note)] = true;
            else
                noteOff (note);
        }
        else if (kind == 0xb0 && (e.data1 == 123 || e.data1 == 120))
        {
            allNotesOff();
            noteHeld.fill (false);
            noteSustained.fill (false);
            sustainPedal = false;
        }
        else if (kind == 0xe0)
        {
            const int v = (e.data1 & 0x7f) | ((e.data2 & 0x7f) << 7);
            pitchBend (static_cast<float> (v - 8192) * (1.0f / 8192.0f) * 2.0f);
        }
        else if (kind == 0xb0 && e.data1 == 64)
        {
            sustainPedal = e.data2 > 63;
            if (! sustainPedal)
                for (int j = 0; j < 128; ++j)
                    if (noteSustained[static_cast<std::size_t> (j)] && ! noteHeld[static_cast<std::size_t> (j)])
                    {
                        noteOff (j);
                        noteSustained[static_cast<std::size_t> (j)] = false;
                    }
        }
    }
};
} // namespace vykreference

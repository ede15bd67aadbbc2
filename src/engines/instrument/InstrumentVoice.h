#pragma once

#include <cstdint>

namespace vyksuite
{
/** Envelope stages of a voice. */
enum EnvelopeStage : int
{
    attackStage = 1,
    decayStage = 2,
    sustainStage = 3,
    releaseStage = 4
};

/** Drum kinds of the drum machine, by what they sound like. */
enum DrumKind : int
{
    kickDrum = 0,
    snareDrum = 1,
    closedHat = 2,
    openHat = 3,
    handClap = 4,
    tomDrum = 5,
    metalCymbal = 6,
    cowBell = 7,
    noDrum = -1
};

/** One voice of an instrument: plain data, cleared to zero on every start. */
struct InstrumentVoice
{
    static constexpr int maxPhases = 6;

    int note;     ///< MIDI note, -1 while the voice is free
    int stage;    ///< an EnvelopeStage
    int kind;     ///< DrumKind of the drum machine, 0 for the other products
    bool held;    ///< the key is still down
    std::uint64_t start;  ///< sequence number of the voice's start
    double pitch;  ///< current pitch as a fractional MIDI note; 60 while free
    double time;   ///< seconds since the start
    float velocity;
    float level;     ///< amplitude envelope
    float feedback;  ///< last output of the FM synthesiser's fourth operator
    float filter[2];
    float noiseFilter;
    double phases[maxPhases];  ///< oscillator phases in cycles, 0..1
};

/** A voice that plays nothing. */
inline void freeVoice (InstrumentVoice& v) noexcept
{
    v = {};
    v.note = -1;
    v.pitch = 60.0;
}
} // namespace vyksuite

// Notes in and out: voice allocation and stealing, retrigger, the monophonic products' note
// priority and legato, and the drum machine's note map and hi-hat choke.
#include "InstrumentEngine.h"

#include <algorithm>
#include <cmath>

namespace vyksuite
{
namespace
{
bool isMonophonic (ProductId id) noexcept
{
    return id == 56 || id == 62;
}

/** The drum machine's General MIDI note map. */
int drumKindOf (int note) noexcept
{
    switch (note)
    {
        case 35: case 36: return kickDrum;
        case 37: case 38: case 40: return snareDrum;
        case 39: return handClap;
        case 42: case 44: return closedHat;
        case 46: return openHat;
        case 41: case 43: case 45: case 47: case 48: case 50: return tomDrum;
        case 49: case 51: case 52: case 53: case 55: case 57: case 59: return metalCymbal;
        case 56: return cowBell;
        default: return noDrum;
    }
}
} // namespace

void InstrumentEngine::noteOn (int note, float velocity) noexcept
{
    // A negative note would index the note tables and the organ's wheels out of bounds and
    // match the free voices' marker.
    if (note < 0 || note >= numNotes || ! std::isfinite (velocity))
        return;
    if (velocity <= 0.0f)
    {
        noteOff (note);
        return;
    }
    velocity = std::min (velocity, 1.0f);

    if (isMonophonic (productId))
        monophonicNoteOn (note, velocity);
    else
        polyphonicNoteOn (note, velocity);
}

void InstrumentEngine::noteOff (int note) noexcept
{
    if (note < 0 || note >= numNotes)
        return;

    if (isMonophonic (productId))
    {
        monophonicNoteOff (note);
        return;
    }

    // Drums end by themselves.
    if (productId == 61)
        return;

    for (auto& v : voices)
    {
        if (v.note == note)
        {
            v.held = false;
            v.stage = releaseStage;
        }
    }
}

void InstrumentEngine::allNotesOff() noexcept
{
    resetVoices();
}

void InstrumentEngine::monophonicNoteOn (int note, float velocity) noexcept
{
    const auto order = ++sequence;
    noteOrder[static_cast<std::size_t> (note)] = order;
    noteVelocity[static_cast<std::size_t> (note)] = velocity;

    auto& v = voices[0];
    if (v.note >= 0 && v.held)
    {
        // Legato: pitch, time and envelope go on, so the pitch glides to the new note.
        v.note = note;
        v.start = order;
        v.velocity = velocity;
        return;
    }

    startVoice (0, note, velocity, 0, order);
}

void InstrumentEngine::monophonicNoteOff (int note) noexcept
{
    noteOrder[static_cast<std::size_t> (note)] = 0;

    auto& v = voices[0];
    if (v.note != note)
        return;

    // Back to the most recently pressed key still down, without a new attack.
    int latest = -1;
    std::uint64_t latestOrder = 0;
    for (int j = 0; j < numNotes; ++j)
    {
        const auto order = noteOrder[static_cast<std::size_t> (j)];
        if (order > latestOrder)
        {
            latestOrder = order;
            latest = j;
        }
    }

    if (latest >= 0)
    {
        v.note = latest;
        v.velocity = noteVelocity[static_cast<std::size_t> (latest)];
    }
    else
    {
        v.held = false;
        v.stage = releaseStage;
    }
}

void InstrumentEngine::polyphonicNoteOn (int note, float velocity) noexcept
{
    int kind = 0;
    if (productId == 61)
    {
        kind = drumKindOf (note);
        if (kind == noDrum)
            return;

        // A closed hat chokes the open one.
        if (kind == closedHat)
            for (int i = 0; i < numVoices; ++i)
                if (voices[static_cast<std::size_t> (i)].note >= 0 && voices[static_cast<std::size_t> (i)].kind == openHat)
                    silenceVoice (i);
    }

    const int index = chooseVoice (note);
    startVoice (index, note, velocity, kind, ++sequence);
}

int InstrumentEngine::chooseVoice (int note) const noexcept
{
    for (int i = 0; i < numVoices; ++i)
        if (voices[static_cast<std::size_t> (i)].note == note)
            return i;

    for (int i = 0; i < numVoices; ++i)
        if (voices[static_cast<std::size_t> (i)].note < 0)
            return i;

    // Steal: a released voice before a held one, the oldest first.
    int chosen = 0;
    for (int i = 1; i < numVoices; ++i)
    {
        const auto& candidate = voices[static_cast<std::size_t> (i)];
        const auto& best = voices[static_cast<std::size_t> (chosen)];
        if (candidate.held != best.held ? ! candidate.held : candidate.start < best.start)
            chosen = i;
    }
    return chosen;
}

void InstrumentEngine::startVoice (int index, int note, float velocity, int kind, std::uint64_t start) noexcept
{
    auto& v = voices[static_cast<std::size_t> (index)];
    freeVoice (v);
    v.note = note;
    v.pitch = note;
    v.held = true;
    v.stage = attackStage;
    v.velocity = velocity;
    v.start = start;
    v.kind = kind;

    caches[static_cast<std::size_t> (index)] = VoiceCache {};
    soundingMask |= 1u << index;
    organWheelsDirty = true;
}

void InstrumentEngine::silenceVoice (int index) noexcept
{
    freeVoice (voices[static_cast<std::size_t> (index)]);
    soundingMask &= ~(1u << index);
    organWheelsDirty = true;
}
} // namespace vyksuite

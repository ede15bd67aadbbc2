/*
 * Reference instrument picked by product number, whose descriptor supplies the parameter count and
 * ranges. prepare must run before process makes any sound. noteOn and noteOff give each product
 * its own voice handling: a single legato voice with a note stack for 56 and 62, choke groups and
 * self-ending voices for the drums (61), and sixteen stealable voices for the rest. process clamps
 * the parameters, advances one LFO shared by all voices and, for the organ, all 176 wheels. Each
 * live voice then runs its envelope and product sound, is panned with equal power, and the mix
 * gets product smoothing and output gain.
 */
#pragma once

// A slow, literal implementation of the instrument engine: the note handling and the frame
// of every instrument written step by step as the product behaves, with no caching or
// shortcuts (the organ turns all 176 wheels every frame, the filter is designed from its
// cutoff on every sample, the spectral tables are summed harmonic by harmonic). The engine's
// fast paths are compared with it sample by sample.

#include "LiteralDrumsAndTables.h"
#include "LiteralInstrumentSounds.h"
#include "catalog/Catalog.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vykreference
{
class LiteralInstrument
{
public:
    explicit LiteralInstrument (int id) : product (id), descriptor (vyksuite::instrumentCatalog (id))
    {
        for (auto& v : voices)
            v.clear();
    }

    int latencySamples() const { return 0; }

    void prepare (double rate)
    {
        // Non-finite rates and rates below 8000 Hz fall back to 48000.
        sr = (std::isfinite (rate) && rate >= 8000.0) ? rate : 48000.0;
        for (auto& v : voices)
            v.clear();
        noteOrder.fill (0);
        noteVelocity.fill (0.0f);
        sequence = 0;
        bend = 0.0;
        lfo = 0.0;
        smoothing[0] = smoothing[1] = 0.0f;
        // The noise generator is reseeded so the drum noise and bass click repeat identically
        // after each prepare.
        noise = 6464791u;
        for (int k = 0; k < 176; ++k)
        {
            // Wheel k sits at MIDI note k − 12 (k = 81 gives 440 Hz). Keys 0 to 127 plus drawbar
            // offsets up to 48 reach index 175 at most.
            wheelFrequency[static_cast<std::size_t> (k)] = 440.0 * std::pow (2.0, (k - 12 - 69) / 12.0);
            wheelPhase[static_cast<std::size_t> (k)] = 0.0;
        }
        // Spectral tables are built once and kept across later prepares.
        if (product == 58 && tables.empty())
            tables = literalSpectralTables();
        prepared = true;
    }

    void setPitchBend (float semitones)
    {
        bend = std::isfinite (semitones) ? std::clamp (static_cast<double> (semitones), -48.0, 48.0) : 0.0;
    }

    // Pitch bend, LFO phase, wheel phases and the noise state are left running.
    void allNotesOff()
    {
        for (auto& v : voices)
            v.clear();
        noteOrder.fill (0);
        noteVelocity.fill (0.0f);
        sequence = 0;
        smoothing[0] = smoothing[1] = 0.0f;
    }

    void noteOn (int note, float velocity)
    {
        // Out-of-range notes and non-finite velocities are ignored; velocity zero or below acts as
        // note-off, and velocity above 1 is capped.
        if (note < 0 || note > 127 || ! std::isfinite (velocity))
            return;
        if (velocity <= 0.0f)
        {
            noteOff (note);
            return;
        }
        velocity = std::min (velocity, 1.0f);

        // Mono products record each press with an increasing sequence number so noteOff can return
        // to the latest held note.
        if (product == 56 || product == 62)
        {
            sequence = sequence + 1;
            noteOrder[static_cast<std::size_t> (note)] = sequence;
            noteVelocity[static_cast<std::size_t> (note)] = velocity;
            auto& v = voices[0];
            // While the voice is held, a new note only retargets it; the envelope, filter and
            // current pitch carry on, so process glides to the new note.
            if (v.note != -1 && v.held)
            {
                v.note = note;
                v.start = sequence;
                v.velocity = velocity;
            }
            else
            {
                v.clear();
                v.note = note;
                v.pitch = note;
                v.held = true;
                v.stage = 1;
                v.velocity = velocity;
                v.start = sequence;
            }
            return;
        }

        int kind = 0;
        // Notes outside drumKind are dropped, and 42 or 44 cuts any sounding kind-3 voice.
        if (product == 61)
        {
            kind = drumKind (note);
            if (kind < 0)
                return;
            if (note == 42 || note == 44)
                for (auto& v : voices)
                    if (v.note != -1 && v.kind == 3)
                        v.clear();
        }

        // Voice choice: first a voice already playing this note, then voice 0 if free, then the
        // first free voice from 1 to 15, and otherwise a stolen voice.
        int chosen = -1;
        for (int i = 0; i < 16 && chosen < 0; ++i)
            if (voices[static_cast<std::size_t> (i)].note == note)
                chosen = i;
        if (chosen < 0 && voices[0].note == -1)
            chosen = 0;
        for (int i = 1; i < 16 && chosen < 0; ++i)
            if (voices[static_cast<std::size_t> (i)].note == -1)
                chosen = i;
        if (chosen < 0)
        {
            for (int i = 0; i < 16; ++i)
            {
                const auto& v = voices[static_cast<std::size_t> (i)];
                if (chosen < 0)
                {
                    chosen = i;
                    continue;
                }
                const auto& best = voices[static_cast<std::size_t> (chosen)];
                // Released voices beat held ones, and within the same state the smaller start
                // wins. Example: if all are held and voice 5 has the smallest start, voice 5 is
                // taken.
                const bool releasedBeatsHeld = ! v.held && best.held;
                const bool sameAndOlder = v.held == best.held && v.start < best.start;
                if (releasedBeatsHeld || sameAndOlder)
                    chosen = i;
            }
        }

        auto& v = voices[static_cast<std::size_t> (chosen)];
        v.clear();
        v.note = note;
        v.pitch = note;
        v.held = true;
        v.stage = 1;
        v.velocity = velocity;
        // Incremented before use, so every voice start is unique and later presses compare higher.
        sequence = sequence + 1;
        v.start = sequence;
        v.kind = kind;
    }

    void noteOff (int note)
    {
        if (note < 0 || note > 127)
            return;

        if (product == 56 || product == 62)
        {
            noteOrder[static_cast<std::size_t> (note)] = 0;
            auto& v = voices[0];
            if (v.note != note)
                return;
            // Finds the held note with the highest sequence number: press 60, then 64, release 64,
            // and the voice returns to 60 with 60's stored velocity.
            int latest = -1;
            for (int j = 0; j < 128; ++j)
                if (noteOrder[static_cast<std::size_t> (j)] > 0
                    && (latest < 0 || noteOrder[static_cast<std::size_t> (j)] > noteOrder[static_cast<std::size_t> (latest)]))
                    latest = j;
            if (latest >= 0)
            {
                v.note = latest;
                v.velocity = noteVelocity[static_cast<std::size_t> (latest)];
            }
            else
            {
                // No note is left held, so the voice enters release instead of being cleared.
                v.held = false;
                v.stage = 4;
            }
            return;
        }

        // Drum voices ignore note-off; they end only when literalDrum reports it.
        if (product == 61)
            return;
        // Every voice on this note is released, not just the first one found.
        for (auto& v : voices)
            if (v.note == note)
            {
                v.held = false;
                v.stage = 4;
            }
    }

    // Silence is written first so the early return yields zeros.
    void process (float* left, float* right, const float* values)
    {
        *left = 0.0f;
        *right = 0.0f;
        const int count = descriptor.parameterCount;
        if (! prepared || count == 0)
            return;

        // Room for 32 parameters, so parameterCount must not exceed 32; non-finite values take the
        // default and the rest are clamped to their range.
        float p[32] {};
        for (int k = 0; k < count; ++k)
        {
            const auto& spec = descriptor.parameters[k];
            p[k] = std::isfinite (values[k]) ? std::clamp (values[k], spec.minimum, spec.maximum) : spec.defaultValue;
        }

        // Index of the LFO rate for each product; other products keep rate 0, which freezes the
        // LFO phase.
        float rate = 0.0f;
        if (product == 55)
            rate = p[12];
        else if (product == 58)
            rate = p[10];
        else if (product == 59)
            rate = p[8];
        else if (product == 60)
            rate = p[18];
        // lfo is a phase in cycles, kept in [0, 1).
        lfo = literalFrac (lfo + rate / sr);

        if (product == 60)
        {
            // All wheels turn every frame whether or not a key uses them, and all are bent
            // together.
            for (int k = 0; k < 176; ++k)
            {
                const auto i = static_cast<std::size_t> (k);
                const double w = wheelFrequency[i] * std::pow (2.0, bend / 12.0);
                // Wheels at or above 0.45 sr output zero but keep advancing their phase.
                wheelOutput[i] = w < 0.45 * sr ? static_cast<float> (std::sin (2.0 * literalPi * wheelPhase[i])) : 0.0f;
                wheelPhase[i] = literalFrac (wheelPhase[i] + w / sr);
            }
        }

        float L = 0.0f, R = 0.0f;
        for (int i = 0; i < 16; ++i)
        {
            auto& v = voices[static_cast<std::size_t> (i)];
            if (v.note == -1)
                continue;

            if (product == 56 || product == 62)
            {
                // Glide time in seconds (index 11 for 56, 8 for 62). Example: 0.1 s at 48 kHz
                // moves pitch 1 − exp(−1/4800) ≈ 0.0002 of the remaining distance per sample; zero
                // or less jumps straight to the note.
                const float G = product == 56 ? p[11] : p[8];
                if (G > 0.0f)
                    v.pitch += (v.note - v.pitch) * (1.0 - std::exp (-1.0 / (G * sr)));
                else
                    v.pitch = v.note;
            }
            else
            {
                v.pitch = v.note;
            }
            // Bent frequency is capped at 0.44 sr.
            const double f = std::min (440.0 * std::pow (2.0, (v.pitch + bend - 69.0) / 12.0), 0.44 * sr);

            if (product == 61)
            {
                bool ends = false;
                const float s = literalDrum (v, p, sr, noise, ends) * v.velocity;
                // Drums sit in the centre, about 0.707 of the sample on each side.
                L += std::sqrt ((1.0f - 0.0f) / 2.0f) * s;
                R += std::sqrt ((1.0f + 0.0f) / 2.0f) * s;
                v.time += 1.0 / sr;
                if (ends)
                    v.clear();
                continue;
            }

            // Voices freed by the envelope contribute nothing this frame.
            if (! envelope (v, p))
                continue;

            float P = 0.0f;
            float s = generate (v, p, f, P);
            s = s * v.level * v.velocity;
            v.time += 1.0 / sr;
            // Equal-power pan: P = 0 gives 0.707 on each side, P = 1 gives 0 left and 1 right.
            L += std::sqrt ((1.0f - P) / 2.0f) * s;
            R += std::sqrt ((1.0f + P) / 2.0f) * s;
        }

        // Products 57 and 62 pass the mix through a one-pole smoother, and literalFlush zeroes
        // values below 1e-25.
        if (product == 57 || product == 62)
        {
            smoothing[0] = literalFlush (smoothing[0] + (L - smoothing[0]) * 0.8958524465560913f);
            smoothing[1] = literalFlush (smoothing[1] + (R - smoothing[1]) * 0.8958524465560913f);
            L = smoothing[0];
            R = smoothing[1];
        }

        // Parameter 0 is output level in dB; the mono products then scale by 0.8 and the others by
        // 0.35.
        const auto gain = static_cast<float> (std::pow (10.0, p[0] / 20.0));
        const float factor = (product == 56 || product == 62) ? 0.8f : 0.35f;
        *left = L * gain * factor;
        *right = R * gain * factor;
    }

    std::array<LiteralVoice, 16> voices {};

private:
    static int drumKind (int note)
    {
        if (note == 35 || note == 36)
            return 0;
        if (note == 37 || note == 38 || note == 40)
            return 1;
        if (note == 39)
            return 4;
        if (note == 42 || note == 44)
            return 2;
        if (note == 46)
            return 3;
        if (note == 41 || note == 43 || note == 45 || note == 47 || note == 48 || note == 50)
            return 5;
        if (note == 49 || note == 51 || note == 52 || note == 53 || note == 55 || note == 57 || note == 59)
            return 6;
        if (note == 56)
            return 7;
        return -1;
    }

    /** The amplitude envelope; false when the voice has just been freed. */
    bool envelope (LiteralVoice& v, const float* p)
    {
        // Attack rises linearly to 1 in p[1] seconds: 0.01 s at 48 kHz steps 1/480 per sample.
        if (v.stage == 1)
        {
            v.level += 1.0 / (p[1] * sr);
            if (v.level >= 1.0f)
            {
                v.level = 1.0f;
                v.stage = 2;
            }
        }
        else if (v.stage == 2)
        {
            const float before = v.level;
            // Decay approaches sustain p[3] so that after p[2] seconds about e^−6 (0.25 %) of the
            // gap remains. It snaps to sustain when within 1e-5 or when the float value stops
            // changing.
            v.level += (p[3] - v.level) * (1.0 - std::exp (-6.0 / (p[2] * sr)));
            if (std::abs (v.level - p[3]) < 0.00001f || v.level == before)
            {
                v.level = p[3];
                v.stage = 3;
            }
        }
        else if (v.stage == 3)
        {
            // Sustain follows the current value of p[3], so changing it while a key is held moves
            // the level.
            v.level = p[3];
        }
        else if (v.stage == 4)
        {
            // Release falls by e^−9 over p[4] seconds and frees the voice once below 1e-5.
            v.level *= std::exp (-9.0 / (p[4] * sr));
            if (v.level < 0.00001f)
            {
                v.clear();
                return false;
            }
        }
        return true;
    }

    // Only 55, 59 and 60 write P; the rest leave it at 0, which centres the voice.
    float generate (LiteralVoice& v, const float* p, double f, float& P)
    {
        switch (product)
        {
            case 55: return literalPolySynth (v, p, f, lfo, sr, P);
            case 56: return literalMonoSynth (v, p, f, sr);
            case 57: return literalFmSynth (v, p, f, sr);
            case 58: return literalSpectralSynth (v, p, f, lfo, sr, tables);
            case 59: return literalElectricPiano (v, p, f, lfo, sr, P);
            case 60: return literalOrgan (v, p, lfo, wheelOutput.data(), P);
            case 62: return literalPitchDropBass (v, p, f, sr, noise);
            default: return 0.0f;
        }
    }

    int product;
    vyksuite::ProductDescriptor descriptor;
    double sr = 48000.0;
    double bend = 0.0;
    double lfo = 0.0;
    bool prepared = false;
    std::uint32_t noise = 6464791u;
    // Press sequence per note for the mono products; 0 means the note is not held.
    std::array<std::uint64_t, 128> noteOrder {};
    std::array<float, 128> noteVelocity {};
    std::uint64_t sequence = 0;
    float smoothing[2] {};
    std::array<double, 176> wheelFrequency {}, wheelPhase {};
    // Filled by process before any voice reads it in the same frame.
    std::array<float, 176> wheelOutput {};
    std::vector<float> tables;
};
} // namespace vykreference

#pragma once

// Deterministic playing for the instrument tests: a score of note, bend and all-notes-off
// events at frame positions, and parameter automation frame by frame, both written the way
// a player and a host would produce them (chords, fast repeats, more notes than voices,
// legato lines, drum patterns with the hi-hat choke, bends up to the extremes).

#include "catalog/Catalog.h"
#include "reference/TestSignals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace vyktest
{
struct ScoreEvent
{
    enum Kind
    {
        noteOn,
        noteOff,
        bend,
        allNotesOff
    };

    int frame;
    Kind kind;
    int note = 0;
    float value = 0.0f;  ///< velocity or bend in semitones
};

using Score = std::vector<ScoreEvent>;

/** Every parameter's default, in catalog order. */
inline std::array<float, 32> defaultValues (int id)
{
    const auto d = vyksuite::instrumentCatalog (id);
    std::array<float, 32> values {};
    for (int i = 0; i < d.parameterCount; ++i)
        values[static_cast<std::size_t> (i)] = d.parameters[i].defaultValue;
    return values;
}

/** A small deterministic random source, 0..1. */
class Dice
{
public:
    explicit Dice (std::uint32_t seed) : noise (seed) {}
    float next() { return 0.5f + 0.5f * noise.next(); }
    int below (int n) { return std::min (n - 1, static_cast<int> (next() * static_cast<float> (n))); }

private:
    vykreference::Noise noise;
};

/** Notes a product answers to: the drum map's notes (and a few it ignores) for the drum
    machine, the keyboard's middle for the others. */
inline int pickNote (int id, Dice& dice)
{
    if (id == 61)
    {
        static constexpr int drums[] = { 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48,
                                         49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 20, 100 };
        return drums[dice.below (static_cast<int> (std::size (drums)))];
    }
    return 36 + dice.below (60);
}

/** seconds of playing at rate: the scripted situations first, then random phrases. */
inline Score makeScore (int id, double rate, double seconds, std::uint32_t seed)
{
    Score score;
    Dice dice (seed);
    auto at = [rate] (double t) { return static_cast<int> (t * rate); };
    auto on = [&] (double t, int note, float velocity) { score.push_back ({ at (t), ScoreEvent::noteOn, note, velocity }); };
    auto off = [&] (double t, int note) { score.push_back ({ at (t), ScoreEvent::noteOff, note }); };
    const bool drums = id == 61;

    // A chord, held, then released together.
    for (int note : drums ? std::vector<int> { 36, 42, 38 } : std::vector<int> { 60, 64, 67, 71 })
        on (0.0, note, 0.8f);
    for (int note : { 60, 64, 67, 71 })
        off (0.45, note);

    // Fast repeats of one note, and a velocity-0 note-on as the release.
    for (int k = 0; k < 10; ++k)
    {
        const int note = drums ? (k % 2 == 0 ? 46 : 42) : 72;  // the open hat choked by the closed one
        on (0.5 + 0.025 * k, note, 0.3f + 0.07f * static_cast<float> (k));
        score.push_back ({ at (0.5 + 0.025 * k + 0.012), ScoreEvent::noteOn, note, 0.0f });
    }

    // More notes than voices: twenty keys held down one after the other, released out of order.
    for (int k = 0; k < 20; ++k)
        on (0.8 + 0.01 * k, drums ? 35 + k : 40 + k, 0.5f + 0.025f * static_cast<float> (k));
    for (int k = 0; k < 20; ++k)
        off (1.3 + 0.013 * ((k * 7) % 20), drums ? 35 + k : 40 + k);

    // A legato line: each key pressed before the last one is released.
    for (int k = 0; k < 8; ++k)
    {
        on (1.6 + 0.08 * k, 48 + 2 * k, 0.9f);
        off (1.6 + 0.08 * k + 0.1, 48 + 2 * k);
    }

    // Bends over a held note: the wheel's range and the extremes.
    on (2.3, 57, 1.0f);
    for (int k = 0; k <= 40; ++k)
        score.push_back ({ at (2.3 + 0.005 * k), ScoreEvent::bend, 0, 2.0f * std::sin (0.3f * static_cast<float> (k)) });
    score.push_back ({ at (2.52), ScoreEvent::bend, 0, 48.0f });
    score.push_back ({ at (2.56), ScoreEvent::bend, 0, -48.0f });
    score.push_back ({ at (2.6), ScoreEvent::bend, 0, 0.0f });

    // All notes off while a chord sounds, then notes right after it in the same frame.
    for (int note : { 50, 55, 62 })
        on (2.65, note, 0.7f);
    score.push_back ({ at (2.8), ScoreEvent::allNotesOff });
    on (2.8, 64, 0.6f);
    off (2.9, 64);

    // Random phrases for the rest: notes of random length, sometimes several at one frame.
    for (double t = 2.95; t < seconds - 0.05; t += 0.02 + 0.08 * dice.next())
    {
        const int note = pickNote (id, dice);
        const float velocity = 0.05f + 0.95f * dice.next();
        on (t, note, velocity);
        if (dice.next() < 0.3f)
            on (t, pickNote (id, dice), velocity);
        off (std::min (t + 0.03 + 0.4 * dice.next(), seconds), note);
        if (dice.next() < 0.05f)
            score.push_back ({ at (t), ScoreEvent::bend, 0, 4.0f * dice.next() - 2.0f });
    }

    std::stable_sort (score.begin(), score.end(), [] (const ScoreEvent& a, const ScoreEvent& b) { return a.frame < b.frame; });
    return score;
}

/** Host automation frame by frame: every quarter second one parameter moves to a new value
    (an extreme now and then) by a short ramp or a step. */
class Automation
{
public:
    Automation (int id, double sampleRate, std::uint32_t seed)
        : descriptor (vyksuite::instrumentCatalog (id)), values (defaultValues (id)), dice (seed), rate (sampleRate)
    {
    }

    /** The values of frame n (frames must come in order). */
    const float* at (int n)
    {
        if (descriptor.parameterCount > 0 && n % static_cast<int> (0.25 * rate) == 0 && n > 0)
        {
            parameter = dice.below (descriptor.parameterCount);
            const auto& spec = descriptor.parameters[parameter];
            const float choice = dice.next();
            target = choice < 0.15f ? spec.minimum : (choice > 0.85f ? spec.maximum : spec.minimum + (spec.maximum - spec.minimum) * dice.next());
            // Keep the sound alive most of the time: the output level moves within a useful range.
            if (parameter == 0)
                target = std::max (target, -24.0f);
            rampLeft = dice.next() < 0.5f ? 1 : static_cast<int> (0.02 * rate);
        }
        if (rampLeft > 0)
        {
            auto& v = values[static_cast<std::size_t> (parameter)];
            v += (target - v) / static_cast<float> (rampLeft);
            --rampLeft;
        }
        return values.data();
    }

private:
    vyksuite::ProductDescriptor descriptor;
    std::array<float, 32> values;
    Dice dice;
    double rate;
    int parameter = 0;
    float target = 0.0f;
    int rampLeft = 0;
};

/** Applies one score event to any engine with the instrument's note operations. */
template <typename EngineType>
void play (EngineType& engine, const ScoreEvent& e)
{
    switch (e.kind)
    {
        case ScoreEvent::noteOn: engine.noteOn (e.note, e.value); break;
        case ScoreEvent::noteOff: engine.noteOff (e.note); break;
        case ScoreEvent::bend: engine.setPitchBend (e.value); break;
        case ScoreEvent::allNotesOff: engine.allNotesOff(); break;
    }
}
} // namespace vyktest

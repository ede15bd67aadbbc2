/*
 * Model wraps one engine type E behind the virtual Engine interface, so callers drive every family
 * through the same calls. Each optional operation tests at compile time, with a
 * requires-expression, whether E offers that call and compiles only the matching branch. That
 * choice costs nothing at run time. prepare and process are forwarded without a test, so every E
 * must provide them.
 */
#pragma once

#include "Engine.h"

#include <utility>

namespace vykplugin
{
/** Adapts one engine family to the Engine interface. Operations the family has are
    forwarded unchanged; the others answer neutrally (0, or no effect). */
template <typename E>
class Model final : public Engine
{
public:
    // Forwards every argument to E's constructor; explicit, so a single argument never turns into
    // a Model implicitly.
    template <typename... Args>
    explicit Model (Args&&... args) : engine (std::forward<Args> (args)...)
    {
    }

    void prepare (double sampleRate) override { engine.prepare (sampleRate); }

    void process (float* left, float* right, const float* values) override
    {
        engine.process (left, right, values);
    }

    float bandGainDb (int band) const override
    {
        // When the call does not compile for E, only the else branch is instantiated, so E needs
        // no stub for operations it lacks.
        if constexpr (requires { engine.bandGainDb (band); })
            return engine.bandGainDb (band);
        else
            return 0.0f;
    }

    int latencySamples() const override
    {
        if constexpr (requires { engine.latencySamples(); })
            return engine.latencySamples();
        else
            return 0;
    }

    float gainReductionDb() const override
    {
        if constexpr (requires { engine.gainReductionDb(); })
            return engine.gainReductionDb();
        else
            return 0.0f;
    }

    void noteOn (int note, float velocity) override
    {
        if constexpr (requires { engine.noteOn (note, velocity); })
            engine.noteOn (note, velocity);
    }

    void noteOff (int note) override
    {
        if constexpr (requires { engine.noteOff (note); })
            engine.noteOff (note);
    }

    void allNotesOff() override
    {
        if constexpr (requires { engine.allNotesOff(); })
            engine.allNotesOff();
    }

    void setPitchBend (float semitones) override
    {
        if constexpr (requires { engine.setPitchBend (semitones); })
            engine.setPitchBend (semitones);
    }

    void setCabinetImpulse (const std::vector<float>& impulse) override
    {
        if constexpr (requires { engine.setCabinetImpulse (impulse); })
            engine.setCabinetImpulse (impulse);
    }

    /** The family's block kernel when it has one, otherwise one call per frame. */
    void processBlock (float* left, float* right, int frames, const float* values) override
    {
        if constexpr (requires { engine.processBlock (left, right, frames, values); })
        {
            engine.processBlock (left, right, frames, values);
        }
        else
        {
            // Frame n is left[n] and right[n]: the pointers move one frame per call, while the
            // same values serve the whole block.
            for (int n = 0; n < frames; ++n)
                engine.process (left + n, right + n, values);
        }
    }

    // Public, so code holding a Model<E> can reach members of the family that Engine does not
    // declare.
    E engine;
};
} // namespace vykplugin

// The whole family and an id it does not know, at the lowest, a common and the highest rate:
// hostile notes, velocities and bends through the engine interface, ten thousand notes at
// once, every parameter driven to its extremes and beyond while notes play. The output stays
// finite, all-notes-off leaves nothing sounding, and nothing allocates or locks.
#include "InstrumentScores.h"
#include "engines/instrument/InstrumentEngine.h"
#include "realtime/AllocationAndLockCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using vyksuite::InstrumentEngine;

namespace
{
// NaN is used as a velocity, a bend and a parameter value.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinite = std::numeric_limits<float>::infinity();

// One engine at one rate, with the per-frame parameter array and the catalog record that drives
// it. Allocation and lock counts from every counted action are added up here, and each test
// expects both totals to end at zero.
struct Hostile
{
    int id;
    double rate;
    std::unique_ptr<InstrumentEngine> engine;
    // Starts at the catalog defaults. For id 63 the fallback has no parameters, so all 32 values
    // stay zero.
    std::array<float, 32> values;
    vyksuite::ProductDescriptor descriptor;
    long allocations = 0, locks = 0;
    int frames = 0;

    Hostile (int productId, double sampleRate)
        : id (productId), rate (sampleRate), engine (std::make_unique<InstrumentEngine> (productId)),
          values (vyktest::defaultValues (productId)), descriptor (vyksuite::instrumentCatalog (productId))
    {
        // prepare runs outside counted, so anything it allocates is not included in the totals.
        engine->prepare (rate);
    }

    /** Runs something on the audio side with the counters armed. */
    template <typename Action>
    void counted (Action&& action)
    {
        // Only what happens between arming and disarming is counted.
        vyktest::armCounting();
        action();
        const auto counts = vyktest::disarmCounting();
        allocations += counts.allocations;
        locks += counts.locks;
    }

    /** Renders frames; false at the first output that is not finite. */
    bool render (int count)
    {
        bool finite = true;
        counted ([&] {
            for (int n = 0; n < count; ++n)
            {
                float l = 0.0f, r = 0.0f;
                engine->process (&l, &r, values.data());
                // Once a sample is not finite, the result stays false, but the remaining frames
                // are still rendered.
                finite = finite && std::isfinite (l) && std::isfinite (r);
            }
        });
        frames += count;
        return finite;
    }

    void chord()
    {
        counted ([&] {
            // The chord mixes drum-map notes with notes in the keyboard's middle, so the drum
            // machine (61) and the tonal products all respond to it.
            for (int note : { 36, 38, 42, 46, 49, 60, 64, 67, 72, 84 })
                engine->noteOn (note, 0.9f);
        });
    }
};

std::string label (int id, double rate)
{
    return "product " + std::to_string (id) + " at " + std::to_string (static_cast<int> (rate)) + " Hz";
}
} // namespace

TEST (InstrumentRobustness, HostileNotesVelocitiesAndBends)
{
    // 0 and 127 are the valid ends of the note range; the rest are out of range, including both
    // int limits.
    const int notes[] = { -1, -128, 128, 255, 100000, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 0, 127 };
    const float velocities[] = { notANumber, infinite, -infinite, -1.0f, 0.0f, 1.0e-40f, 1.0e30f, 0.5f };
    const float bends[] = { notANumber, infinite, -infinite, 1.0e30f, -1.0e30f, 48.0f, -48.0f, 0.0f };

    for (int id = 55; id <= 63; ++id)
    {
        for (const double rate : { 8000.0, 44100.0, 384000.0 })
        {
            SCOPED_TRACE (label (id, rate));
            Hostile h (id, rate);
            h.counted ([&] {
                for (const int note : notes)
                    for (const float velocity : velocities)
                    {
                        h.engine->noteOn (note, velocity);
                        // Even notes, negative ones included, also get a note-off: -128, 128,
                        // 100000, INT_MIN and 0. The notes -1, 255, INT_MAX and 127 are left held.
                        if (note % 2 == 0)
                            h.engine->noteOff (note);
                    }
            });
            ASSERT_TRUE (h.render (64));

            for (const float bend : bends)
            {
                h.chord();
                h.counted ([&] { h.engine->setPitchBend (bend); });
                // Each bend plays for 10 ms: 80 frames at 8 kHz, 3840 at 384 kHz.
                ASSERT_TRUE (h.render (static_cast<int> (rate / 100)));
            }

            // Ten thousand note-ons at one instant, no note-offs at all.
            h.counted ([&] {
                for (int k = 0; k < 10000; ++k)
                    h.engine->noteOn ((k * 37) % 128, static_cast<float> (k % 127 + 1) / 127.0f);
            });
            // However many notes arrive, the count of sounding voices must stay within the voice
            // pool.
            EXPECT_LE (h.engine->soundingVoices(), InstrumentEngine::numVoices);
            ASSERT_TRUE (h.render (static_cast<int> (rate / 20)));

            h.counted ([&] { h.engine->allNotesOff(); });
            EXPECT_EQ (h.engine->soundingVoices(), 0);
            h.counted ([&] {
                for (int n = 0; n < 16; ++n)
                {
                    // The channels start at 1, so a zero output shows that process overwrote them.
                    float l = 1.0f, r = 1.0f;
                    h.engine->process (&l, &r, h.values.data());
                    // A fatal assertion here returns only from the lambda, so disarmCounting still
                    // runs.
                    ASSERT_EQ (l, 0.0f);
                    ASSERT_EQ (r, 0.0f);
                }
            });

            EXPECT_EQ (h.allocations, 0);
            EXPECT_EQ (h.locks, 0);
        }
    }
}

TEST (InstrumentRobustness, EveryParameterToItsExtremesWhileNotesPlay)
{
    for (int id = 55; id <= 63; ++id)
    {
        for (const double rate : { 8000.0, 44100.0, 384000.0 })
        {
            SCOPED_TRACE (label (id, rate));
            Hostile h (id, rate);
            // Each value is held for 5 ms: 40 frames at 8 kHz.
            const int segment = static_cast<int> (rate / 200);

            // For id 63 the count is 0, so no parameter is driven here.
            for (int k = 0; k < h.descriptor.parameterCount; ++k)
            {
                const auto& spec = h.descriptor.parameters[k];
                h.chord();
                // Each parameter goes through both ends, NaN, both infinities and a million beyond
                // each end, then back through the minimum to its default, while the chord plays.
                for (const float value : { spec.minimum, spec.maximum, notANumber, infinite, -infinite, spec.minimum - 1.0e6f, spec.maximum + 1.0e6f,
                                           spec.minimum, spec.defaultValue })
                {
                    h.values[static_cast<std::size_t> (k)] = value;
                    ASSERT_TRUE (h.render (segment)) << spec.id << " = " << value;
                }
                // The default is restored, so the next parameter is tested with all others at
                // their defaults.
                h.values[static_cast<std::size_t> (k)] = spec.defaultValue;
            }

            // Everything at once at each end, and a held chord released into the extremes.
            for (const bool highest : { false, true })
            {
                for (int k = 0; k < h.descriptor.parameterCount; ++k)
                    h.values[static_cast<std::size_t> (k)] = highest ? h.descriptor.parameters[k].maximum : h.descriptor.parameters[k].minimum;
                h.chord();
                ASSERT_TRUE (h.render (segment * 4));
                h.counted ([&] {
                    // A note-off for each of the 128 notes, rather than allNotesOff, lets the
                    // releases run under the extreme settings.
                    for (int note = 0; note < 128; ++note)
                        h.engine->noteOff (note);
                });
                ASSERT_TRUE (h.render (segment * 4));
            }

            h.counted ([&] { h.engine->allNotesOff(); });
            EXPECT_EQ (h.engine->soundingVoices(), 0);
            EXPECT_EQ (h.allocations, 0);
            EXPECT_EQ (h.locks, 0);
        }
    }
}

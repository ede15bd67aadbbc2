/*
 * Checks the engine factory and the `Model` wrapper that adapts each family's engine to the common
 * `Engine` interface. `makeEngine` must choose the `Model` for the product id's family, and each
 * family engine must start at its own sample rate before any prepare. Effect families must ignore
 * note and pitch-bend calls. Families must give neutral answers to queries that belong to other
 * families. The wrapper must sanitise pitch bend, limit the cabinet impulse and clamp dynamics
 * band indices, with the stored results read back through `model.engine`.
 */
#include "engines/EngineFactory.h"
#include "engines/Model.h"
#include "engines/colour/ColourEngine.h"
#include "engines/dynamics/DynamicsEngine.h"
#include "engines/instrument/InstrumentEngine.h"
#include "engines/time/TimeEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

using namespace vykplugin;

// These are compile-time guarantees. `Model` cannot be subclassed further, it is usable as an
// `Engine`, and the virtual destructor lets an engine owned through an `Engine` pointer from
// `makeEngine` be destroyed correctly.
static_assert (std::is_final_v<Model<vyksuite::DynamicsEngine>>);
static_assert (std::is_base_of_v<Engine, Model<vyksuite::ColourEngine>>);
static_assert (std::has_virtual_destructor_v<Engine>);

TEST (EngineFactory, PicksTheFamilyModel)
{
    // A negative id such as -4 still lands on the dynamics model, while 21 and 53 are both colour
    // products.
    EXPECT_NE (dynamic_cast<Model<vyksuite::DynamicsEngine>*> (makeEngine (8).get()), nullptr);
    EXPECT_NE (dynamic_cast<Model<vyksuite::DynamicsEngine>*> (makeEngine (-4).get()), nullptr);
    EXPECT_NE (dynamic_cast<Model<vyksuite::ColourEngine>*> (makeEngine (21).get()), nullptr);
    EXPECT_NE (dynamic_cast<Model<vyksuite::ColourEngine>*> (makeEngine (53).get()), nullptr);
    EXPECT_NE (dynamic_cast<Model<vyksuite::TimeEngine>*> (makeEngine (31).get()), nullptr);
    EXPECT_NE (dynamic_cast<Model<vyksuite::InstrumentEngine>*> (makeEngine (55).get()), nullptr);
}

TEST (EngineModel, InitialSampleRatesPerFamily)
{
    // These rates hold before any `prepare`: dynamics starts at 44100 and the other three families
    // at 48000.
    EXPECT_EQ (vyksuite::DynamicsEngine (8).getSampleRate(), 44100.0);
    EXPECT_EQ (vyksuite::ColourEngine (21).getSampleRate(), 48000.0);
    EXPECT_EQ (vyksuite::TimeEngine (31).getSampleRate(), 48000.0);
    EXPECT_EQ (vyksuite::InstrumentEngine (55).getSampleRate(), 48000.0);
}

TEST (EngineModel, NonInstrumentFamiliesIgnoreNotesAndBend)
{
    // Two engines of each effect family get the same audio; one also gets note input.
    for (int id : { 8, 21, 31 })
    {
        auto plain = makeEngine (id);
        auto noted = makeEngine (id);
        plain->prepare (48000.0);
        noted->prepare (48000.0);
        noted->noteOn (60, 1.0f);
        noted->setPitchBend (12.0f);
        noted->noteOff (60);
        noted->allNotesOff();

        // Comparing with exact equality, not a tolerance, means any state left behind by the note
        // calls would show in a single sample.
        for (int n = 0; n < 64; ++n)
        {
            float l1 = std::sin (0.1f * static_cast<float> (n)), r1 = -l1;
            float l2 = l1, r2 = r1;
            plain->process (&l1, &r1, nullptr);
            noted->process (&l2, &r2, nullptr);
            EXPECT_EQ (l1, l2);
            EXPECT_EQ (r1, r2);
        }
        // The metering must also match, so the note calls cannot have touched hidden dynamics
        // state.
        EXPECT_EQ (noted->gainReductionDb(), plain->gainReductionDb()) << id;
    }
}

TEST (EngineModel, NeutralAnswersOutsideTheirFamily)
{
    // 22 rather than 21: the multitrack tape has a latency of its own.
    for (int id : { 22, 31, 55 })
    {
        auto engine = makeEngine (id);
        engine->prepare (44100.0);
        // The range -2 to 5 deliberately includes band indices below zero and beyond any real band
        // count; every one must answer 0 dB.
        for (int band = -2; band < 6; ++band)
            EXPECT_EQ (engine->bandGainDb (band), 0.0f) << id;
        EXPECT_EQ (engine->gainReductionDb(), 0.0f) << id;
        EXPECT_EQ (engine->latencySamples(), 0) << id;
    }
}

TEST (EngineModel, InstrumentPitchBendIsSanitised)
{
    Model<vyksuite::InstrumentEngine> model (55);
    const struct
    {
        float in;
        double stored;
    } cases[] = {
        { 100.0f, 48.0 },
        { -1000.0f, -48.0 },
        { 1.5f, 1.5 },
        { std::numeric_limits<float>::quiet_NaN(), 0.0 },
        { std::numeric_limits<float>::infinity(), 0.0 },
        { -std::numeric_limits<float>::infinity(), 0.0 },
    };
    for (const auto& c : cases)
    {
        // Setting a non-zero bend first proves that a rejected input such as NaN resets the value
        // to 0 rather than leaving the previous 7 in place.
        model.setPitchBend (7.0f);
        model.setPitchBend (c.in);
        EXPECT_EQ (model.engine.pitchBend(), c.stored) << c.in;
    }
}

TEST (EngineModel, CabinetImpulseIsLimitedAndNeverEmpty)
{
    Model<vyksuite::ColourEngine> model (53);

    // An empty impulse is replaced by a single unit tap, so the cabinet always passes signal.
    model.setCabinetImpulse ({});
    ASSERT_EQ (model.engine.cabinetImpulse().size(), 1u);
    EXPECT_EQ (model.engine.cabinetImpulse()[0], 1.0f);

    std::vector<float> longImpulse (3000);
    for (size_t i = 0; i < longImpulse.size(); ++i)
        longImpulse[i] = static_cast<float> (i) * 0.001f;
    model.setCabinetImpulse (longImpulse);
    const auto kept = model.engine.cabinetImpulse();
    // Only the first 2048 taps are kept: tap 0 is 0 and tap 2047 is 2047 × 0.001.
    ASSERT_EQ (kept.size(), 2048u);
    EXPECT_EQ (kept[0], 0.0f);
    EXPECT_EQ (kept[2047], longImpulse[2047]);

    // The other families have no cabinet: the call is accepted and has no effect.
    auto dynamics = makeEngine (8);
    // With no parameter array, this dynamics model passes the sample through unchanged even after
    // receiving the long impulse.
    dynamics->setCabinetImpulse (longImpulse);
    float l = 0.5f, r = -0.25f;
    dynamics->process (&l, &r, nullptr);
    EXPECT_EQ (l, 0.5f);
}

TEST (EngineModel, DynamicsBandQueryClampsTheBand)
{
    Model<vyksuite::DynamicsEngine> model (8);
    model.prepare (48000.0);
    // Band indices are clamped to 0..3, so -5 reads band 0 and 9 reads band 3.
    EXPECT_EQ (model.bandGainDb (-5), model.bandGainDb (0));
    EXPECT_EQ (model.bandGainDb (9), model.bandGainDb (3));
    EXPECT_EQ (model.latencySamples(), 0);
}

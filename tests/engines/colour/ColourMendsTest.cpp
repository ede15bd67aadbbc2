// Regression tests of the mended faults of the colour frame: a sample rate taken unchecked,
// parameter values taken unchecked, and huge finite input that left a state NaN for good.
#include "ColourTestSupport.h"
#include "reference/ColourSignals.h"

#include <gtest/gtest.h>

#include <limits>

using vyksuite::ColourEngine;
using namespace colourtest;

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();
} // namespace

TEST (ColourEngineMends, SampleRateIsHeldToTheFamilysRange)
{
    // Unchecked, NaN or ±inf sized the lines to 2^31 floats, a negative rate to a huge
    // unsigned size, 1e12 to 480 GB, and 0 made every procedural tap NaN.
    struct Case
    {
        double given, adopted;
    };
    const Case cases[] = {
        { std::numeric_limits<double>::quiet_NaN(), 48000.0 }, { std::numeric_limits<double>::infinity(), 48000.0 },
        { -std::numeric_limits<double>::infinity(), 48000.0 }, { 0.0, 8000.0 }, { -48000.0, 8000.0 }, { 5.0, 8000.0 },
        { 1.0e12, 384000.0 }, { 500000.0, 384000.0 }, { 8000.0, 8000.0 }, { 44100.0, 44100.0 }, { 384000.0, 384000.0 },
    };
    for (const auto& c : cases)
    {
        for (const int id : { 21, 49, 50, 53 })
        {
            ColourEngine engine (id);
            engine.prepare (c.given);
            EXPECT_EQ (engine.getSampleRate(), c.adopted) << id << " given " << c.given;
            const int expectedLatency = id == 50 ? static_cast<int> (0.03 * c.adopted) : id == 21 ? static_cast<int> (0.004 * c.adopted) : 0;
            EXPECT_EQ (engine.latencySamples(), expectedLatency) << id << " given " << c.given;
            for (float tap : engine.cabinetImpulse())
                ASSERT_TRUE (std::isfinite (tap)) << "given " << c.given;

            const auto values = defaultsOf (id);
            const auto frames = static_cast<std::size_t> (engine.latencySamples()) + 4000;
            const auto tone = sine (220.0, c.adopted, frames);
            const auto out = run (engine, tone, tone, values.data());
            for (std::size_t n = 0; n < tone.size(); ++n)
                ASSERT_TRUE (std::isfinite (out.left[n]) && std::isfinite (out.right[n])) << id << " given " << c.given << " frame " << n;
            EXPECT_GT (peak (out.left, frames - 2000, frames), 1.0e-3) << id << " given " << c.given;
        }
    }
}

TEST (ColourEngineMends, ParameterValuesAreHeldToTheirRangeAndNaNIsTheDefault)
{
    // Unchecked, a NaN wow, age or flutter read the tape line at int(NaN), a NaN retune made
    // the pitch ratio NaN for good, and a NaN corner stuck in its one-pole.
    struct Case
    {
        int id;
        const char* parameter;
        float given, equivalent;
    };
    const Case cases[] = {
        { 21, "wow", notANumber, 0.1f },          { 21, "wow", 7.0f, 1.0f },         { 23, "age", notANumber, 0.3f },
        { 23, "flutter", -infinity, 0.2f },     { 50, "retune", notANumber, 40.0f },      { 50, "retune", 0.0f, 1.0f },
        { 25, "damp", notANumber, 12000.0f },     { 53, "lowcut", -1.0e9f, 20.0f },  { 30, "bits", infinity, 12.0f },
        { 49, "body", 1.0e30f, 400.0f },   { 51, "interval1", notANumber, 4.0f },    { 22, "output", 40.0f, 12.0f },
        { 24, "mix", 2.0f, 1.0f },         { 28, "mix", notANumber, 1.0f },
    };
    std::vector<float> left, right;
    vykreference::makeColourMaterial (left, right, 48000.0, 0.75);
    for (const auto& c : cases)
    {
        auto given = defaultsOf (c.id);
        auto equivalent = given;
        const auto i = static_cast<std::size_t> (indexOf (c.id, c.parameter));
        given[i] = c.given;
        equivalent[i] = c.equivalent;

        ColourEngine a (c.id), b (c.id);
        a.prepare (48000.0);
        b.prepare (48000.0);
        const auto outA = run (a, left, right, given.data());
        const auto outB = run (b, left, right, equivalent.data());
        EXPECT_EQ (outA.left, outB.left) << c.id << " " << c.parameter << " " << c.given;
        EXPECT_EQ (outA.right, outB.right) << c.id << " " << c.parameter << " " << c.given;
        EXPECT_GT (peak (outA.left, 0, outA.left.size()), 1.0e-3) << c.id << " " << c.parameter;
    }
}

TEST (ColourEngineMends, HugeFiniteInputDoesNotSilenceTheProduct)
{
    // A sample of 1e38 overflowed product 29's oversampled sub-sample; sin(inf) is NaN and the
    // shaper stayed silent until the next prepare. Likewise 26 (input +18 dB, 5e37) and 30
    // (12 bits, 2e35). States that are not finite now return to their prepared values.
    struct Case
    {
        int id;
        const char* parameter;
        float value, burst;
    };
    for (const Case c : { Case { 29, "fold", 2.0f, 1.0e38f }, Case { 26, "input", 18.0f, 5.0e37f }, Case { 30, "bits", 12.0f, 2.0e35f } })
    {
        auto values = defaultsOf (c.id);
        values[static_cast<std::size_t> (indexOf (c.id, c.parameter))] = c.value;
        const auto tone = sine (330.0, 48000.0, 48000, 0.3f);
        auto burst = tone;
        burst[4800] = c.burst;

        ColourEngine hit (c.id), clean (c.id);
        hit.prepare (48000.0);
        clean.prepare (48000.0);
        const auto outHit = run (hit, burst, burst, values.data());
        const auto outClean = run (clean, tone, tone, values.data());

        // The burst's frame is lost (the processor writes 0 for it), and the next one too:
        // its interpolation still starts from the huge, finite previous input.
        for (std::size_t n = 4802; n < tone.size(); ++n)
            ASSERT_TRUE (std::isfinite (outHit.left[n])) << c.id << " frame " << n;
        // Once the filters have forgotten the reset, it is the product that never saw it.
        for (std::size_t n = 24000; n < tone.size(); ++n)
            ASSERT_NEAR (outHit.left[n], outClean.left[n], 1.0e-6f) << c.id << " frame " << n;
        EXPECT_GT (peak (outHit.left, 24000, tone.size()), 0.05) << c.id;
    }
}

TEST (ColourEngineMends, VocalPresenceRecoversFromAGarbageSample)
{
    // A sample of FLT_MAX drove product 49's peak envelope to 3e38: the gain sat near −140 dB
    // and the voice stayed silent for some sixteen seconds while the envelope fell back.
    // Peaks now count at most +60 dBFS.
    const auto values = defaultsOf (49);
    const auto voice = vykreference::makeGlide (220.0, 220.0, 48000.0, 2.0);
    auto hit = voice;
    hit[4800] = std::numeric_limits<float>::max();
    ColourEngine a (49), b (49);
    a.prepare (48000.0);
    b.prepare (48000.0);
    const auto outHit = run (a, hit, hit, values.data());
    const auto outClean = run (b, voice, voice, values.data());
    const double after = rms (outHit.left, 86400, 96000), clean = rms (outClean.left, 86400, 96000);
    EXPECT_NEAR (20.0 * std::log10 (after / clean), 0.0, 0.5);
}

// Every instrument against the literal engine, sample by sample, over seconds of playing
// with host automation, at 44.1 and 96 kHz: the engine's caches, its wheel bank and its
// faster mathematics must stay within 1e-6 of the plain arithmetic.
#include "InstrumentScores.h"
#include "engines/instrument/InstrumentEngine.h"
#include "reference/LiteralInstrument.h"

#include <gtest/gtest.h>

namespace
{
struct Comparison
{
    double largestDifference = 0.0;
    double energy = 0.0;
};

Comparison compareWithLiteral (int id, double rate, double seconds)
{
    vyksuite::InstrumentEngine engine (id);
    vykreference::LiteralInstrument literal (id);
    engine.prepare (rate);
    literal.prepare (rate);

    const auto score = vyktest::makeScore (id, rate, seconds, static_cast<std::uint32_t> (id * 31));
    vyktest::Automation automation (id, rate, static_cast<std::uint32_t> (id * 17 + 3));
    std::size_t next = 0;
    Comparison result;

    const auto frames = static_cast<int> (seconds * rate);
    for (int n = 0; n < frames; ++n)
    {
        for (; next < score.size() && score[next].frame <= n; ++next)
        {
            vyktest::play (engine, score[next]);
            vyktest::play (literal, score[next]);
        }

        const float* values = automation.at (n);
        float l1 = 0.25f, r1 = -0.5f, l2 = 0.25f, r2 = -0.5f;  // input is discarded
        engine.process (&l1, &r1, values);
        literal.process (&l2, &r2, values);

        const double difference = std::max (std::abs (l1 - l2), std::abs (r1 - r2));
        result.largestDifference = std::max (result.largestDifference, difference);
        result.energy += static_cast<double> (l2) * l2 + static_cast<double> (r2) * r2;
        if (! (difference <= 1.0e-6))
        {
            ADD_FAILURE() << "product " << id << " at " << rate << " Hz, frame " << n << ": " << l1 << " " << r1
                          << " against " << l2 << " " << r2;
            return result;
        }
    }
    return result;
}
} // namespace

TEST (InstrumentReference, EveryInstrumentMatchesTheLiteralArithmetic)
{
    for (int id = 55; id <= 62; ++id)
    {
        for (double rate : { 44100.0, 96000.0 })
        {
            const auto result = compareWithLiteral (id, rate, 4.0);
            // The comparison means something only if the instrument played.
            EXPECT_GT (result.energy, 1.0) << id << " " << rate;
            RecordProperty ("largest_difference_" + std::to_string (id) + "_" + std::to_string (static_cast<int> (rate)),
                            std::to_string (result.largestDifference));
            std::printf ("product %d at %.0f Hz: largest difference %.3g\n", id, rate, result.largestDifference);
        }
    }
}

TEST (InstrumentReference, OrganFollowsAPitchWheelMovingOnEveryFrame)
{
    // The organ's wheels turn by a pair of sines and cosines that is only restarted from the
    // true phases every few thousand frames; a wheel that moves on every frame must not let
    // them drift.
    vyksuite::InstrumentEngine engine (60);
    vykreference::LiteralInstrument literal (60);
    engine.prepare (48000.0);
    literal.prepare (48000.0);
    const auto values = vyktest::defaultValues (60);
    for (int k = 0; k < 16; ++k)
    {
        engine.noteOn (36 + 5 * k, 0.9f);
        literal.noteOn (36 + 5 * k, 0.9f);
    }

    double largest = 0.0;
    for (int n = 0; n < 48000 * 3; ++n)
    {
        const auto bend = static_cast<float> (2.0 * std::sin (n * 2.0e-4) + (n / 9000) % 2 * 0.5);
        engine.setPitchBend (bend);
        literal.setPitchBend (bend);
        float l1, r1, l2, r2;
        engine.process (&l1, &r1, values.data());
        literal.process (&l2, &r2, values.data());
        largest = std::max (largest, static_cast<double> (std::max (std::abs (l1 - l2), std::abs (r1 - r2))));
        ASSERT_LE (largest, 1.0e-6) << n;
    }
    std::printf ("organ under a moving wheel: largest difference %.3g\n", largest);
}

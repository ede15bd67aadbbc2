// Every colour product against the slow literal engine: seconds of varied material (sung
// vowel, plucks, drums, impulses, silence, full-scale bursts, speech, a gliding voice) with
// parameters gliding and jumping across their ranges, at 44.1 and 96 kHz, within 1e-6 per
// sample. The engine's caches, eight-lane tanh and partitioned convolution are what is tested.
#include "ColourTestSupport.h"
#include "reference/ColourSignals.h"
#include "reference/LiteralColourEngine.h"

#include <gtest/gtest.h>

using vyksuite::ColourEngine;
using namespace colourtest;

namespace
{
/** Host-like automation: every half second new targets across each range, approached by a
    15 ms glide, and every third time a jump straight to them. */
class Automation
{
public:
    explicit Automation (int id, double rate) : descriptor (vyksuite::colourCatalog (id)), values (defaultsOf (id)), targets (values),
        coefficient (static_cast<float> (1.0 - std::exp (-1.0 / (0.015 * rate)))), period (static_cast<std::size_t> (0.5 * rate))
    {
    }

    const float* at (std::size_t frame)
    {
        if (frame > 0 && frame % period == 0)
        {
            const auto change = frame / period;
            for (int i = 0; i < descriptor.parameterCount; ++i)
            {
                const auto& p = descriptor.parameters[i];
                const float t = 0.5f + 0.5f * noise.next();
                targets[static_cast<std::size_t> (i)] = p.minimum + t * (p.maximum - p.minimum);
                if (change % 3 == 0)
                    values[static_cast<std::size_t> (i)] = targets[static_cast<std::size_t> (i)];
            }
        }
        for (int i = 0; i < descriptor.parameterCount; ++i)
        {
            auto& v = values[static_cast<std::size_t> (i)];
            v += (targets[static_cast<std::size_t> (i)] - v) * coefficient;
        }
        return values.data();
    }

private:
    vyksuite::ProductDescriptor descriptor;
    std::array<float, 32> values, targets;
    float coefficient;
    std::size_t period;
    vykreference::Noise noise { 17u };
};

void compare (int id, double rate, const std::vector<float>& impulse = {})
{
    std::vector<float> left, right;
    vykreference::makeColourMaterial (left, right, rate, 5.0, static_cast<std::uint32_t> (id));

    ColourEngine engine (id);
    vykreference::LiteralColourEngine reference (id);
    engine.prepare (rate);
    reference.prepare (rate);
    Automation automation (id, rate);

    double worst = 0.0;
    std::size_t worstAt = 0;
    for (std::size_t n = 0; n < left.size(); ++n)
    {
        if (! impulse.empty() && n == left.size() / 3)
        {
            engine.setCabinetImpulse (impulse);
            reference.setCabinetImpulse (impulse);
        }
        const float* values = automation.at (n);
        float l = left[n], r = right[n], refL = left[n], refR = right[n];
        engine.process (&l, &r, values);
        reference.process (&refL, &refR, values);
        const double difference = std::max (std::abs (static_cast<double> (l) - refL), std::abs (static_cast<double> (r) - refR));
        if (difference > worst)
        {
            worst = difference;
            worstAt = n;
        }
    }
    EXPECT_LE (worst, 1.0e-6) << "product " << id << " at " << rate << " Hz, worst at frame " << worstAt;
}
} // namespace

TEST (ColourReference, EveryProductAt44100)
{
    for (const int id : products)
        compare (id, 44100.0);
}

TEST (ColourReference, EveryProductAt96000)
{
    for (const int id : products)
        compare (id, 96000.0);
}

TEST (ColourReference, CabinetWithAFullLengthImpulse)
{
    // A 2048-tap impulse loaded a third of the way in, as a state restore would.
    std::vector<float> impulse (2048);
    vykreference::Noise noise (53);
    for (std::size_t j = 0; j < impulse.size(); ++j)
        impulse[j] = 0.5f * noise.next() * std::exp (-static_cast<float> (j) / 500.0f);
    compare (53, 44100.0, impulse);
    compare (53, 96000.0, impulse);
}

TEST (ColourReference, AnUnknownId)
{
    compare (31, 48000.0);
}

// Robustness over the whole family, one table across ids 31 to 48 and one id outside: hostile
// input, parameters thrown between their extremes while audio runs, the extreme sample
// rates; and the return to silence within the reported tail.
#include "TimeTestSupport.h"
#include "reference/TimeTestSignals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace vyktimetest;

namespace
{
const int ids[] = { 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49 };

/** The values of the next frame: every 20 ms each parameter jumps to its minimum, its
    maximum or a random point between. */
class Sweep
{
public:
    Sweep (int id, double rate) : descriptor (vyksuite::timeCatalog (id)), period (static_cast<long> (0.02 * rate)), noise (static_cast<std::uint32_t> (id)) {}

    const float* next()
    {
        if (frame++ % period == 0)
        {
            for (int i = 0; i < descriptor.parameterCount; ++i)
            {
                const auto& p = descriptor.parameters[i];
                const float u = noise.next();
                values[i] = u < -0.3f ? p.minimum : (u > 0.3f ? p.maximum : p.minimum + (p.maximum - p.minimum) * (u + 0.3f) / 0.6f);
            }
        }
        return values;
    }

private:
    vyksuite::ProductDescriptor descriptor;
    long period;
    long frame = 0;
    vykreference::Noise noise;
    float values[32] {};
};
} // namespace

TEST (TimeRobustness, OutputStaysFiniteAndBoundedUnderHostileInputAndSweptParameters)
{
    const float hostile[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity() };
    for (const double rate : { 8000.0, 44100.0, 384000.0, std::numeric_limits<double>::quiet_NaN() })
    {
        const double engineRate = std::isfinite (rate) ? rate : 48000.0;
        std::vector<float> left, right;
        vykreference::makeTimeMaterial (left, right, engineRate, 3.0, 4u, 5);  // the full-scale bursts first

        for (const int id : ids)
        {
            vyksuite::TimeEngine engine (id);
            engine.prepare (rate);
            Sweep sweep (id, engineRate);
            float largest = 0.0f;
            for (std::size_t n = 0; n < left.size(); ++n)
            {
                // Every 10 ms a few samples that are not numbers at all.
                const bool bad = n % static_cast<std::size_t> (0.01 * engineRate) < 3;
                float l = bad ? hostile[n % 3] : left[n];
                float r = bad ? hostile[(n + 1) % 3] : right[n];
                const float inL = l, inR = r;
                engine.process (&l, &r, sweep.next());
                if (id == 49)
                {
                    // Outside the family the frame passes untouched, whatever it holds; the
                    // processor cleans what leaves the plug-in.
                    ASSERT_EQ (std::memcmp (&l, &inL, sizeof l), 0);
                    ASSERT_EQ (std::memcmp (&r, &inR, sizeof r), 0);
                    continue;
                }
                ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << "product " << id << " at " << rate << " frame " << n;
                largest = std::max ({ largest, std::abs (l), std::abs (r) });
            }
            // Resonances of the longest decays build up, but nothing grows without limit.
            EXPECT_LT (largest, 1000.0f) << "product " << id << " at " << rate;
        }
    }
}

TEST (TimeRobustness, FallsSilentWithinTheReportedTail)
{
    // The settings that ring longest: every time, decay and feedback at its maximum (the
    // bucket echo without its clock noise, which never stops by design).
    const double rate = 8000.0;
    for (const int id : ids)
    {
        auto values = valuesFor (id);
        const auto d = vyksuite::timeCatalog (id);
        for (int i = 0; i + 1 < d.parameterCount; ++i)
        {
            const std::string name = d.parameters[i].id;
            if (name.find ("time") == 0 || name == "decay" || name == "feedback" || name == "size")
                values[static_cast<std::size_t> (i)] = d.parameters[i].maximum;
        }
        values[static_cast<std::size_t> (d.parameterCount - 1)] = 1.0f;
        if (id == 37)
            values[4] = 0.0f;

        std::vector<float> left, right;
        vykreference::makeTimeMaterial (left, right, rate, 1.0, 6u, 5);
        // The flanger and the phaser report no tail, but at full feedback they ring for a
        // second or two; they are given 3 s.
        const double tail = std::max (3.0, vyksuite::tailLengthSeconds (id));
        const auto frames = left.size() + static_cast<std::size_t> (tail * rate);
        const auto out = run (id, rate, values, { left, right }, frames);

        float lastHalfSecond = 0.0f;
        for (std::size_t n = frames - static_cast<std::size_t> (0.5 * rate); n < frames; ++n)
            lastHalfSecond = std::max ({ lastHalfSecond, std::abs (out.left[n]), std::abs (out.right[n]) });
        // -60 dBFS: the feedback echoes at 0.95 end there after 300 s; everything else far below.
        EXPECT_LT (lastHalfSecond, 0.001f) << "product " << id;
        if (id < 36 || id > 38)
        {
            EXPECT_LT (lastHalfSecond, 1.0e-5f) << "product " << id;
        }
    }
}

// The worked examples and edge cases of the reverb, echo and modulation algorithms, checked
// at chosen instants after a stimulus.
#include "TimeTestSupport.h"
#include "engines/time/TimeBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vyktimetest;
namespace blocks = vyksuite::timeblocks;

namespace
{
Stereo impulse (float left, float right) { return { { left }, { right } }; }

Stereo constant (float value, std::size_t frames) { return { std::vector<float> (frames, value), std::vector<float> (frames, value) }; }

std::size_t firstNonZero (const std::vector<float>& x)
{
    return static_cast<std::size_t> (std::find_if (x.begin(), x.end(), [] (float v) { return v != 0.0f; }) - x.begin());
}
} // namespace

TEST (TimeExamples, DecayGainsOfA23MsLine)
{
    // 23 ms at 48 kHz is 1104 samples: 10^(-3 * 1104 / 7200) at 0.15 s, 10^(-3 * 0.023 / 2.5) at 2.5 s.
    EXPECT_NEAR (blocks::decayGain (1104.0, 0.15, 48000.0), 0.34674, 1.0e-5);
    EXPECT_NEAR (blocks::decayGain (1104.0, 2.5, 48000.0), 0.93843, 1.0e-5);

    // The cap binds only for loops shorter than 0.0072 % of the decay: 0.87 ms at 12 s.
    EXPECT_EQ (blocks::decayGain (0.00085 * 48000.0, 12.0, 48000.0), 0.9995f);
    EXPECT_LT (blocks::decayGain (0.00089 * 48000.0, 12.0, 48000.0), 0.9995f);
}

TEST (TimeExamples, DampingCutoffStopsAt045OfTheRate)
{
    EXPECT_EQ (blocks::dampingPole (18000.0, 32000.0), blocks::dampingPole (14400.0, 32000.0));
    EXPECT_LT (blocks::dampingPole (14000.0, 32000.0), blocks::dampingPole (13000.0, 32000.0));
}

TEST (TimeExamples, RoomEarlyLateChoosesTapsOrNetwork)
{
    const double rate = 48000.0;
    // Size 1, predelay 10 ms: the taps lie 13.1 to 38.3 ms after the input, the first
    // network line answers after 10 + 11 ms at the earliest.
    const auto early = run (34, rate, valuesFor (34, { { "earlylate", 0.0f }, { "predelay", 10.0f }, { "mix", 1.0f } }), impulse (1.0f, 1.0f), 24000);
    const auto late = run (34, rate, valuesFor (34, { { "earlylate", 1.0f }, { "predelay", 10.0f }, { "mix", 1.0f } }), impulse (1.0f, 1.0f), 24000);

    // A tap of 628.8 samples read after the write touches the impulse from frame 627 on.
    EXPECT_EQ (firstNonZero (early.left), 627u);
    const auto afterTaps = static_cast<std::size_t> (0.0385 * rate);
    EXPECT_TRUE (std::all_of (early.left.begin() + static_cast<long> (afterTaps), early.left.end(), [] (float v) { return v == 0.0f; }));
    EXPECT_GE (firstNonZero (late.left), static_cast<std::size_t> (0.021 * rate));
    EXPECT_LT (firstNonZero (late.left), late.left.size());
}

TEST (TimeExamples, StereoEchoTimesAndCrossfeed)
{
    const double rate = 48000.0;
    const auto values = valuesFor (38, { { "feedback", 0.5f }, { "crossfeed", 1.0f }, { "damping", 18000.0f }, { "mix", 1.0f } });
    const auto out = run (38, rate, values, impulse (1.0f, 0.0f), 40000);

    // 300 ms is 14400 samples: the first left echo is the impulse itself.
    EXPECT_EQ (firstNonZero (out.left), 14400u);
    EXPECT_EQ (out.left[14400], 1.0f);
    // With crossfeed 1 the left echo feeds only the right line, which answers 450 ms
    // (21600 samples) later; the left line has nothing to repeat.
    EXPECT_EQ (firstNonZero (out.right), 36000u);
    EXPECT_TRUE (std::all_of (out.left.begin() + 14500, out.left.end(), [] (float v) { return v == 0.0f; }));
}

TEST (TimeExamples, TapeEchoSaturationAndFixedTaps)
{
    const double rate = 48000.0;
    // Age 0: no wow; the echo arrives exactly at 360 ms.
    const auto plain = run (36, rate, valuesFor (36, { { "age", 0.0f }, { "wow", 1.0f }, { "feedback", 0.0f }, { "mix", 1.0f } }), impulse (0.5f, 0.5f), 20000);
    EXPECT_EQ (firstNonZero (plain.left), 17280u);
    EXPECT_EQ (plain.left[17280], static_cast<float> (std::tanh (0.5)));  // tanh (0.5 k) / k at k = 1

    // Age 1: the line records tanh (4 x) / 4.
    const auto aged = run (36, rate, valuesFor (36, { { "age", 1.0f }, { "wow", 0.0f }, { "feedback", 0.0f }, { "mix", 1.0f } }), constant (1.0f, 20000), 20000);
    EXPECT_FLOAT_EQ (aged.left[19000], static_cast<float> (std::tanh (4.0)) / 4.0f);
}

TEST (TimeExamples, MultiTapDividesByOnePlusTheGains)
{
    const double rate = 48000.0;
    const auto values = valuesFor (39, { { "time1", 10.0f }, { "gain1", 1.0f }, { "pan1", 0.0f }, { "time2", 20.0f }, { "gain2", 1.0f },
                                         { "pan2", -1.0f }, { "time3", 30.0f }, { "gain3", -1.0f }, { "pan3", 1.0f }, { "time4", 40.0f },
                                         { "gain4", 1.0f }, { "feedback", 0.0f }, { "mix", 1.0f } });
    const auto out = run (39, rate, values, impulse (1.0f, 1.0f), 3000);
    EXPECT_FLOAT_EQ (out.left[480], std::sqrt (0.5f) * 0.2f);   // centred: both sides
    EXPECT_FLOAT_EQ (out.right[480], std::sqrt (0.5f) * 0.2f);
    EXPECT_FLOAT_EQ (out.left[960], 0.2f);                       // hard left
    EXPECT_EQ (out.right[960], 0.0f);
    EXPECT_EQ (out.left[1440], 0.0f);                            // hard right, inverted
    EXPECT_FLOAT_EQ (out.right[1440], -0.2f);
}

TEST (TimeExamples, ChorusRoundsItsVoiceCountHalfAwayFromZero)
{
    const double rate = 48000.0;
    // Without depth each voice is a fixed 20 ms tap; voice 0 reads the left line, voice 1
    // the right one, so a left impulse tells how many voices share the sum.
    for (const auto& [voices, expected] : { std::pair { 1.4f, 1.0f }, std::pair { 1.5f, 0.5f }, std::pair { 2.0f, 0.5f } })
    {
        const auto out = run (41, rate, valuesFor (41, { { "voices", voices }, { "depth", 0.0f }, { "width", 0.0f }, { "mix", 1.0f } }),
                              impulse (1.0f, 0.0f), 2000);
        EXPECT_FLOAT_EQ (out.left[960], expected) << voices;
    }
}

TEST (TimeExamples, TremoloSwingsBetweenItsShapedLimits)
{
    const double rate = 48000.0;
    for (const auto& [shape, low, high] : { std::tuple { 0.0f, 0.0f, 1.0f }, std::tuple { 1.0f, 0.195f, 0.805f } })
    {
        const auto out = run (45, rate, valuesFor (45, { { "rate", 10.0f }, { "shape", shape }, { "depth", 1.0f }, { "mix", 1.0f } }), constant (1.0f, 4800), 4800);
        const auto [minimum, maximum] = std::minmax_element (out.left.begin(), out.left.end());
        EXPECT_NEAR (*minimum, low, 0.003) << shape;
        EXPECT_NEAR (*maximum, high, 0.003) << shape;
    }
}

TEST (TimeExamples, DoublerWithoutDetuneIsADelay)
{
    // Both grain phases stand still: the voice is the tap half a window behind the base delay.
    const double rate = 48000.0;
    const auto out = run (47, rate, valuesFor (47, { { "detune", 0.0f }, { "delay", 18.0f }, { "window", 35.0f }, { "mix", 1.0f } }),
                          impulse (1.0f, -1.0f), 3000);
    EXPECT_EQ (firstNonZero (out.left), 1704u);  // 35.5 ms
    EXPECT_FLOAT_EQ (out.left[1704], 1.0f);
    EXPECT_FLOAT_EQ (out.right[1704], -1.0f);
}

TEST (TimeExamples, ShifterMovesEveryFrequencyUpByTheShift)
{
    const double rate = 48000.0;
    Stereo tone { std::vector<float> (48000), std::vector<float> (48000) };
    for (std::size_t n = 0; n < tone.left.size(); ++n)
        tone.left[n] = tone.right[n] = static_cast<float> (0.5 * std::sin (2.0 * M_PI * 1000.0 * static_cast<double> (n) / rate));

    const auto up = run (48, rate, valuesFor (48, { { "shift", 100.0f }, { "mix", 1.0f } }), tone, 48000);
    EXPECT_NEAR (amplitudeAt (up.left, 4800, 1100.0, rate), 0.5, 0.01);
    EXPECT_LT (amplitudeAt (up.left, 4800, 900.0, rate), 0.005);

    const auto down = run (48, rate, valuesFor (48, { { "shift", -100.0f }, { "stereo", 50.0f }, { "mix", 1.0f } }), tone, 48000);
    EXPECT_NEAR (amplitudeAt (down.left, 4800, 900.0, rate), 0.5, 0.01);
    EXPECT_NEAR (amplitudeAt (down.right, 4800, 950.0, rate), 0.5, 0.01);

    // Ring blend 1 is plain ring modulation: both sidebands at half the amplitude.
    const auto ring = run (48, rate, valuesFor (48, { { "shift", 100.0f }, { "ring", 1.0f }, { "mix", 1.0f } }), tone, 48000);
    EXPECT_NEAR (amplitudeAt (ring.left, 4800, 1100.0, rate), 0.25, 0.01);
    EXPECT_NEAR (amplitudeAt (ring.left, 4800, 900.0, rate), 0.25, 0.01);
}

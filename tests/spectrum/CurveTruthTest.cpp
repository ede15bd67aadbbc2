// The curve tells the truth: an impulse through the real processor of each equaliser, its
// spectrum against the curve the view draws for the same settings, over 20 Hz to the top
// of the axis. Product 17's bells move with the programme, so its curves show a range and
// a moment rather than a fixed response; it is left out.
#include "SpectrumTestSupport.h"

#include "engines/Fft.h"
#include "spectrum/PlotGeometry.h"
#include "spectrum/Response.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

using namespace vykspectrumtest;

namespace
{
constexpr int impulseLength = 1 << 17;  // the slowest ring, a 15 Hz high-pass of q 3, dies long before

struct Setting
{
    int product;
    double rate;
    std::initializer_list<std::pair<const char*, float>> changes;  // parameter id, value
};

/** The processor's output for a unit impulse on both channels (mid) or on the left with
    its negative on the right (side). */
std::vector<double> impulseResponse (Processor& processor, double rate, bool side)
{
    constexpr int block = 4096;
    processor.setPlayConfigDetails (2, 2, rate, block);
    processor.prepareToPlay (rate, block);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    std::vector<double> out;
    for (int start = 0; start < impulseLength; start += block)
    {
        buffer.clear();
        if (start == 0)
        {
            buffer.setSample (0, 0, 1.0f);
            buffer.setSample (1, 0, side ? -1.0f : 1.0f);
        }
        processor.processBlock (buffer, midi);
        for (int n = 0; n < block; ++n)
            out.push_back (buffer.getSample (0, n));
    }
    return out;
}

/** The largest difference in dB between the measured and the drawn response over the
    axis, and where it is. */
std::pair<double, double> largestDeviation (const Setting& s, int curve)
{
    Processor processor (s.product);
    for (const auto& [id, value] : s.changes)
        setPlainValue (processor, id, value);

    std::array<float, 32> values {};
    for (int i = 0; i < processor.descriptor.parameterCount; ++i)
        values[static_cast<std::size_t> (i)] = plainValue (processor, processor.descriptor.parameters[i].id);

    auto re = impulseResponse (processor, s.rate, curve == 1);
    std::vector<double> im (re.size());
    vyksuite::Fft<double> (impulseLength).forward (re.data(), im.data());

    const double fmax = vykspectrum::topFrequency (s.rate);
    double worst = 0.0, where = 0.0;
    for (int k = 1; k < impulseLength / 2; ++k)
    {
        const double f = k * s.rate / impulseLength;
        if (f < 20.0 || f > fmax)
            continue;
        const double measured = 20.0 * std::log10 (std::hypot (re[static_cast<std::size_t> (k)], im[static_cast<std::size_t> (k)]));
        const double drawn = 20.0 * std::log10 (std::abs (vykspectrum::responseAt (s.product, values.data(), f, s.rate, nullptr, curve)));
        if (std::abs (measured - drawn) > worst)
        {
            worst = std::abs (measured - drawn);
            where = f;
        }
    }
    return { worst, where };
}
} // namespace

TEST (CurveTruth, DrawnCurveIsTheMeasuredResponseOfTheEngine)
{
    const Setting settings[] = {
        { 11, 48000, {} },
        { 11, 48000, { { "low_boost", 9 }, { "low_cut", 6 }, { "low_freq", 60 }, { "high_boost", 8 }, { "high_cut", 10 },
                       { "high_freq", 10000 }, { "bandwidth", 1.5f }, { "output", -3 } } },
        { 12, 48000, {} },
        { 12, 44100, { { "hpf", 120 }, { "low", 6 }, { "mid_freq", 2500 }, { "mid_gain", -9 }, { "mid_q", 3 }, { "high", 4 },
                       { "output", 2 }, { "mix", 70 } } },
        { 13, 48000, {} },
        { 13, 96000, { { "frequency", 4000 }, { "gain", 12 }, { "slope", 0.25f }, { "output", -6 }, { "mix", 50 } } },
        { 13, 32000, { { "frequency", 18000 }, { "gain", -12 } } },  // above 0.45 fs: held there
        { 14, 48000, {} },
        { 14, 48000, { { "low_cut", 60 }, { "fundamental", 120 }, { "boost", -8 }, { "resonance", 3 }, { "output", 1 } } },
        { 15, 48000, {} },
        { 15, 48000, { { "gain1", 12 }, { "gain2", -12 }, { "gain3", 6 }, { "gain4", -6 }, { "gain5", 18 }, { "gain6", -18 },
                       { "frequency", 1.5f }, { "q", 10 } } },
        { 15, 32000, { { "gain6", 9 }, { "frequency", 1.5f }, { "q", 0.25f } } },
        { 16, 48000, {} },
        { 16, 44100, { { "gain1", 15 }, { "gain2", -15 }, { "gain5", 7.5f }, { "gain9", -10 }, { "gain12", 15 }, { "master", -6 } } },
        { 18, 48000, {} },
        { 18, 48000, { { "mid_low", 9 }, { "mid_high", -6 }, { "side_low", -18 }, { "side_high", 12 }, { "low_freq", 300 },
                       { "high_freq", 3000 }, { "output", 3 }, { "mix", 80 } } },
    };

    for (const auto& s : settings)
    {
        for (int curve = 0; curve < vykspectrum::curveCount (s.product); ++curve)
        {
            const auto [worst, where] = largestDeviation (s, curve);
            EXPECT_LT (worst, 0.01) << "product " << s.product << " at " << s.rate << " Hz, curve " << curve << ": " << worst
                                   << " dB off at " << where << " Hz";
        }
    }
}

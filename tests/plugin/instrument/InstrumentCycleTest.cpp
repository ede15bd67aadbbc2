// Every instrument inside the real Processor, played from its MIDI buffer, against the
// literal cycle around the literal engine given the same raw MIDI: chords, fast repeats,
// more notes than voices, the sustain pedal, bends, all-notes-off and all-sound-off, events
// at block boundaries, inside blocks and past a block's end, blocks of no frames, host
// automation and bypass switching, mono and stereo, at 44.1 and 96 kHz.
#include "InstrumentMidiScore.h"
#include "plugin/HostValues.h"
#include "plugin/Processor.h"
#include "reference/LiteralCycle.h"
#include "reference/LiteralInstrument.h"

#include <gtest/gtest.h>

using vykplugin::Processor;
using vykreference::LiteralMidiEvent;
using vykhosttest::setParameter;
using vykhosttest::readValues;

namespace
{
/** Host automation before block b: a parameter to a new place now and then, bypass for a
    while every few seconds. */
void automate (Processor& p, int block, vyktest::Dice& dice)
{
    const auto& d = p.descriptor;
    if (block % 7 == 3 && d.parameterCount > 0)
    {
        const auto& spec = d.parameters[dice.below (d.parameterCount)];
        float value = spec.minimum + (spec.maximum - spec.minimum) * dice.next();
        if (std::string (spec.id) == "output")
            value = std::max (value, -24.0f);
        setParameter (p, spec.id, value);
    }
    if (block % 50 == 20)
        setParameter (p, "bypass", 1.0f);
    if (block % 50 == 26)
        setParameter (p, "bypass", 0.0f);
}

struct Result
{
    double largestDifference = 0.0;
    double energy = 0.0;
};

Result compare (int id, int channels, double rate, double seconds)
{
    Processor processor (id);
    float defaults[32] {}, values[32] {};
    for (int i = 0; i < processor.descriptor.parameterCount; ++i)
        defaults[i] = processor.descriptor.parameters[i].defaultValue;
    vykreference::LiteralCycle<vykreference::LiteralInstrument> reference (processor.descriptor.parameterCount, defaults, true, id);

    bool bypass = false;
    processor.setPlayConfigDetails (0, channels, rate, 512);
    processor.prepareToPlay (rate, 512);
    readValues (processor, values, bypass);
    reference.prepare (rate, values, bypass);

    const auto midi = vyktest::midiPerformance (id, rate, seconds, static_cast<std::uint32_t> (id + channels));
    vyktest::Dice dice (static_cast<std::uint32_t> (id * 5 + 1));
    const int blockSizes[] = { 512, 1, 17, 0, 64, 333, 4096, 100, 0, 7 };
    const auto total = static_cast<int> (seconds * rate);

    juce::AudioBuffer<float> buffer (channels, 4096);
    std::vector<float> refLeft (4096), refRight (4096);
    Result result;
    std::size_t next = 0;

    for (int block = 0, start = 0; start < total; ++block)
    {
        automate (processor, block, dice);
        readValues (processor, values, bypass);

        const int frames = std::min (blockSizes[block % 10], total - start);
        const auto events = vyktest::blockEvents (midi, next, start, frames, block);

        buffer.setSize (channels, frames, false, false, true);
        for (int ch = 0; ch < channels; ++ch)
            for (int n = 0; n < frames; ++n)
                buffer.setSample (ch, n, 0.5f);  // an instrument discards whatever the host leaves here
        juce::MidiBuffer midiBuffer;
        for (const auto& e : events)
        {
            const juce::uint8 bytes[3] = { e.status, e.data1, e.data2 };
            midiBuffer.addEvent (bytes, (e.status & 0xf0) == 0xc0 ? 2 : 3, e.position);
        }
        processor.processBlock (buffer, midiBuffer);
        EXPECT_TRUE (midiBuffer.isEmpty());

        reference.processBlock (refLeft.data(), channels == 2 ? refRight.data() : nullptr, frames, values, bypass, events);

        for (int n = 0; n < frames; ++n)
        {
            const auto i = static_cast<std::size_t> (n);
            double difference = std::abs (buffer.getSample (0, n) - refLeft[i]);
            if (channels == 2)
                difference = std::max (difference, static_cast<double> (std::abs (buffer.getSample (1, n) - refRight[i])));
            result.largestDifference = std::max (result.largestDifference, difference);
            result.energy += static_cast<double> (refLeft[i]) * refLeft[i];
            if (! (difference <= 1.0e-6))
            {
                ADD_FAILURE() << "product " << id << ", " << channels << " channels at " << rate << " Hz: block " << block << " frame " << n
                              << ": " << buffer.getSample (0, n) << " against " << refLeft[i];
                return result;
            }
        }
        EXPECT_NEAR (processor.outputPeak.load(), reference.outputPeak, 1.0e-6) << block;
        start += frames;
    }
    return result;
}
} // namespace

TEST (InstrumentCycle, EveryInstrumentMatchesTheLiteralCycle)
{
    const struct
    {
        int channels;
        double rate;
    } configurations[] = { { 2, 44100.0 }, { 2, 96000.0 }, { 1, 44100.0 } };

    for (int id = 55; id <= 62; ++id)
    {
        for (const auto& c : configurations)
        {
            const auto result = compare (id, c.channels, c.rate, 2.5);
            EXPECT_GT (result.energy, 1.0) << id;
            std::printf ("product %d, %d channels at %.0f Hz: largest difference %.3g\n", id, c.channels, c.rate, result.largestDifference);
        }
    }
}

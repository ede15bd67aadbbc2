/*
 * A Processor built for a catalog id reports its host-facing properties: name, MIDI, tail, a
 * single fixed program, bus names and accepted layouts. These tests check those answers, and for
 * id 8 the exact host parameter list with ranges, skews, intervals and defaults. They also cover
 * an instrument id with no input bus, tail lengths by id, and ids with no parameters that still
 * get a bypass and pass audio unchanged. Last, one stereo block runs through the real engine to
 * show the meters move.
 */
#include "plugin/Processor.h"

#include <gtest/gtest.h>

#include <cmath>

using vykplugin::Processor;

namespace
{
juce::AudioProcessor::BusesLayout layout (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout l;
    // A disabled input set adds no input bus, matching instruments that have only an output.
    if (! in.isDisabled())
        l.inputBuses.add (in);
    l.outputBuses.add (out);
    return l;
}

juce::RangedAudioParameter* parameter (Processor& p, const char* id)
{
    return p.parameterState.getParameter (id);
}
} // namespace

TEST (Processor, AnswersTheHostsQuestions)
{
    Processor p (8);
    EXPECT_EQ (p.getName(), "Vyk Pellan De-Esser");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_FALSE (p.supportsDoublePrecisionProcessing());

    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    // Every index, including negative and out-of-range ones, is named "Default".
    for (int index : { 0, 1, -3, 99 })
        EXPECT_EQ (p.getProgramName (index), "Default");
    // Selecting or renaming a program has no effect, as the next two checks show.
    p.setCurrentProgram (5);
    p.changeProgramName (0, "Other");
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");

    ASSERT_EQ (p.getBusCount (true), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (p.getMainBusNumOutputChannels(), 2);
}

TEST (Processor, DeEsserHostParameters)
{
    Processor p (8);
    const auto& params = p.getParameters();
    // Eight parameters means seven float parameters plus bypass.
    ASSERT_EQ (params.size(), 8);

    const struct
    {
        const char* id;
        const char* name;
        float minimum, maximum, defaultValue, skew;
    } expected[] = {
        { "frequency", "Frequency", 2000, 12000, 6500, 0.45f },
        { "threshold", "Threshold", -60, 0, -24, 1.0f },
        { "range", "Range", 0, 24, 9, 1.0f },
        { "listen", "Listen", 0, 1, 0, 1.0f },
        { "width", "Width", 0.4f, 4, 1, 1.0f },
        { "release", "Release", 10, 300, 70, 0.45f },
        { "mix", "Mix", 0, 100, 100, 1.0f },
    };

    for (int i = 0; i < 7; ++i)
    {
        const auto& e = expected[i];
        auto* param = dynamic_cast<juce::AudioParameterFloat*> (params[i]);
        ASSERT_NE (param, nullptr) << e.id;
        EXPECT_EQ (param->getParameterID(), e.id);
        EXPECT_EQ (param->getVersionHint(), 1);
        EXPECT_EQ (param->getName (100), e.name);
        EXPECT_EQ (param->getLabel(), "");
        EXPECT_TRUE (param->isAutomatable());
        const auto& range = param->getNormalisableRange();
        EXPECT_EQ (range.start, e.minimum) << e.id;
        EXPECT_EQ (range.end, e.maximum) << e.id;
        EXPECT_EQ (range.interval, 0.001f) << e.id;
        EXPECT_FLOAT_EQ (range.skew, e.skew) << e.id;
        EXPECT_FALSE (range.symmetricSkew) << e.id;
        // The base-class getDefaultValue is normalised, so it is mapped back to the plain value
        // before comparison.
        EXPECT_FLOAT_EQ (param->convertFrom0to1 (static_cast<juce::AudioProcessorParameter*> (param)->getDefaultValue()), e.defaultValue) << e.id;
        EXPECT_FLOAT_EQ (param->get(), e.defaultValue) << e.id;
    }

    auto* bypass = dynamic_cast<juce::AudioParameterBool*> (params[7]);
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getParameterID(), "bypass");
    EXPECT_EQ (bypass->getName (100), "Bypass");
    EXPECT_EQ (bypass->getVersionHint(), 1);
    EXPECT_FALSE (bypass->get());
    // The last, boolean parameter is the one offered to the host as bypass.
    EXPECT_EQ (p.getBypassParameter(), bypass);
}

TEST (Processor, FrequencyUsesTheSkewedMapping)
{
    Processor p (8);
    auto* frequency = parameter (p, "frequency");
    // With skew 0.45, 0.5^(1/0.45) is about 0.2143. The midpoint is therefore about 4143 Hz, far
    // below the linear middle of 7000.
    const float expected = 2000.0f + 10000.0f * std::pow (0.5f, 1.0f / 0.45f);
    EXPECT_NEAR (frequency->convertFrom0to1 (0.5f), expected, 0.001f);
    EXPECT_LT (frequency->convertFrom0to1 (0.5f), 7000.0f - 1000.0f);

    // Linear parameters map the middle to the middle.
    EXPECT_FLOAT_EQ (parameter (p, "threshold")->convertFrom0to1 (0.5f), -30.0f);
}

TEST (Processor, BusLayouts)
{
    using CS = juce::AudioChannelSet;
    Processor p (8);

    // Only matching mono or stereo pairs are accepted. Mixed widths and surround sets are refused.
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (CS::stereo(), CS::stereo())));
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (CS::mono(), CS::mono())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (CS::mono(), CS::stereo())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (CS::stereo(), CS::mono())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (CS::create5point1(), CS::create5point1())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (CS::quadraphonic(), CS::quadraphonic())));
}

TEST (Processor, InstrumentProducts)
{
    using CS = juce::AudioChannelSet;
    // Product 55 has no input bus, accepts MIDI, has a 10 s tail, and outputs mono or stereo.
    Processor p (55);
    EXPECT_EQ (p.getBusCount (true), 0);
    EXPECT_EQ (p.getBusCount (false), 1);
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_EQ (p.getTailLengthSeconds(), 10.0);
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (CS::disabled(), CS::stereo())));
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (CS::disabled(), CS::mono())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (CS::disabled(), CS::quadraphonic())));
}

TEST (Processor, TailLengths)
{
    // Ids 31 and 40 report 30 s of tail. Ids 41 and 53 report none.
    EXPECT_EQ (Processor (31).getTailLengthSeconds(), 30.0);
    EXPECT_EQ (Processor (40).getTailLengthSeconds(), 30.0);
    EXPECT_EQ (Processor (41).getTailLengthSeconds(), 0.0);
    EXPECT_EQ (Processor (53).getTailLengthSeconds(), 0.0);
}

TEST (Processor, ProductsWithoutParametersStillHaveBypass)
{
    // Ids 0, 1 and -1 each get only a bypass parameter and a generic name, and an impulse at frame
    // 3 passes unchanged.
    for (int id : { 0, 1, -1 })
    {
        Processor p (id);
        ASSERT_EQ (p.getParameters().size(), 1) << id;
        EXPECT_EQ (p.getBypassParameter(), p.getParameters()[0]);
        EXPECT_EQ (p.getName(), "Vyk Dynamics / EQ");

        p.prepareToPlay (44100.0, 64);
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        buffer.setSample (0, 3, 0.5f);
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
        EXPECT_EQ (buffer.getSample (0, 3), 0.5f);
    }
}

TEST (Processor, PassesAStereoBlock)
{
    Processor p (8);
    // The channel counts and rate are set as a host would before calling prepare.
    p.setPlayConfigDetails (2, 2, 48000.0, 256);
    p.prepareToPlay (48000.0, 256);
    EXPECT_EQ (p.getLatencySamples(), 0);

    juce::AudioBuffer<float> buffer (2, 256);
    for (int n = 0; n < 256; ++n)
    {
        buffer.setSample (0, n, 0.25f * std::sin (0.01f * static_cast<float> (n)));
        buffer.setSample (1, n, -0.1f);
    }
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    EXPECT_GT (p.inputPeak.load(), 0.0f);
    EXPECT_GT (p.outputPeak.load(), 0.0f);
}

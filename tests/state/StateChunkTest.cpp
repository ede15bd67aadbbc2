// The state chunk: its exact stored form, round trips, and the states a host may hand over
// that must be ignored without a word.
#include "StateTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vykstatetest;

namespace
{
const std::string header = R"(<?xml version="1.0" encoding="UTF-8"?> )";

/** A product 8 state as the writer stores it, with mix and bypass as given. */
std::string deEsserState (const char* product = R"( product="8")", const char* mix = "42.5", const char* bypass = "1.0")
{
    return header + "<VykState" + product + R"(><PARAM id="bypass" value=")" + bypass
         + R"("/><PARAM id="frequency" value="8000.0"/><PARAM id="listen" value="0.25"/>)"
         + R"(<PARAM id="mix" value=")" + mix + R"("/><PARAM id="range" value="12.0"/>)"
         + R"(<PARAM id="release" value="150.0"/><PARAM id="threshold" value="-30.0"/>)"
         + R"(<PARAM id="width" value="2.0"/></VykState>)";
}
} // namespace

TEST (StateChunk, StoredFormIsTheEnvelopeAroundOneLineOfXml)
{
    Processor p (8);
    const auto chunk = stateOf (p);
    const auto* bytes = static_cast<const unsigned char*> (chunk.getData());

    ASSERT_GT (chunk.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    const auto length = static_cast<std::uint32_t> (bytes[4] | bytes[5] << 8 | bytes[6] << 16 | bytes[7] << 24);
    EXPECT_EQ (length, chunk.getSize() - 9);
    EXPECT_EQ (bytes[chunk.getSize() - 1], 0);

    EXPECT_EQ (stateText (chunk),
               header + R"(<VykState product="8"><PARAM id="bypass" value="0.0"/>)"
                        R"(<PARAM id="frequency" value="6500.0"/><PARAM id="listen" value="0.0"/>)"
                        R"(<PARAM id="mix" value="100.0"/><PARAM id="range" value="9.0"/>)"
                        R"(<PARAM id="release" value="70.0"/><PARAM id="threshold" value="-24.0"/>)"
                        R"(<PARAM id="width" value="1.0"/></VykState>)");
}

TEST (StateChunk, RoundTripRestoresEveryParameterExactly)
{
    Processor first (8);
    setAwayFromDefaults (first);

    Processor second (8);
    restore (second, stateOf (first));
    EXPECT_EQ (valuesOf (second), valuesOf (first));
    EXPECT_EQ (stateText (stateOf (second)), stateText (stateOf (first)));
}

TEST (StateChunk, RestoresAWrittenState)
{
    Processor p (8);
    restore (p, chunkOf (deEsserState()));
    EXPECT_FLOAT_EQ (plain (p, "frequency"), 8000.0f);
    EXPECT_FLOAT_EQ (plain (p, "threshold"), -30.0f);
    EXPECT_FLOAT_EQ (plain (p, "range"), 12.0f);
    EXPECT_FLOAT_EQ (plain (p, "listen"), 0.25f);
    EXPECT_FLOAT_EQ (plain (p, "width"), 2.0f);
    EXPECT_FLOAT_EQ (plain (p, "release"), 150.0f);
    EXPECT_FLOAT_EQ (plain (p, "mix"), 42.5f);
    EXPECT_EQ (plain (p, "bypass"), 1.0f);
}

TEST (StateChunk, IgnoresStatesThatAreNotOursWithoutAWord)
{
    const auto valid = deEsserState();
    auto negativeLength = chunkOf (valid);
    static_cast<unsigned char*> (negativeLength.getData())[7] = 0x80;

    const std::vector<std::pair<const char*, juce::MemoryBlock>> cases = {
        { "nothing", juce::MemoryBlock() },
        { "header only", juce::MemoryBlock ("VC2!\0\0\0\0", 8) },
        { "XML without the envelope", juce::MemoryBlock (valid.data(), valid.size()) },
        { "another magic", [&] { auto c = chunkOf (valid); static_cast<char*> (c.getData())[3] = '?'; return c; }() },
        { "zero length", [&] { auto c = chunkOf (valid); std::memset (static_cast<char*> (c.getData()) + 4, 0, 4); return c; }() },
        { "negative length", negativeLength },
        { "another root element", chunkOf (header + R"(<VykPreset product="8"><PARAM id="mix" value="1.0"/></VykPreset>)") },
        { "XML that does not parse", chunkOf (header + R"(<VykState product="8"><PARAM id="mix" value="1.0"/>)") },
        { "another product", chunkOf (deEsserState (R"( product="9")")) },
        { "a product beyond int", chunkOf (deEsserState (R"( product="4294967304")")) },
        { "a product that is no number", chunkOf (deEsserState (R"( product="eight")")) },
    };

    for (const auto& [name, chunk] : cases)
    {
        Processor p (8);
        ShownMessages messages (p);
        setAwayFromDefaults (p);
        const auto before = stateOf (p);

        restore (p, chunk);
        EXPECT_EQ (stateOf (p), before) << name;
        EXPECT_TRUE (messages.shown.empty()) << name;
    }
}

TEST (StateChunk, LengthBeyondTheDataReadsOnlyTheData)
{
    // As the framework reads it: the text is what there is of the claimed length.
    auto chunk = chunkOf (deEsserState());
    chunk.setSize (chunk.getSize() - 1);
    static_cast<unsigned char*> (chunk.getData())[7] = 0x7f;

    const std::vector<char> exact (static_cast<const char*> (chunk.getData()),
                                   static_cast<const char*> (chunk.getData()) + chunk.getSize());
    Processor p (8);
    p.setStateInformation (exact.data(), static_cast<int> (exact.size()));
    EXPECT_FLOAT_EQ (plain (p, "mix"), 42.5f);
}

TEST (StateChunk, StateWithoutProductIsAcceptedByEveryProduct)
{
    Processor deEsser (8);
    restore (deEsser, chunkOf (deEsserState ("")));
    EXPECT_FLOAT_EQ (plain (deEsser, "mix"), 42.5f);

    Processor unknown (0);
    restore (unknown, chunkOf (deEsserState ("")));
    EXPECT_EQ (plain (unknown, "bypass"), 1.0f);
}

TEST (StateChunk, DeEsserStateIsIgnoredByAnotherProduct)
{
    Processor deEsser (8);
    setAwayFromDefaults (deEsser);

    for (int id : { 0, 3, 53 })
    {
        Processor other (id);
        const auto before = stateOf (other);
        restore (other, stateOf (deEsser));
        EXPECT_EQ (stateOf (other), before) << id;
    }
}

TEST (StateChunk, DeEsserNeverStoresAndIgnoresCabinetAttributes)
{
    const auto withCabinet = deEsserState (R"( product="8" cabinetIR="8.AAAAAAAAAAA" cabinetName="Room" cabinetRate="44100.0")");

    Processor p (8);
    restore (p, chunkOf (withCabinet));
    EXPECT_FLOAT_EQ (plain (p, "mix"), 42.5f);
    EXPECT_TRUE (p.cabinetImpulse.empty());
    EXPECT_EQ (p.cabinetName, "Original procedural cabinet");
    EXPECT_EQ (p.cabinetRate, 48000.0);

    const auto tree = p.buildStateTree();
    ASSERT_EQ (tree.getNumProperties(), 1);
    EXPECT_EQ (tree.getPropertyName (0).toString(), "product");
}

TEST (StateChunk, ValuesThatAreNoFiniteNumberReadAsTheDefault)
{
    for (const char* value : { "nan", "NaN", "-nan", "inf", "-inf", "1e39", "-1e300", "1e400", "421e3900381469727" })
    {
        Processor p (8);
        setAwayFromDefaults (p);
        restore (p, chunkOf (deEsserState (R"( product="8")", value, value)));
        EXPECT_EQ (plain (p, "mix"), 100.0f) << value;
        EXPECT_EQ (plain (p, "bypass"), 0.0f) << value;
        EXPECT_FLOAT_EQ (plain (p, "frequency"), 8000.0f) << value;
        EXPECT_TRUE (stateText (stateOf (p)).find (R"(<PARAM id="mix" value="100.0"/>)") != std::string::npos) << value;
    }
}

TEST (StateChunk, ValuesOutsideTheRangeAreHeldToIt)
{
    Processor p (8);
    restore (p, chunkOf (deEsserState (R"( product="8")", "250", "1.0")));
    EXPECT_EQ (plain (p, "mix"), 100.0f);

    // Text is read as the framework reads it: a number too small is 0, no number is 0.
    restore (p, chunkOf (deEsserState (R"( product="8")", "1e-3900381469727", "1.0")));
    EXPECT_EQ (plain (p, "mix"), 0.0f);
    restore (p, chunkOf (deEsserState (R"( product="8")", " +55.5x", "1.0")));
    EXPECT_FLOAT_EQ (plain (p, "mix"), 55.5f);
    restore (p, chunkOf (deEsserState (R"( product="8")", "loud", "1.0")));
    EXPECT_EQ (plain (p, "mix"), 0.0f);

    // Also in the stored form when the parameter was already at the end of its range.
    restore (p, chunkOf (deEsserState (R"( product="8")", "99999", "1.0")));
    EXPECT_TRUE (stateText (stateOf (p)).find (R"(<PARAM id="mix" value="100.0"/>)") != std::string::npos);
}

TEST (StateChunk, ParameterMissingFromTheStateKeepsItsValueAndIsStored)
{
    Processor p (8);
    setAwayFromDefaults (p);
    const float mix = plain (p, "mix");

    restore (p, chunkOf (header + R"(<VykState product="8"><PARAM id="frequency" value="3000.0"/></VykState>)"));
    EXPECT_FLOAT_EQ (plain (p, "frequency"), 3000.0f);
    EXPECT_EQ (plain (p, "mix"), mix);

    // A fresh instance restored from what this one stores gets the kept value, not the default.
    Processor fresh (8);
    restore (fresh, stateOf (p));
    EXPECT_EQ (valuesOf (fresh), valuesOf (p));
}

TEST (StateChunk, OnlyTheParametersOfAStateAreKept)
{
    // Unknown attributes, elements and ids, a repeated id (the last one counts) and a
    // parameter without a value (its default) leave exactly the stored form behind.
    Processor p (8);
    setAwayFromDefaults (p);
    restore (p, chunkOf (header + R"(<VykState product="8" colour="red"><PARAM id="mix" value="10.0" extra="1"/>)"
                                  R"(<PARAM id="volume" value="3.0"/><Other id="frequency" value="3000.0"/>)"
                                  R"(<PARAM id="mix" value="20.0"/><PARAM id="release"/><PARAM value="5.0"/></VykState>)"));

    EXPECT_FLOAT_EQ (plain (p, "mix"), 20.0f);
    EXPECT_FLOAT_EQ (plain (p, "release"), 70.0f);

    const auto tree = p.buildStateTree();
    EXPECT_EQ (tree.getNumProperties(), 1);
    ASSERT_EQ (tree.getNumChildren(), 8);
    for (const auto& child : tree)
    {
        EXPECT_TRUE (child.hasType ("PARAM"));
        EXPECT_EQ (child.getNumProperties(), 2);
        EXPECT_NE (p.parameterState.getParameter (child["id"].toString()), nullptr) << child["id"].toString();
    }
}

// Regression: a value set in display units (as --set and a host's text entry do) was stored
// as its plain value, and reading that back moved it by a few ulps (6514 Hz came back as
// 6514.00439 after being stored as 6514.00244), so a saved setting did not render exactly as
// before. Every value set anywhere in its range must come back bit for bit, and the state
// written after the restore must be the state that was read.
TEST (StateChunk, RandomSettingsComeBackBitForBit)
{
    const int products[] = { 8 };
    juce::Random random (20261216);
    for (const int id : products)
    {
        for (int round = 0; round < 200; ++round)
        {
            Processor first (id);
            std::vector<float> rawValues;
            for (auto* p : first.getParameters())
            {
                auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
                const auto& range = ranged->getNormalisableRange();
                // Values as users type them (whole numbers, two decimals) and anything at all;
                // 6514 Hz is one that moved.
                float value = range.start + (range.end - range.start) * random.nextFloat();
                if (round % 2 == 0)
                    value = std::round (value * (round % 4 == 0 ? 1.0f : 100.0f)) / (round % 4 == 0 ? 1.0f : 100.0f);
                if (round == 0 && ranged->getParameterID() == "frequency")
                    value = 6514.0f;
                value = juce::jlimit (range.start, range.end, value);
                ranged->setValueNotifyingHost (ranged->convertTo0to1 (value));
            }
            for (auto* p : first.getParameters())
                rawValues.push_back (first.parameterState.getRawParameterValue (dynamic_cast<juce::RangedAudioParameter*> (p)->getParameterID())->load());

            Processor second (id);
            const auto chunk = stateOf (first);
            restore (second, chunk);
            int index = 0;
            for (auto* p : second.getParameters())
            {
                const auto parameterId = dynamic_cast<juce::RangedAudioParameter*> (p)->getParameterID();
                ASSERT_EQ (second.parameterState.getRawParameterValue (parameterId)->load(), rawValues[static_cast<size_t> (index++)])
                    << "product " << id << " " << parameterId << " round " << round << juce::String::formatted (" got %.9g want %.9g", (double) second.parameterState.getRawParameterValue (parameterId)->load(), (double) rawValues[static_cast<size_t> (index - 1)]);
            }
            ASSERT_EQ (stateText (stateOf (second)), stateText (chunk)) << "product " << id << " round " << round;
        }
    }
}

// Hostile state text: what the framework's XML parser and tree conversion would trust, and
// the check that stands before them.
#include "StateTestSupport.h"

#include "plugin/StateTextCheck.h"
#include "plugin/StoredState.h"

#include <gtest/gtest.h>

#include <climits>

using namespace vykstatetest;

namespace
{
const std::string header = R"(<?xml version="1.0" encoding="UTF-8"?> )";

std::string repeated (const std::string& text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

/** Restores the chunk into a product 8 instance moved away from its defaults and tells
    whether anything changed or was shown. */
void expectIgnored (const std::string& text, const char* name)
{
    Processor p (8);
    ShownMessages messages (p);
    setAwayFromDefaults (p);
    const auto before = stateOf (p);

    const auto chunk = chunkOf (text);
    EXPECT_NO_THROW (restore (p, chunk)) << name;
    EXPECT_EQ (stateOf (p), before) << name;
    EXPECT_TRUE (messages.shown.empty()) << name;
}

/** Runs the restore on a thread with a 1 MB stack, as some hosts give their threads. */
class RestoreOnSmallStack : public juce::Thread
{
public:
    RestoreOnSmallStack (Processor& p, const juce::MemoryBlock& c) : juce::Thread ("restore", 1 << 20), processor (p), chunk (c) {}
    void run() override { restore (processor, chunk); }

private:
    Processor& processor;
    const juce::MemoryBlock& chunk;
};
} // namespace

TEST (HostileState, Base64AttributeIsRejectedBeforeTheTreeConversion)
{
    // The framework would reserve the claimed byte count: "-1." asks for SIZE_MAX bytes.
    expectIgnored (header + R"(<VykState product="8" base64:x="-1."><PARAM id="mix" value="1.0"/></VykState>)", "root, huge");
    expectIgnored (header + R"(<VykState product="8"><PARAM id="mix" value="1.0" base64:value="4000000000.A"/></VykState>)", "child, huge");
    expectIgnored (header + R"(<VykState product="8" base64:x="4.AAAAAA"><PARAM id="mix" value="1.0"/></VykState>)", "root, small");
}

TEST (HostileState, DeepNestingIsRejectedBeforeParsing)
{
    // About 60 KB of text, nested 20000 elements deep: the parser's recursion would overflow
    // a 1 MB stack.
    const auto deep = header + R"(<VykState product="8">)" + repeated ("<a>", 20000) + repeated ("</a>", 20000) + "</VykState>";
    const auto chunk = chunkOf (deep);

    Processor p (8);
    setAwayFromDefaults (p);
    const auto before = stateOf (p);
    {
        RestoreOnSmallStack thread (p, chunk);
        ASSERT_TRUE (thread.startThread());
        ASSERT_TRUE (thread.waitForThreadToExit (60000));
    }
    EXPECT_EQ (stateOf (p), before);

    // One level below the parameters is already deeper than a state goes.
    expectIgnored (header + R"(<VykState product="8"><PARAM id="mix" value="1.0"><a/></PARAM></VykState>)", "depth 3");
}

TEST (HostileState, DocumentTypeEntitiesAreRejectedBeforeParsing)
{
    // A self-referring entity sends the parser's entity expansion into endless recursion.
    expectIgnored (R"(<!DOCTYPE a [<!ENTITY b "x&b;">]><VykState product="8"><PARAM id="mix" value="&b;"/></VykState>)", "recursive entity");
    expectIgnored (R"(<!DOCTYPE a [<!ENTITY e "<a><a><a/></a></a>">]><VykState product="8">&e;</VykState>)", "entity of elements");
}

TEST (HostileState, TextOtherThanAsciiIsRejectedBeforeParsing)
{
    // A broken sequence before a closing quote makes the parser step over the quote; at the
    // end of the text it steps over the terminating zero and reads past the buffer.
    expectIgnored ("<VykState product=\"8\" a=\"\xF1\"/> \xF1", "broken sequence");

    // An overlong '"' ends the value for the parser only, which then sees the elements the
    // rest of the value hides.
    expectIgnored ("<VykState product=\"8\" a=\"\xC0\xA2><a><a><a>\"><PARAM id=\"mix\" value=\"1\"/></VykState>", "overlong quote");

    // The writer escapes every other character, so its states are ASCII.
    Processor p (8);
    juce::ValueTree state ("VykState");
    state.setProperty ("name", juce::String::fromUTF8 ("Caf\xC3\xA9 \xF0\x9F\x8E\x9B"), nullptr);
    EXPECT_TRUE (vykplugin::isAcceptableStateText (state.toXmlString (juce::XmlElement::TextFormat().singleLine())));
}

TEST (HostileState, TextCheckAcceptsExactlyWhatTheWriterWrites)
{
    const struct
    {
        const char* text;
        bool accepted;
    } cases[] = {
        { R"(<?xml version="1.0" encoding="UTF-8"?> <VykState product="8"><PARAM id="mix" value="1.0"/></VykState>)", true },
        { R"(<VykState product="8"/>)", true },
        { "\n <VykState\tproduct = '8' >\r\n <PARAM id=\"mix\" value=\"1\" />\n</VykState >", true },
        { R"(<VykState name="&amp;&lt;&gt;&quot;&apos;&#10;&#x1F600;"/>)", true },
        { R"(<VykState/> trailing text the parser never reads <<<)", true },
        { "<VykState name=\"caf\xC3\xA9\"/>", false },
        { "<VykState name=\"\xC0\xBC\"/>", false },
        { "", false },
        { "   ", false },
        { "VykState", false },
        { R"(<!-- comment --><VykState/>)", false },
        { R"(<VykState><!-- comment --></VykState>)", false },
        { R"(<VykState>text</VykState>)", false },
        { R"(<VykState><![CDATA[x]]></VykState>)", false },
        { R"(<VykState><?pi x?></VykState>)", false },
        { R"(<!DOCTYPE VykState><VykState/>)", false },
        { R"(<?xml version="1.0"?><?xml version="1.0"?><VykState/>)", false },
        { R"(<?xml version="1.0")", false },
        { R"(<VykState name="&unknown;"/>)", false },
        { R"(<VykState name="&#;"/>)", false },
        { R"(<VykState name="&#12345678;"/>)", false },
        { R"(<VykState name="&#x1234567;"/>)", false },
        { R"(<VykState name="&amp"/>)", false },
        { R"(<VykState name="open/>)", false },
        { R"(<VykState name=unquoted/>)", false },
        { R"(<VykState name/>)", false },
        { R"(<VykState base64:name="4.AAAAAA"/>)", false },
        { R"(< VykState/>)", false },
        { "<Vyk\xC3\xA9State/>", false },
        { R"(<VykState><PARAM/>)", false },
        { R"(<VykState></>)", false },
        { R"(<VykState><PARAM><x/></PARAM></VykState>)", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (vykplugin::isAcceptableStateText (juce::String::fromUTF8 (c.text)), c.accepted) << c.text;
}

TEST (HostileState, ProductIsReadWithoutOverflow)
{
    const struct
    {
        const char* text;
        std::optional<int> product;
    } cases[] = {
        { "8", 8 },
        { " 8", 8 },
        { "8x", 8 },
        { "", 0 },
        { "x8", 0 },
        { "-1", -1 },
        { "2147483647", INT_MAX },
        { "-2147483648", INT_MIN },
        { "2147483648", std::nullopt },
        { "-2147483649", std::nullopt },
        { "4294967304", std::nullopt },
        { "99999999999999999999999999", std::nullopt },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree state ("VykState");
        state.setProperty ("product", c.text, nullptr);
        EXPECT_EQ (vykplugin::readStoredProduct (state, 55), c.product) << c.text;
    }

    EXPECT_EQ (vykplugin::readStoredProduct (juce::ValueTree ("VykState"), 55), 55);
}

// Regression: the framework's parser and tree conversion take time with the square of the
// entity references in a value, the attributes of an element and the elements (a 1 MiB preset
// of 200 000 "&amp;" took seconds, more under load, on the host's message thread). Text past
// the limits is refused unparsed; text at them still loads.
TEST (HostileState, TextThatWouldParseInMoreThanLinearTimeIsRefused)
{
    const std::string root = header + R"(<VykState product="8">)";
    const std::string mix = R"(<PARAM id="mix" value="50.0"/>)";
    const struct
    {
        const char* name;
        std::string text;
        bool accepted;
    } cases[] = {
        { "4096 entities", root + R"(<PARAM id="x" value=")" + repeated ("&amp;", 4096) + R"("/>)" + mix + "</VykState>", true },
        { "4097 entities", root + R"(<PARAM id="x" value=")" + repeated ("&amp;", 4097) + R"("/>)" + mix + "</VykState>", false },
        { "200000 entities", root + R"(<PARAM id="x" value=")" + repeated ("&#38;", 200000) + R"("/>)" + mix + "</VykState>", false },
        { "1024 elements", root + repeated (R"(<PARAM id="x" value="1"/>)", 1022) + mix + "</VykState>", true },
        { "1025 elements", root + repeated (R"(<PARAM id="x" value="1"/>)", 1023) + mix + "</VykState>", false },
        { "65 attributes", root + "<PARAM" + repeated (R"( a="1")", 63) + R"( id="mix" value="50.0"/></VykState>)", false },
        { "text over 1 MiB", root + R"(<PARAM id="x" value=")" + std::string (1 << 20, 'a') + R"("/>)" + mix + "</VykState>", false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (vykplugin::isAcceptableStateText (juce::String (c.text)), c.accepted) << c.name;
        if (! c.accepted)
            expectIgnored (c.text, c.name);
        else
        {
            Processor p (8);
            restore (p, chunkOf (c.text));
            EXPECT_NEAR (p.parameterState.getRawParameterValue ("mix")->load(), 50.0f, 0.001f) << c.name;
        }
    }
}

// Values as people read them: the text of every parameter of every product, in the host and
// in the window, and typed values read back with or without their unit.
#include "plugin/ParameterText.h"
#include "plugin/Processor.h"

#include <gtest/gtest.h>

#include <cmath>

using vykplugin::parameterText;
using vykplugin::parseParameterText;
using vyksuite::ParameterSpec;

namespace
{
// Each spec built here differs from the others only in its unit and range. Every other field is
// the same, so the text depends on nothing else.
ParameterSpec spec (const char* unit, float minimum, float maximum)
{
    return { "p", "P", minimum, maximum, minimum, unit };
}

/** Half a unit of the last decimal a text shows, in the parameter's own unit. */
double halfLastDecimal (const ParameterSpec& s, const juce::String& text)
{
    // The shown number is the leading run of digits, sign and point. For example, "6.50 kHz" gives
    // "6.50" and "4.0:1" gives "4.0".
    const auto number = text.initialSectionContainingOnly ("-0123456789.");
    // This counts the digits after the point. For "6.50" the point is at index 1 and the length is
    // 4, so 4 - 1 - 1 = 2. A number with no point counts 0.
    const int decimals = number.containsChar ('.') ? number.length() - number.indexOfChar ('.') - 1 : 0;
    // The tolerance must be in the spec's own unit. Text shown in kHz scales it back up to Hz, and
    // an "s" parameter shown in ms scales it down to seconds.
    double scale = 1.0;
    if (text.endsWith (" kHz"))
        scale = 1000.0;
    else if (juce::String (s.unit) == "s" && text.endsWith (" ms"))
        scale = 0.001;
    // Worked cases: "6.50 kHz" gives 0.5 * 10^-2 * 1000 = 5 Hz. "350 ms" on an "s" parameter gives
    // 0.5 * 1 * 0.001 = 0.0005 s.
    return 0.5 * std::pow (10.0, -decimals) * scale;
}
} // namespace

TEST (ParameterText, ShownWithThePrecisionItsUnitAndRangeCallFor)
{
    // Each row pairs a range and value with the exact expected text. 999.6 Hz rounds up into kHz
    // and shows "1.00 kHz", while 999.4 Hz stays "999 Hz". Tiny negatives such as -0.02 dB and
    // -0.0001 oct round to zero and show no minus sign.
    const struct
    {
        ParameterSpec spec;
        float value;
        const char* text;
    } cases[] = {
        { spec ("Hz", 2000, 12000), 6500.0f, "6.50 kHz" },  { spec ("Hz", 2000, 20000), 12000.0f, "12.0 kHz" },
        { spec ("Hz", 20, 400), 80.0f, "80 Hz" },            { spec ("Hz", 20, 400), 25.5f, "26 Hz" },
        { spec ("Hz", 0, 8), 0.4f, "0.40 Hz" },              { spec ("Hz", 0, 8), 4.0f, "4.0 Hz" },
        { spec ("Hz", 20, 20000), 999.4f, "999 Hz" },        { spec ("Hz", 20, 20000), 999.6f, "1.00 kHz" },
        { spec ("Hz", 20, 20000), 9996.0f, "10.0 kHz" },     { spec ("Hz", -2000, 2000), -1500.0f, "-1.50 kHz" },
        { spec ("dB", -60, 0), -24.0f, "-24.0 dB" },         { spec ("dB", -18, 18), -0.02f, "0.0 dB" },
        { spec ("ms", 10, 300), 70.0f, "70 ms" },            { spec ("ms", 0.02f, 5), 0.2f, "0.20 ms" },
        { spec ("ms", 0.02f, 5), 5.0f, "5.0 ms" },           { spec ("ms", 0, 500), 0.0f, "0 ms" },
        { spec ("ms", 30, 1500), 1200.0f, "1200 ms" },       { spec ("s", 0.01f, 12), 0.35f, "350 ms" },
        { spec ("s", 0.01f, 12), 2.5f, "2.50 s" },           { spec ("s", 0.01f, 12), 12.0f, "12.0 s" },
        { spec ("s", 0.001f, 5), 0.9996f, "1.00 s" },        { spec ("%", 0, 100), 100.0f, "100 %" },
        { spec ("Q", 0.4f, 4), 1.0f, "1.00 Q" },             { spec ("Q", 1, 15), 5.0f, "5.0 Q" },
        { spec (":1", 1, 20), 4.0f, "4.0:1" },               { spec ("x", 0.5f, 1.5f), 1.0f, "1.00x" },
        { spec ("", 0, 1), 0.25f, "0.25" },                  { spec ("", 0, 0.01f), 0.005f, "0.005" },
        { spec ("", 3, 16), 12.0f, "12.0" },                 { spec ("oct", -4, 4), -0.0001f, "0.00 oct" },
        { spec ("st", -12, 12), 7.0f, "7.0 st" },            { spec ("ips", 7.5f, 30), 15.0f, "15.0 ips" },
        { spec ("deg", 0, 180), 90.0f, "90 deg" },
    };
    // On failure the message names the unit and value, so the failing row can be found among the
    // cases.
    for (const auto& c : cases)
        EXPECT_EQ (parameterText (c.spec, c.value), c.text) << c.spec.unit << " " << c.value;
}

TEST (ParameterText, TypedValuesWithOrWithoutTheirUnit)
{
    // These rows accept a trailing k, a comma as decimal point, a Unicode minus, a leading plus
    // and a unit of the same dimension, such as seconds for ms. They reject a foreign unit, empty
    // text, letters, doubled signs, two points and an out-of-range exponent.
    const struct
    {
        ParameterSpec spec;
        const char* typed;
        float value;  // NaN: not a value
    } cases[] = {
        { spec ("Hz", 2000, 12000), "6.5k", 6500 },     { spec ("Hz", 2000, 12000), "6500 Hz", 6500 },
        { spec ("Hz", 2000, 12000), "6.5 kHz", 6500 },  { spec ("Hz", 2000, 12000), " 6500 ", 6500 },
        { spec ("Hz", 2000, 12000), "6,5k", 6500 },     { spec ("Hz", 2000, 12000), "6.5 dB", NAN },
        { spec ("dB", -60, 0), "-24", -24 },            { spec ("dB", -60, 0), "-24 dB", -24 },
        { spec ("dB", -60, 0), "\xe2\x88\x92" "24dB", -24 }, { spec ("dB", -60, 0), "+3", 3 },
        { spec ("ms", 10, 300), "70", 70 },             { spec ("ms", 10, 300), "0.07 s", 70 },
        { spec ("s", 0.01f, 12), "350 ms", 0.35f },     { spec (":1", 1, 20), "4:1", 4 },
        { spec ("x", 0.5f, 1.5f), "1.25x", 1.25f },     { spec ("%", 0, 100), "50 %", 50 },
        { spec ("", 0, 1), ".5", 0.5f },                { spec ("", 0, 1), "", NAN },
        { spec ("", 0, 1), "abc", NAN },                { spec ("", 0, 1), "--5", NAN },
        { spec ("", 0, 1), "1.2.3", NAN },              { spec ("", 0, 1), "1e400", NAN },
    };
    for (const auto& c : cases)
    {
        // Rows are UTF-8 byte strings. Decoding them as UTF-8 makes the three-byte minus arrive as
        // one character.
        const auto typed = juce::String (juce::CharPointer_UTF8 (c.typed));
        const auto read = parseParameterText (c.spec, typed);
        // NaN marks a row that must not parse, since NaN cannot serve as an EXPECT_NEAR target.
        if (std::isnan (c.value))
        {
            EXPECT_FALSE (read.has_value()) << c.typed;
        }
        else
        {
            // ASSERT ends the test here, so an empty optional is never dereferenced on the next
            // line.
            ASSERT_TRUE (read.has_value()) << c.typed;
            // The 1e-4 margin absorbs float rounding in converted units, e.g. "0.07 s" read as 70
            // ms.
            EXPECT_NEAR (*read, c.value, 1e-4f) << c.typed;
        }
    }
}

TEST (ParameterText, EveryParameterOfEveryProductReadsBackWhatItShows)
{
    // Every catalog id is built with its real engine and descriptor, so each product's parameters
    // are covered.
    for (int product = vyksuite::firstCatalogId; product <= vyksuite::lastCatalogId; ++product)
    {
        vykplugin::Processor processor (product);
        const auto& d = processor.descriptor;
        for (int i = 0; i < d.parameterCount; ++i)
        {
            const auto& s = d.parameters[i];
            // The host parameter is looked up by the spec's id. A null result would mean the spec
            // never reached the host's parameter state.
            auto* host = processor.parameterState.getParameter (s.id);
            ASSERT_NE (host, nullptr) << product << " " << s.id;

            // Six normalised positions, both ends included, are checked for each parameter.
            for (const double t : { 0.0, 0.013, 0.25, 0.5, 0.77, 1.0 })
            {
                const float normalised = static_cast<float> (t);
                // The value goes through the host's own range mapping, so skew and interval apply
                // exactly as the host sees them.
                const float value = host->convertFrom0to1 (normalised);
                const auto text = host->getText (normalised, 0);
                const auto where = ::testing::Message() << "product " << product << " " << s.id << " at " << value << ": \"" << text << "\"";

                // The host sees exactly the window's text; it fits the 115-pixel value box.
                EXPECT_EQ (text, parameterText (s, value)) << where;
                EXPECT_LE (text.length(), 11) << where;

                // Typed back, the text gives the value to within the last decimal it shows,
                // and the host reads it the same way.
                const auto read = parseParameterText (s, text);
                ASSERT_TRUE (read.has_value()) << where;
                // The tolerance is half of the last shown decimal, widened by 1.0001 for values
                // lying exactly on a rounding half. It also grows by a millionth of the value for
                // float precision, e.g. about 5.0065 Hz for "6.50 kHz".
                EXPECT_NEAR (*read, value, halfLastDecimal (s, text) * 1.0001 + 1e-6 * std::abs (value)) << where;
                // The host reads text into a normalised value and back. The fixed 0.0006 allows
                // for the 0.001 interval, whose rounding can move a value by up to 0.0005.
                EXPECT_NEAR (host->convertFrom0to1 (host->getValueForText (text)), *read, 0.0006 + 1e-6 * std::abs (*read)) << where;
                // A value that reads back as exactly zero must not be shown with a minus sign, as
                // in the "0.0 dB" row.
                if (*read == 0.0f)
                {
                    EXPECT_FALSE (text.startsWithChar ('-')) << where;
                }
            }

            // The host's unreadable text gives the default; it never moves a value anywhere else.
            EXPECT_NEAR (host->convertFrom0to1 (host->getValueForText ("loud")), s.defaultValue, 0.001 + 1e-6 * std::abs (s.defaultValue)) << product << " " << s.id;
        }
    }
}

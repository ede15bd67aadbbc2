// The cabinet product's impulse response in the state chunk and in presets: what is
// written, the bit-exact return at another rate, and the stored entries a restore refuses.
#include "CabinetTestSupport.h"
#include "plugin/HostValues.h"
#include "plugin/CabinetState.h"
#include "state/StateTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <limits>
#include <random>

using namespace vykcabinettest;
using vykplugin::decodeStoredImpulse;
using vykplugin::encodeStoredImpulse;
using vykstatetest::chunkOf;
using vykstatetest::restore;
using vykstatetest::stateOf;
using vykstatetest::stateText;
using vykhosttest::setParameter;

namespace
{
class CabinetState : public testing::Test
{
protected:
    juce::TemporaryFile folderName;
    juce::File folder = folderName.getFile();
    juce::File impulseFile;

    void SetUp() override
    {
        ASSERT_TRUE (folder.createDirectory());
        impulseFile = writeWav (folder.getChildFile (juce::String::fromUTF8 ("Vintage 4x12 \xc3\xa9t\xc3\xa9.wav")), 2, 48000, testImpulse (1000, 2));
    }
    void TearDown() override { folder.deleteRecursively(); }

    /** The text of a state with its "cabinetIR" and "cabinetRate" values replaced; an entry
        given as nullptr is left out. */
    static std::string withEntries (std::string text, const char* ir, const char* rate)
    {
        const auto replace = [&text] (const std::string& name, const char* value)
        {
            const auto start = text.find (" " + name + "=\"");
            if (start == std::string::npos)
                return;
            const auto end = text.find ('"', start + name.size() + 3);
            text.erase (start, end + 1 - start);
            if (value != nullptr)
                text.insert (start, " " + name + "=\"" + value + "\"");
        };
        replace ("cabinetIR", ir);
        replace ("cabinetRate", rate);
        return text;
    }
};
} // namespace

TEST_F (CabinetState, EntriesAreWrittenAfterTheProductOnlyOnceAnImpulseIsLoaded)
{
    auto p = preparedCabinet (48000.0);
    const auto before = stateText (stateOf (*p));
    EXPECT_EQ (before.find ("cabinet"), std::string::npos);

    ASSERT_TRUE (p->loadCabinetFile (impulseFile));
    const auto text = stateText (stateOf (*p));
    const auto product = text.find (" product=\"53\"");
    const auto ir = text.find (" cabinetIR=\"4000.");
    const auto name = text.find (" cabinetName=\"Vintage 4x12 ");
    const auto rate = text.find (" cabinetRate=\"48000");
    ASSERT_NE (ir, std::string::npos);
    ASSERT_NE (name, std::string::npos);
    ASSERT_NE (rate, std::string::npos);
    EXPECT_TRUE (product < ir && ir < name && name < rate) << text;
    EXPECT_EQ (encodeStoredImpulse (p->cabinetImpulse), juce::String (text.substr (ir + 12, text.find ('"', ir + 12) - ir - 12)));
}

TEST_F (CabinetState, RestoreAtAnotherRateIsBitExactAndSoundsAsIfPreparedThere)
{
    // The parameters stay at their defaults here, so that the smoothing starts alike.
    auto source = preparedCabinet (48000.0);
    ASSERT_TRUE (source->loadCabinetFile (impulseFile));
    const auto chunk = stateOf (*source);

    // Into an instance already running at 44.1 kHz.
    RecordedCabinet recorded (44100.0);
    restore (*recorded.processor, chunk);
    EXPECT_EQ (recorded.processor->cabinetImpulse, source->cabinetImpulse);
    EXPECT_EQ (recorded.processor->cabinetRate, 48000.0);
    EXPECT_EQ (recorded.processor->cabinetName, source->cabinetName);
    EXPECT_EQ (recorded.engineImpulse, literalResample (source->cabinetImpulse, 48000.0, 44100.0));
    EXPECT_EQ (stateText (stateOf (*recorded.processor)), stateText (chunk));

    // The real engine: restored at 44.1 kHz, or restored at 48 kHz and then prepared at
    // 44.1 kHz, plays the same samples.
    auto restoredThere = preparedCabinet (44100.0);
    restore (*restoredThere, chunk);
    auto preparedLater = preparedCabinet (48000.0);
    restore (*preparedLater, chunk);
    preparedLater->prepareToPlay (44100.0, 512);
    EXPECT_EQ (probeOutput (*restoredThere), probeOutput (*preparedLater));
}

TEST_F (CabinetState, PresetsCarryTheCabinet)
{
    auto source = preparedCabinet (96000.0);
    ASSERT_TRUE (source->loadCabinetFile (impulseFile));
    ASSERT_TRUE (source->savePresetFile (folder.getChildFile ("amp")));

    juce::StringArray messages;
    auto target = preparedCabinet (48000.0, &messages);
    EXPECT_EQ (target->loadPresetFile (folder.getChildFile ("amp.vykpreset")), Processor::PresetLoad::loaded);
    EXPECT_TRUE (messages.isEmpty());
    EXPECT_EQ (target->cabinetImpulse, source->cabinetImpulse);
    EXPECT_EQ (target->cabinetRate, 96000.0);
    EXPECT_EQ (target->cabinetName, source->cabinetName);
}

TEST_F (CabinetState, StoredRateIsHeldAndOneThatIsNoNumberCountsAsMissing)
{
    // "nan" used to pass the clamp and make the resampler read impulse[INT_MIN].
    auto source = preparedCabinet (48000.0);
    ASSERT_TRUE (source->loadCabinetFile (impulseFile));
    const auto text = stateText (stateOf (*source));

    const struct
    {
        const char* stored;  ///< nullptr: no "cabinetRate" at all
        double rate;
    } cases[] = {
        { "1000", 8000.0 },  { "500000", 384000.0 }, { "22050", 22050.0 }, { "nan", 44100.0 }, { "NaN", 44100.0 },
        { "inf", 44100.0 },  { "-inf", 44100.0 },    { "1e999", 44100.0 }, { nullptr, 44100.0 }, { "-5", 8000.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored == nullptr ? "missing" : c.stored);
        RecordedCabinet target (44100.0);
        restore (*target.processor, chunkOf (withEntries (text, encodeStoredImpulse (source->cabinetImpulse).toRawUTF8(), c.stored)));
        EXPECT_EQ (target.processor->cabinetRate, c.rate);
        EXPECT_EQ (target.processor->cabinetImpulse, source->cabinetImpulse);
        EXPECT_EQ (target.engineImpulse, literalResample (source->cabinetImpulse, c.rate, 44100.0));
    }
}

TEST_F (CabinetState, StoredImpulseTextIsCheckedBeforeItIsDecoded)
{
    // Each of these restores the parameters and keeps the cabinet that was loaded. The
    // framework's decoder would size its block from the count ("2000000000.A" takes 2 GB,
    // "-4.AAAA" throws) or fill a short text with zeros ("8192." is a silent cabinet).
    const auto encode = [] (std::vector<float> taps) { return encodeStoredImpulse (taps).toStdString(); };
    const auto good = encode ({ 0.5f, -0.25f });
    const std::string bad[] = {
        "2000000000.A",
        "-4.AAAA",
        "8192.",
        "8.",
        "4",
        ".AAAAAA",
        "00004.AAAAAA",                                 // five digits
        "4.AAAAA",                                      // one digit short
        "4.AAAAAAA",                                    // one digit too many
        "4.AA AAA",                                     // a character outside the digits
        " 4.AAAAAA",                                    // leading space
        "6.AAAAAAAA",                                   // not whole floats
        "0.",                                           // empty
        encode (std::vector<float> (2049, 0.1f)),       // 8196 bytes
        encode ({ 0.5f, 4.5f }),                        // above 4.0
        encode ({ std::numeric_limits<float>::quiet_NaN() }),
        encode ({ -std::numeric_limits<float>::infinity(), 0.0f }),
        good.substr (0, good.size() - 1),
        good + "A",
    };

    auto source = preparedCabinet (48000.0);
    ASSERT_TRUE (source->loadCabinetFile (impulseFile));
    setParameter (*source, "lowcut", 123.0f);
    const auto text = stateText (stateOf (*source));

    for (const auto& ir : bad)
    {
        SCOPED_TRACE (ir.substr (0, 40));
        RecordedCabinet target (48000.0);
        auto& p = *target.processor;
        ASSERT_TRUE (p.loadCabinetFile (writeWav (folder.getChildFile ("kept.wav"), 1, 22050, testImpulse (300, 1))));
        const auto kept = p.cabinetImpulse;

        restore (p, chunkOf (withEntries (text, ir.c_str(), "96000")));
        EXPECT_EQ (p.parameterState.getRawParameterValue ("lowcut")->load(), source->parameterState.getRawParameterValue ("lowcut")->load());
        EXPECT_EQ (p.cabinetImpulse, kept);
        EXPECT_EQ (p.cabinetRate, 48000.0);
        EXPECT_EQ (p.cabinetName, "kept.wav");
        EXPECT_EQ (target.handed, 1);
        EXPECT_FALSE (decodeStoredImpulse (ir).has_value());
    }
    EXPECT_TRUE (decodeStoredImpulse (good).has_value());
}

TEST (CabinetStoredForm, EverythingTheWriterProducesIsAccepted)
{
    // Every length from 1 to 2048 taps, with the extremes a loaded impulse can hold.
    std::mt19937 random (53);
    std::uniform_real_distribution<float> tap (-4.0f, 4.0f);
    const float extremes[] = { 4.0f, -4.0f, 0.0f, -0.0f, std::numeric_limits<float>::denorm_min(), 1e-30f, -3.9999998f };
    for (std::size_t length = 1; length <= 2048; length += (length < 40 ? 1 : 37))
    {
        std::vector<float> taps (length);
        for (std::size_t i = 0; i < length; ++i)
            taps[i] = i % 5 == 0 ? extremes[(i / 5) % std::size (extremes)] : tap (random);
        const auto decoded = decodeStoredImpulse (encodeStoredImpulse (taps));
        ASSERT_TRUE (decoded.has_value()) << length;
        ASSERT_EQ (decoded->size(), length);
        EXPECT_EQ (std::memcmp (decoded->data(), taps.data(), length * sizeof (float)), 0) << length;
    }
    std::vector<float> longest (2048, -4.0f);
    EXPECT_TRUE (decodeStoredImpulse (encodeStoredImpulse (longest)).has_value());
}

TEST_F (CabinetState, InvalidImpulseKeepsTheNameAndRateToo)
{
    // A state with a cabinet that does not pass brings neither its name nor its rate.
    auto source = preparedCabinet (48000.0);
    ASSERT_TRUE (source->loadCabinetFile (impulseFile));
    const auto text = withEntries (stateText (stateOf (*source)), "8.AAAAAAAAAA", "22050");

    auto target = preparedCabinet (48000.0);
    restore (*target, chunkOf (text));
    EXPECT_TRUE (target->cabinetImpulse.empty());
    EXPECT_EQ (target->cabinetName, "Original procedural cabinet");
    EXPECT_EQ (target->cabinetRate, 48000.0);
}

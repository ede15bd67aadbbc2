// Loading the cabinet product's impulse response from a file: the mixdown and resampling
// against the literal arithmetic, the exchange with the engine, hostile files, and the
// rates the processor runs at.
#include "CabinetTestSupport.h"
#include "plugin/CabinetImpulse.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vykcabinettest;

namespace
{
class CabinetLoad : public testing::Test
{
protected:
    juce::TemporaryFile folderName;
    juce::File folder = folderName.getFile();

    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }
};

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
} // namespace

TEST_F (CabinetLoad, LengthsFollowTheRatesAndTheImpulseIsTheChannelsAverage)
{
    const struct
    {
        std::uint32_t fileRate;
        int frames, channels;
        double rate;
        std::size_t length;
    } cases[] = {
        { 48000, 1000, 1, 44100.0, 918 },  { 48000, 1000, 2, 96000.0, 2000 }, { 96000, 5000, 2, 44100.0, 2048 },
        { 44100, 300, 4, 44100.0, 300 },   { 22050, 64, 1, 192000.0, 557 },   { 8000, 1, 2, 8000.0, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.frames << " frames of " << c.channels << " channels at " << c.fileRate
                                         << " Hz loaded at " << c.rate << " Hz");
        const auto samples = testImpulse (c.frames, c.channels);
        const auto file = writeWav (folder.getChildFile ("cab.wav"), c.channels, c.fileRate, samples);
        RecordedCabinet cabinet (c.rate);

        juce::String whyNot;
        ASSERT_TRUE (cabinet.processor->loadCabinetFile (file, &whyNot)) << whyNot;

        const auto& p = *cabinet.processor;
        EXPECT_EQ (p.cabinetImpulse.size(), c.length);
        EXPECT_EQ (p.cabinetImpulse, literalMixdown (samples, c.channels, c.fileRate, c.rate));
        EXPECT_EQ (p.cabinetRate, c.rate);
        EXPECT_EQ (p.cabinetName, "cab.wav");
        // At equal rates the engine's copy is the impulse itself.
        EXPECT_EQ (cabinet.engineImpulse, p.cabinetImpulse);
        EXPECT_TRUE (cabinet.messages.isEmpty());
    }
}

TEST_F (CabinetLoad, PrepareAtAnotherRateResamplesFromTheLoadedRate)
{
    const auto file = writeWav (folder.getChildFile ("room.wav"), 2, 48000, testImpulse (1500, 2));
    RecordedCabinet cabinet (48000.0);
    ASSERT_TRUE (cabinet.processor->loadCabinetFile (file));
    const auto loaded = cabinet.processor->cabinetImpulse;

    for (const double rate : { 44100.0, 96000.0, 8000.0, 384000.0 })
    {
        SCOPED_TRACE (rate);
        cabinet.processor->prepareToPlay (rate, 512);
        EXPECT_EQ (cabinet.engineImpulse, literalResample (loaded, 48000.0, rate));
        EXPECT_EQ (cabinet.processor->cabinetImpulse, loaded);
        EXPECT_EQ (cabinet.processor->cabinetRate, 48000.0);
    }
    EXPECT_EQ (cabinet.engineImpulse.size(), 2048u);  // 1500 taps at 384 kHz: 12000, cut
}

TEST_F (CabinetLoad, FreshInstanceHandsTheEngineNothingAndShowsTheProceduralName)
{
    RecordedCabinet cabinet (44100.0);
    EXPECT_EQ (cabinet.handed, 0);
    EXPECT_TRUE (cabinet.processor->cabinetImpulse.empty());
    EXPECT_EQ (cabinet.processor->cabinetName, "Original procedural cabinet");
}

TEST_F (CabinetLoad, HostileFilesFailWithTheMessageOrFollowTheRules)
{
    // Each case runs on a cabinet that already holds an impulse: a failure must leave it,
    // its name and the engine's copy exactly as they were.
    std::vector<float> nanSamples = testImpulse (400, 1);
    nanSamples[10] = std::numeric_limits<float>::quiet_NaN();
    nanSamples[200] = -std::numeric_limits<float>::infinity();
    std::vector<float> eight;
    for (int n = 0; n < 500; ++n)
        for (int c = 0; c < 8; ++c)
            eight.push_back (c < 2 ? testTap (n, c) : 3.9f);
    // 16-bit samples read back as k / 32768, so the literal mixdown sees what the file holds.
    std::vector<float> tenMinutes (8000 * 600);
    for (std::size_t n = 0; n < tenMinutes.size(); ++n)
        tenMinutes[n] = static_cast<float> (static_cast<int> (n % 2000) - 1000) / 32768.0f;

    const auto oneHertz = testImpulse (65536, 1);
    auto truncated = wavBytes (1, 48000, testImpulse (1000, 1), Encoding::pcm16);
    truncated.setSize (truncated.getSize() - 600);

    const struct
    {
        const char* name;
        std::function<juce::File (const juce::File&)> make;
        bool loads;
        int channels = 0;
        std::uint32_t rate = 0;
        const std::vector<float>* samples = nullptr;  ///< what a loading file holds, for the literal mixdown
        std::size_t length = 0;
    } cases[] = {
        { "empty", [] (const juce::File& f) { f.create(); return f; }, false },
        { "text", [] (const juce::File& f) { f.replaceWithText ("this is no impulse response\n"); return f; }, false },
        { "header without samples", [] (const juce::File& f) { return writeWav (f, 2, 48000, {}); }, false },
        { "folder", [] (const juce::File& f) { f.createDirectory(); return f; }, false },
        { "missing", [] (const juce::File& f) { return f; }, false },
        { "truncated", [&] (const juce::File& f) { f.replaceWithData (truncated.getData(), truncated.getSize()); return f; }, false },
        { "4 GHz header", [] (const juce::File& f) { return writeWav (f, 1, 4000000000u, testImpulse (1000, 1)); }, false },
        { "2 GHz header, shorter than a sample", [] (const juce::File& f) { return writeWav (f, 1, 2000000000u, testImpulse (1000, 1)); },
          false },
        { "sample of 5.0", [] (const juce::File& f) { auto s = testImpulse (100, 1); s[50] = 5.0f; return writeWav (f, 1, 48000, s); },
          false },
        { "1 Hz header", [&] (const juce::File& f) { return writeWav (f, 1, 1, oneHertz); }, true, 1, 1, &oneHertz, 2048 },
        { "NaN samples", [&] (const juce::File& f) { return writeWav (f, 1, 48000, nanSamples); }, true, 1, 48000, &nanSamples, 400 },
        { "8 channels", [&] (const juce::File& f) { return writeWav (f, 8, 48000, eight); }, true, 8, 48000, &eight, 500 },
        { "10 minutes", [&] (const juce::File& f) { return writeWav (f, 1, 8000, tenMinutes, Encoding::pcm16); }, true, 1, 8000,
          &tenMinutes, 2048 },
    };

    const auto good = writeWav (folder.getChildFile ("good.wav"), 2, 44100, testImpulse (700, 2));
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RecordedCabinet cabinet (48000.0);
        ASSERT_TRUE (cabinet.processor->loadCabinetFile (good));
        const auto impulse = cabinet.processor->cabinetImpulse;
        const auto engineCopy = cabinet.engineImpulse;
        const auto file = c.make (folder.getChildFile (juce::String ("hostile-") + c.name + ".wav"));

        juce::String whyNot;
        const bool loaded = cabinet.processor->loadCabinetFile (file, &whyNot);
        EXPECT_EQ (loaded, c.loads) << whyNot;
        if (! c.loads)
        {
            EXPECT_EQ (cabinet.messages, juce::StringArray (loadFailed));
            EXPECT_TRUE (whyNot.isNotEmpty());
            EXPECT_EQ (cabinet.processor->cabinetImpulse, impulse);
            EXPECT_EQ (cabinet.processor->cabinetRate, 48000.0);
            EXPECT_EQ (cabinet.processor->cabinetName, "good.wav");
            EXPECT_EQ (cabinet.engineImpulse, engineCopy);
            EXPECT_EQ (cabinet.handed, 1);
            continue;
        }

        EXPECT_TRUE (cabinet.messages.isEmpty());
        EXPECT_EQ (cabinet.processor->cabinetName, file.getFileName());
        EXPECT_EQ (cabinet.processor->cabinetImpulse.size(), c.length);
        EXPECT_EQ (cabinet.processor->cabinetImpulse, literalMixdown (*c.samples, c.channels, c.rate, 48000.0));
    }
}

TEST_F (CabinetLoad, OneHertzFileHoldsItsLengthInDouble)
{
    // 65536 samples at 1 Hz are 3.1e9 samples at 48 kHz: the length is held to 2048 before
    // it becomes an integer, and every tap lies between the first two file samples.
    const auto samples = testImpulse (65536, 1);
    auto p = preparedCabinet (48000.0);
    ASSERT_TRUE (p->loadCabinetFile (writeWav (folder.getChildFile ("slow.wav"), 1, 1, samples)));
    ASSERT_EQ (p->cabinetImpulse.size(), 2048u);
    EXPECT_EQ (p->cabinetImpulse.front(), samples[0]);
    EXPECT_EQ (p->cabinetImpulse, literalMixdown (samples, 1, 1.0, 48000.0));
}

TEST (CabinetMixdown, FileRateThatIsNotAPositiveNumberFails)
{
    const std::vector<float> samples (100, 0.25f);
    const float* channels[] = { samples.data() };
    for (const double fileRate : { 0.0, -48000.0, notANumber, inf, -inf })
    {
        SCOPED_TRACE (fileRate);
        std::vector<float> out { 1.0f, 2.0f };
        EXPECT_EQ (vykplugin::cabinet::mixDown (channels, 1, 100, fileRate, 48000.0, out), vykplugin::cabinet::Mixdown::unusableFileRate);
        EXPECT_EQ (out, (std::vector<float> { 1.0f, 2.0f }));
    }
}

TEST (CabinetMixdown, ResultAboveFourOrNotFiniteFailsLikeTheRestoreWould)
{
    // What a load accepts must survive the next session's restore, which refuses taps above
    // 4.0 in magnitude; neighbours of ±3e38 would interpolate to infinity.
    using vykplugin::cabinet::Mixdown;
    const struct
    {
        std::vector<float> left, right;
        Mixdown expected;
    } cases[] = {
        { { 0.5f, 5.0f, 0.5f }, {}, Mixdown::outOfRange },
        { { 0.5f, -4.0001f }, {}, Mixdown::outOfRange },
        { { 3e38f, -3e38f, 3e38f }, {}, Mixdown::outOfRange },
        { { 6.0f, 6.0f }, { 2.5f, 2.5f }, Mixdown::outOfRange },  // averages of 4.25
        { { 4.0f, -4.0f }, {}, Mixdown::made },
        { { 7.0f, -7.0f }, { 1.0f, -1.0f }, Mixdown::made },  // averages of ±4.0
        { { 3e38f, 3e38f }, { 3e38f, 3e38f }, Mixdown::made },  // sums of infinity count as 0
    };
    for (const auto& c : cases)
    {
        const float* channels[] = { c.left.data(), c.right.data() };
        std::vector<float> out;
        const int count = c.right.empty() ? 1 : 2;
        EXPECT_EQ (vykplugin::cabinet::mixDown (channels, count, static_cast<std::int64_t> (c.left.size()), 48000.0, 48000.0, out),
                   c.expected)
            << c.left[0] << " " << c.left[1];
        EXPECT_EQ (out.empty(), c.expected != Mixdown::made);
    }
}

TEST (CabinetRate, UnusableHostRatesAreHeldToTheRange)
{
    // A host's NaN, 0 or 1e12 must not reach the engine's line sizes or the resampler: the
    // processor runs at the rate its engine runs at.
    const struct
    {
        int product;
        double given, held;
    } cases[] = {
        { 53, notANumber, 48000.0 },   { 53, inf, 48000.0 },        { 53, -inf, 48000.0 },     { 53, 0.0, 8000.0 },
        { 53, -44100.0, 8000.0 }, { 53, 4000.0, 8000.0 },    { 53, 1e12, 384000.0 },    { 53, 96000.0, 96000.0 },
        { 21, notANumber, 48000.0 },   { 50, 1.0, 8000.0 },         { 31, 1e9, 384000.0 },     { 8, notANumber, 44100.0 },
        { 8, 4000.0, 44100.0 }, { 8, 1e12, 384000.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "product " << c.product << " at " << c.given);
        vykplugin::Processor p (c.product);
        p.setPlayConfigDetails (2, 2, 48000.0, 512);
        p.prepareToPlay (c.given, 512);
        EXPECT_EQ (p.getCurrentSampleRate(), c.held);
        EXPECT_EQ (p.publishedSampleRate.load(), c.held);
        for (const float x : probeOutput (p, 3))
            ASSERT_TRUE (std::isfinite (x));
    }
}

TEST_F (CabinetLoad, StoredImpulseSurvivesPrepareAtAnUnusableRate)
{
    // With a loaded impulse, prepare-to-play (0) used to resample with a position of
    // i · rate / 0 and read far outside the impulse.
    RecordedCabinet cabinet (48000.0);
    ASSERT_TRUE (cabinet.processor->loadCabinetFile (writeWav (folder.getChildFile ("ir.wav"), 1, 48000, testImpulse (480, 1))));
    for (const double rate : { 0.0, notANumber, -1.0 })
    {
        cabinet.processor->prepareToPlay (rate, 512);
        const double held = cabinet.processor->getCurrentSampleRate();
        EXPECT_EQ (cabinet.engineImpulse, literalResample (cabinet.processor->cabinetImpulse, 48000.0, held)) << rate;
    }
}

TEST_F (CabinetLoad, LoadedImpulseIsWhatTheProductPlays)
{
    // The real engine: a loaded file changes the sound, a failed load changes nothing, and
    // an impulse loaded at one rate then prepared at another sounds as one restored there.
    const auto file = writeWav (folder.getChildFile ("plate.wav"), 2, 48000, testImpulse (900, 2));
    auto procedural = preparedCabinet (48000.0);
    auto loaded = preparedCabinet (48000.0);
    ASSERT_TRUE (loaded->loadCabinetFile (file));
    juce::StringArray messages;
    auto failed = preparedCabinet (48000.0, &messages);
    ASSERT_TRUE (failed->loadCabinetFile (file));
    EXPECT_FALSE (failed->loadCabinetFile (folder));
    EXPECT_EQ (messages, juce::StringArray (loadFailed));

    const auto withFile = probeOutput (*loaded);
    EXPECT_NE (probeOutput (*procedural), withFile);
    EXPECT_EQ (probeOutput (*failed), withFile);
}

// Preset files: saving, loading, what the user is told, and the reset to defaults.
#include "StateTestSupport.h"

#include "plugin/FileChecks.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace vykstatetest;
using PresetLoad = Processor::PresetLoad;

namespace
{
// The expected entry for a rejected load. ShownMessages joins title and message with " / ", so
// this is the title "Wrong preset" followed by the message body.
const juce::String wrongPreset = "Wrong preset / Choose a preset for this Vyk product.";
// The joined title and message for a failed save. SaveFailureIsTold expects exactly one such entry
// for each failing target.
const juce::String saveFailed = "Save failed / Cannot write this preset.";

class PresetFiles : public testing::Test
{
protected:
    // Only its path is used. SetUp makes a directory there and TearDown removes it with everything
    // inside, so each test starts with an empty folder of its own.
    juce::TemporaryFile folderName;
    // Declared after folderName so that the path is already there when this is initialised, since
    // members initialise in declaration order.
    juce::File folder = folderName.getFile();

    // An ASSERT in SetUp stops the test when the folder cannot be made, so no test writes
    // elsewhere.
    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File write (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        auto file = folder.getChildFile (name);
        // Deleting first makes a repeated name replace the old bytes, because appendData alone
        // would add to them. JUCE's deleteFile succeeds when no file exists. This is EXPECT, not
        // ASSERT, because gtest's ASSERT cannot return a value.
        EXPECT_TRUE (file.deleteFile() && file.create() && file.appendData (bytes.getData(), bytes.getSize()));
        return file;
    }
};

// Builds a state that names no product. The text must contain ` product="8"`, so p must be product
// 8; otherwise find gives npos and erase throws std::out_of_range.
std::string withoutProduct (Processor& p)
{
    auto text = stateText (stateOf (p));
    const std::string attribute = R"( product="8")";
    text.erase (text.find (attribute), attribute.size());
    return text;
}
} // namespace

TEST_F (PresetFiles, SavedPresetLoadsIntoAnotherInstanceExactly)
{
    Processor saver (8);
    ShownMessages saverMessages (saver);
    setAwayFromDefaults (saver);
    const auto file = folder.getChildFile ("Vocal.vykpreset");
    ASSERT_TRUE (saver.savePresetFile (file));

    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    // A preset file holds exactly the host chunk, envelope included, with nothing added or left
    // out.
    EXPECT_EQ (written, stateOf (saver));

    Processor loader (8);
    ShownMessages loaderMessages (loader);
    // Comparing normalised values of every host parameter shows the whole saved setting arrived,
    // not just some of it.
    EXPECT_EQ (loader.loadPresetFile (file), PresetLoad::loaded);
    EXPECT_EQ (valuesOf (loader), valuesOf (saver));
    EXPECT_TRUE (saverMessages.shown.empty());
    EXPECT_TRUE (loaderMessages.shown.empty());
}

TEST_F (PresetFiles, SavingGivesTheFileThePresetExtension)
{
    Processor p (8);
    setAwayFromDefaults (p);

    // Only the last extension is replaced and a missing one is added. "Take.final.wav" becomes
    // "Take.final.vykpreset", and "Take" becomes "Take.vykpreset".
    for (const auto& [chosen, written] : { std::pair { "Take.txt", "Take.vykpreset" }, { "Take", "Take.vykpreset" },
                                           { "Take.vykpreset", "Take.vykpreset" }, { "Take.final.wav", "Take.final.vykpreset" } })
        EXPECT_EQ (Processor::presetFileFor (folder.getChildFile (chosen)), folder.getChildFile (written)) << chosen;

    ASSERT_TRUE (p.savePresetFile (folder.getChildFile ("Take.txt")));
    // Nothing is created at the path the user chose; only the corrected name is written.
    EXPECT_FALSE (folder.getChildFile ("Take.txt").exists());
    EXPECT_TRUE (folder.getChildFile ("Take.vykpreset").existsAsFile());

    // An existing preset is replaced.
    p.resetToDefaults();
    ASSERT_TRUE (p.savePresetFile (folder.getChildFile ("Take.vykpreset")));
    juce::MemoryBlock written;
    ASSERT_TRUE (folder.getChildFile ("Take.vykpreset").loadFileAsData (written));
    // The file now matches the default state, so the earlier content was overwritten, not kept or
    // appended to.
    EXPECT_EQ (written, stateOf (p));
}

TEST_F (PresetFiles, LoadingLooksOnlyAtTheContent)
{
    Processor saver (8);
    setAwayFromDefaults (saver);
    // A ".txt" name is still accepted, since the loader decides by the bytes alone.
    const auto file = write ("renamed.txt", stateOf (saver));

    Processor loader (8);
    EXPECT_EQ (loader.loadPresetFile (file), PresetLoad::loaded);
    EXPECT_EQ (valuesOf (loader), valuesOf (saver));
}

TEST_F (PresetFiles, WrongPresetIsToldAndChangesNothing)
{
    Processor deEsser (8);
    setAwayFromDefaults (deEsser);
    const auto valid = stateOf (deEsser);

    auto oversized = valid;
    // ensureSize with true fills the new bytes with zeros, while the envelope's length still
    // describes the original text. This makes a valid state one byte over maxPresetFileBytes.
    oversized.ensureSize (static_cast<size_t> (Processor::maxPresetFileBytes) + 1, true);

    Processor other (9);
    // The root element followed by 3000 opening angle brackets, wrapped in a valid envelope by
    // chunkOf below.
    const std::string deep = R"(<VykState product="8">)" + std::string (3000, '<') + "</VykState>";

    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
        PresetLoad result;
    } cases[] = {
        { "empty file", juce::MemoryBlock(), PresetLoad::wrongPreset },
        { "text", juce::MemoryBlock ("hello", 5), PresetLoad::wrongPreset },
        { "XML without the envelope", juce::MemoryBlock (stateText (valid).data(), stateText (valid).size()), PresetLoad::wrongPreset },
        { "another product", stateOf (other), PresetLoad::wrongPreset },
        { "no product", chunkOf (withoutProduct (deEsser)), PresetLoad::wrongPreset },
        { "another root", chunkOf (R"(<VykPreset product="8"/>)"), PresetLoad::wrongPreset },
        { "too deep", chunkOf (deep), PresetLoad::wrongPreset },
        { "base64 attribute", chunkOf (R"(<VykState product="8" base64:x="-1."/>)"), PresetLoad::wrongPreset },
        { "a valid state made larger than 1 MiB", oversized, PresetLoad::tooLarge },
    };

    for (const auto& c : cases)
    {
        const auto file = write ("case.vykpreset", c.bytes);
        Processor p (8);
        ShownMessages messages (p);
        p.resetToDefaults();
        const auto before = stateOf (p);

        EXPECT_EQ (p.loadPresetFile (file), c.result) << c.name;
        // Exactly one entry, and it is the wrong-preset text even for tooLarge.
        EXPECT_EQ (messages.shown, std::vector<juce::String> { wrongPreset }) << c.name;
        EXPECT_EQ (stateOf (p), before) << c.name;
    }
}

TEST_F (PresetFiles, PresetOfExactlyTheLimitStillLoads)
{
    Processor saver (8);
    setAwayFromDefaults (saver);
    auto bytes = stateOf (saver);
    bytes.ensureSize (static_cast<size_t> (Processor::maxPresetFileBytes), true);

    Processor loader (8);
    EXPECT_EQ (loader.loadPresetFile (write ("large.vykpreset", bytes)), PresetLoad::loaded);
    EXPECT_EQ (valuesOf (loader), valuesOf (saver));
}

TEST (SmallFileRead, ReadsAFileLargerThanItsSizeSaidUpToTheLimit)
{
    // The kernel's files report a size of 0 and hold more: the read must not trust the size.
    const juce::File status ("/proc/self/status");
    juce::MemoryBlock bytes;
    juce::String reason;
    // The file reports a size of 0, so it is read until it ends. 1024 * 1024 bytes is ample room.
    ASSERT_EQ (vykplugin::readSmallFile (status, 1024 * 1024, bytes, reason), vykplugin::SmallFileRead::read) << reason;
    EXPECT_GT (bytes.getSize(), 200u);
    EXPECT_TRUE (bytes.toString().startsWith ("Name:"));
    EXPECT_EQ (vykplugin::readSmallFile (status, 100, bytes, reason), vykplugin::SmallFileRead::tooLarge);
    EXPECT_EQ (reason, "it is larger than 100 bytes");
}

TEST_F (PresetFiles, PresetWithoutProductBelongsToProductZeroOnly)
{
    Processor deEsser (8);
    setAwayFromDefaults (deEsser);
    const auto file = write ("old.vykpreset", chunkOf (withoutProduct (deEsser)));

    Processor zero (0);
    ShownMessages messages (zero);
    // A state with no product attribute is accepted by product 0. Its bypass of 1, set by
    // setAwayFromDefaults, shows the content was applied.
    EXPECT_EQ (zero.loadPresetFile (file), PresetLoad::loaded);
    EXPECT_EQ (plain (zero, "bypass"), 1.0f);
    EXPECT_TRUE (messages.shown.empty());
}

TEST_F (PresetFiles, DeEsserPresetIsWrongForAnotherProduct)
{
    Processor deEsser (8);
    const auto file = write ("deesser.vykpreset", stateOf (deEsser));

    // A state stamped product 8 is refused by each of these ids, each time with one wrong-preset
    // message.
    for (int id : { 0, 9, 53 })
    {
        Processor other (id);
        ShownMessages messages (other);
        EXPECT_EQ (other.loadPresetFile (file), PresetLoad::wrongPreset) << id;
        EXPECT_EQ (messages.shown, std::vector<juce::String> { wrongPreset }) << id;
    }
}

TEST_F (PresetFiles, UnreadableFilesChangeNothingSilently)
{
    Processor saver (8);
    setAwayFromDefaults (saver);
    const auto locked = write ("locked.vykpreset", stateOf (saver));
    locked.setReadOnly (true);
    // setReadOnly alone leaves read permission; mode 0 takes it away so the open itself fails.
    ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0), 0);

    // A missing file and a directory must both report unreadable too.
    std::vector<juce::File> files { folder.getChildFile ("missing.vykpreset"), folder };
    if (::geteuid() != 0) // the superuser reads any file
        files.push_back (locked);

    for (const auto& file : files)
    {
        Processor p (8);
        ShownMessages messages (p);
        const auto before = stateOf (p);
        EXPECT_EQ (p.loadPresetFile (file), PresetLoad::unreadable) << file.getFullPathName();
        EXPECT_EQ (stateOf (p), before);
        // Unlike wrongPreset, unreadable shows the user nothing.
        EXPECT_TRUE (messages.shown.empty());
    }
}

TEST_F (PresetFiles, SaveFailureIsTold)
{
    Processor p (8);
    ShownMessages messages (p);
    // A folder in the way: the framework would replace it if it were empty.
    ASSERT_TRUE (folder.getChildFile ("taken.vykpreset/inside").createDirectory());

    // The first target's parent does not exist. The second is redirected to taken.vykpreset, which
    // is a directory with content.
    for (const auto& target : { folder.getChildFile ("no such folder/x.vykpreset"), folder.getChildFile ("taken.txt") })
    {
        // The recorder keeps entries across iterations, so it is cleared to count each save on its
        // own.
        messages.shown.clear();
        EXPECT_FALSE (p.savePresetFile (target)) << target.getFullPathName();
        EXPECT_EQ (messages.shown, std::vector<juce::String> { saveFailed });
    }

    // A failed save must not create missing parent folders, nor remove the directory in the way.
    EXPECT_FALSE (folder.getChildFile ("no such folder").exists());
    EXPECT_TRUE (folder.getChildFile ("taken.vykpreset").isDirectory());
}

TEST (ResetToDefaults, SetsEveryCatalogParameterInOneGestureAndKeepsBypass)
{
    struct GestureLog : juce::AudioProcessorListener
    {
        std::vector<std::string> events;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { events.push_back ("set " + std::to_string (index)); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.push_back ("begin " + std::to_string (index)); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.push_back ("end " + std::to_string (index)); }
    };

    Processor p (8);
    setAwayFromDefaults (p);
    GestureLog log;
    // The listener is attached only around the reset, so the changes made by setAwayFromDefaults
    // are not logged.
    p.addListener (&log);
    p.resetToDefaults();
    p.removeListener (&log);

    const std::pair<const char*, float> defaults[] = { { "frequency", 6500.0f }, { "threshold", -24.0f }, { "range", 9.0f }, { "listen", 0.0f },
                                                       { "width", 1.0f }, { "release", 70.0f }, { "mix", 100.0f } };
    for (const auto& [id, value] : defaults)
        EXPECT_FLOAT_EQ (plain (p, id), value) << id;
    // Bypass stays at the 1 set by setAwayFromDefaults; the reset leaves it alone.
    EXPECT_EQ (plain (p, "bypass"), 1.0f);

    // The expected log is begin, set, end for each of indices 0 to 6 in turn, 21 events. No event
    // carries the bypass index, and no two gestures overlap.
    std::vector<std::string> expected;
    for (int i = 0; i < 7; ++i)
        for (const char* event : { "begin ", "set ", "end " })
            expected.push_back (event + std::to_string (i));
    EXPECT_EQ (log.events, expected);
}

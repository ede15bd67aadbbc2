// The buttons: DEFAULT, the preset dialogs and what happens with their answers, the bypass
// switch. A stand-in for the operating system's dialog answers in the user's place.
#include "EditorTestSupport.h"

#include "editor/FileDialogs.h"
#include "plugin/colour/CabinetFiles.h"

#include <optional>
#include <vector>

using namespace vykeditortest;
using vykplugin::DialogMode;
using vykplugin::DialogSettings;

namespace
{
/** Holds each dialog the window opens until the test answers it. */
struct DialogStandIn
{
    // Replaces the editor's launchDialog so that no real file chooser opens: each request is
    // queued in opened with its settings and completion callback, and the test answers it later by
    // calling finish. The lambda captures this, so the object must stay alive while the editor can
    // still launch dialogs.
    explicit DialogStandIn (Editor& editor)
    {
        editor.launchDialog = [this] (juce::FileChooser&, const DialogSettings& settings, vykplugin::DialogFinished finished)
        { opened.push_back ({ settings, std::move (finished) }); };
    }

    struct Open
    {
        DialogSettings settings;
        // Called with the chosen file; a default juce::File acts as a cancelled dialog, as the
        // cancel test below does.
        vykplugin::DialogFinished finish;
    };
    std::vector<Open> opened;
};

struct Messages
{
    explicit Messages (Processor& p)
    {
        // Only the title of each message is kept; the tests compare titles, so the body text is
        // never checked.
        p.userMessage = [this] (const juce::String& title, const juce::String&) { shown.add (title); };
    }
    juce::StringArray shown;
};

/** Records the host's view of parameter changes: gestures and values, by parameter index. */
struct HostView : juce::AudioProcessorListener
{
    // Registers in the constructor and unregisters in the destructor, so the processor never calls
    // a destroyed listener; it must be declared after the window that owns the processor, so that
    // it is destroyed first.
    explicit HostView (Processor& p) : processor (p) { processor.addListener (this); }
    ~HostView() override { processor.removeListener (this); }

    // Events form one flat log such as "begin 3", "set 3", "end 3", compared as a whole sequence,
    // so both order and count matter.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { events.add ("set " + juce::String (index)); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.add ("begin " + juce::String (index)); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.add ("end " + juce::String (index)); }

    Processor& processor;
    juce::StringArray events;
};

void click (const Editor& editor, const juce::String& text)
{
    // The button is found by its text and its onClick called directly, as a click would do; a
    // failed ASSERT leaves only this helper, so the caller carries on.
    auto* b = button (editor, text);
    ASSERT_NE (b, nullptr) << text;
    ASSERT_TRUE (b->onClick != nullptr) << text;
    b->onClick();
}

/** Normalised values of every host parameter, bypass last. */
std::vector<float> valuesOf (Processor& p)
{
    std::vector<float> values;
    for (auto* parameter : p.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

void moveAwayFromDefaults (Processor& p)
{
    // Each normalised value below 0.5 becomes 0.9 and every other one becomes 0.1, e.g. 0.3
    // becomes 0.9 and 0.6 becomes 0.1, so every parameter, bypass included, ends away from where
    // it started.
    for (auto* parameter : p.getParameters())
        parameter->setValueNotifyingHost (parameter->getValue() < 0.5f ? 0.9f : 0.1f);
}

class EditorActions : public ::testing::Test
{
protected:
    juce::TemporaryFile folderHolder;
    juce::File folder;

    // TemporaryFile gives a unique path, which is made into a directory; TearDown removes it with
    // whatever the dialogs wrote into it.
    void SetUp() override { folder = folderHolder.getFile(); ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }
};
} // namespace

TEST (EditorDialogs, TitlesPatternsAndFlagsOfTheModes)
{
    using Browser = juce::FileBrowserComponent;
    // Flags are given as raw numbers; the two checks after the loop tie 134 and 5 to their flag
    // combinations. Mode 7 is none of the three modes and gets the load-preset settings.
    const struct
    {
        int mode;
        const char* title;
        const char* pattern;
        int flags;
    } table[] = {
        { 0, "Load Vyk preset", "*.vykpreset", 5 },
        { 1, "Save Vyk preset", "*.vykpreset", 134 },
        { 2, "Load cabinet impulse response", "*.wav;*.aiff;*.flac", 5 },
        { 7, "Load Vyk preset", "*.vykpreset", 5 },
    };
    for (const auto& row : table)
    {
        const auto settings = vykplugin::dialogSettings (row.mode);
        EXPECT_EQ (settings.title, row.title) << row.mode;
        EXPECT_EQ (settings.pattern, row.pattern) << row.mode;
        EXPECT_EQ (settings.flags, row.flags) << row.mode;
    }
    EXPECT_EQ (vykplugin::dialogSettings (1).flags, Browser::saveMode | Browser::canSelectFiles | Browser::warnAboutOverwriting);
    EXPECT_EQ (vykplugin::dialogSettings (0).flags, Browser::openMode | Browser::canSelectFiles);
}

TEST (EditorDialogs, EachButtonOpensItsMode)
{
    // Product 8 has SAVE and LOAD; only product 53 has LOAD IR. Dialogs are queued in click order,
    // so index 0 is the save.
    OpenWindow deEsser (8);
    DialogStandIn dialogs (deEsser.editor());
    click (deEsser.editor(), "SAVE");
    click (deEsser.editor(), "LOAD");
    ASSERT_EQ (dialogs.opened.size(), 2u);
    EXPECT_EQ (dialogs.opened[0].settings.title, "Save Vyk preset");
    EXPECT_EQ (dialogs.opened[1].settings.title, "Load Vyk preset");

    OpenWindow cabinet (53);
    DialogStandIn cabinetDialogs (cabinet.editor());
    click (cabinet.editor(), "LOAD IR");
    ASSERT_EQ (cabinetDialogs.opened.size(), 1u);
    EXPECT_EQ (cabinetDialogs.opened[0].settings.title, "Load cabinet impulse response");
}

TEST_F (EditorActions, SaveThenLoadThroughTheDialogs)
{
    OpenWindow open (8);
    Messages messages (open.processor);
    DialogStandIn dialogs (open.editor());
    moveAwayFromDefaults (open.processor);
    const auto saved = valuesOf (open.processor);

    click (open.editor(), "SAVE");
    // The answer is named vocal.txt, yet the preset is looked for as vocal.vykpreset, so saving
    // replaces the chosen extension with the preset one.
    dialogs.opened.back().finish (folder.getChildFile ("vocal.txt"));
    const auto preset = folder.getChildFile ("vocal.vykpreset");
    ASSERT_TRUE (preset.existsAsFile());

    // DEFAULT goes first so that the load has to restore the saved values rather than find them
    // already in place.
    click (open.editor(), "DEFAULT");
    click (open.editor(), "LOAD");
    dialogs.opened.back().finish (preset);
    EXPECT_EQ (valuesOf (open.processor), saved);
    EXPECT_TRUE (messages.shown.isEmpty());

    // A file that is no preset is refused with the processor's message.
    const auto other = folder.getChildFile ("notes.vykpreset");
    ASSERT_TRUE (other.replaceWithText ("not a preset"));
    click (open.editor(), "LOAD");
    dialogs.opened.back().finish (other);
    // The exact array means the failure shows one message and no more.
    EXPECT_EQ (messages.shown, juce::StringArray ("Wrong preset"));
}

TEST_F (EditorActions, CancelledDialogsChangeNothing)
{
    for (const int product : { 8, 53 })
        for (const int mode : { DialogMode::loadPreset, DialogMode::savePreset, DialogMode::loadImpulse })
        {
            OpenWindow open (product);
            Messages messages (open.processor);
            DialogStandIn dialogs (open.editor());
            moveAwayFromDefaults (open.processor);
            const auto before = valuesOf (open.processor);

            // dialog is called directly, so every mode is tried on both products, including
            // loadImpulse on product 8, which has no LOAD IR button.
            open.editor().dialog (mode);
            ASSERT_EQ (dialogs.opened.size(), 1u);
            dialogs.opened[0].finish (juce::File());

            EXPECT_EQ (valuesOf (open.processor), before) << product << " " << mode;
            EXPECT_TRUE (messages.shown.isEmpty()) << product << " " << mode;
        }
    // Nothing is written to the folder, so a cancelled save creates no file.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (EditorActions, ClosingTheWindowBeforeTheAnswerChangesNothing)
{
    // A preset of other values, to load once the window is gone.
    const auto preset = folder.getChildFile ("other.vykpreset");
    {
        Processor source (8);
        moveAwayFromDefaults (source);
        ASSERT_TRUE (source.savePresetFile (preset));
    }

    OpenWindow open (8);
    Messages messages (open.processor);
    DialogStandIn dialogs (open.editor());
    open.editor().dialog (DialogMode::loadPreset);
    open.editor().dialog (DialogMode::savePreset);
    // The queued callbacks are copied out before the window closes so that they can still be
    // answered afterwards; answered then, they must do nothing.
    const auto opened = dialogs.opened;
    const auto before = valuesOf (open.processor);
    // Only the window goes; open.processor is still read below.
    open.close();

    opened[0].finish (preset);
    opened[1].finish (folder.getChildFile ("late.vykpreset"));

    EXPECT_EQ (valuesOf (open.processor), before);
    EXPECT_FALSE (folder.getChildFile ("late.vykpreset").exists());
    EXPECT_TRUE (messages.shown.isEmpty());
}

TEST_F (EditorActions, ImpulseResponseAnswerGoesNowhereElse)
{
    // The chosen impulse file must not be taken for a preset, however it is named: a broken
    // one is reported as an impulse response that failed to load.
    OpenWindow open (53);
    Messages messages (open.processor);
    DialogStandIn dialogs (open.editor());
    const auto before = valuesOf (open.processor);
    const auto chosen = folder.getChildFile ("room.wav");
    // The file holds only the four letters RIFF, too short to be any audio file, so the load must
    // fail as an impulse response.
    ASSERT_TRUE (chosen.replaceWithText ("RIFF"));

    click (open.editor(), "LOAD IR");
    dialogs.opened.back().finish (chosen);

    EXPECT_EQ (valuesOf (open.processor), before);
    EXPECT_EQ (messages.shown, juce::StringArray ("IR load failed"));
    EXPECT_FALSE (folder.getChildFile ("room.vykpreset").exists());
    // The built-in cabinet stays in place after the failed load.
    EXPECT_EQ (open.processor.cabinetName, "Original procedural cabinet");
}

TEST_F (EditorActions, ChosenImpulseResponseIsLoadedAndNamed)
{
    OpenWindow open (53);
    Messages messages (open.processor);
    DialogStandIn dialogs (open.editor());
    const auto chosen = folder.getChildFile ("Greenback 412.wav");
    // 960 frames of two channels at 48 kHz; the stored impulse size below is expected to equal
    // that frame count.
    vykcabinettest::writeWav (chosen, 2, 48000, vykcabinettest::testImpulse (960, 2));

    click (open.editor(), "LOAD IR");
    dialogs.opened.back().finish (chosen);

    EXPECT_TRUE (messages.shown.isEmpty());
    // The name shown is the file's name, extension included.
    EXPECT_EQ (open.processor.cabinetName, "Greenback 412.wav");
    EXPECT_EQ (open.processor.cabinetImpulse.size(), 960u);
}

TEST (EditorButtons, DefaultResetsEveryParameterButBypass)
{
    OpenWindow open (8);
    moveAwayFromDefaults (open.processor);
    auto* bypass = open.processor.parameterState.getParameter ("bypass");
    // Bypass is set before HostView is attached, so this change is not in the logged events.
    bypass->setValueNotifyingHost (1.0f);

    HostView host (open.processor);
    click (open.editor(), "DEFAULT");

    const struct
    {
        const char* id;
        const char* name;
        float value;
    } defaults[] = {
        { "frequency", "Frequency", 6500.0f }, { "threshold", "Threshold", -24.0f }, { "range", "Range", 9.0f },
        { "listen", "Listen", 0.0f },          { "width", "Width", 1.0f },           { "release", "Release", 70.0f },
        { "mix", "Mix", 100.0f },
    };
    for (const auto& d : defaults)
    {
        // Both the processor's plain value and the on-screen control must show the catalog
        // default, within 1e-3.
        EXPECT_NEAR (plainValue (open.processor, d.id), d.value, 1e-3f) << d.id;
        EXPECT_NEAR (control (open.editor(), d.name)->getValue(), d.value, 1e-3) << d.name;
    }
    EXPECT_EQ (bypass->getValue(), 1.0f);
    EXPECT_TRUE (button (open.editor(), "BYPASS")->getToggleState());

    // One whole gesture per parameter, in catalog order; bypass (index 7) untouched.
    juce::StringArray expected;
    for (int i = 0; i < 7; ++i)
        expected.addArray ({ "begin " + juce::String (i), "set " + juce::String (i), "end " + juce::String (i) });
    EXPECT_EQ (host.events, expected);
}

TEST (EditorButtons, BypassSwitchAndParameterFollowEachOther)
{
    OpenWindow open (8);
    auto* bypassSwitch = button (open.editor(), "BYPASS");
    auto* bypass = open.processor.parameterState.getParameter ("bypass");
    ASSERT_NE (dynamic_cast<juce::ToggleButton*> (bypassSwitch), nullptr);

    // sendNotificationSync makes the button's change reach the parameter before the next line
    // reads it.
    bypassSwitch->setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (bypass->getValue(), 1.0f);

    // The other way round: a host-side change must turn the switch off.
    bypass->setValueNotifyingHost (0.0f);
    EXPECT_FALSE (bypassSwitch->getToggleState());
}

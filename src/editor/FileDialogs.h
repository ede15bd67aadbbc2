#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vykplugin
{
class Editor;
class Processor;

/** The modes of Editor::dialog. Any other number opens and acts like loadPreset. */
struct DialogMode
{
    static constexpr int loadPreset = 0;
    static constexpr int savePreset = 1;
    static constexpr int loadImpulse = 2;
};

/** What the file dialog of a mode shows and lets the user pick. */
struct DialogSettings
{
    juce::String title;
    juce::String pattern;
    int flags = 0;
};

DialogSettings dialogSettings (int mode);

/** Called once with the chosen file, or with an empty file when the user cancelled. */
using DialogFinished = std::function<void (const juce::File& chosen)>;

/** Runs a prepared chooser with the settings it was made from. */
using DialogLauncher = std::function<void (juce::FileChooser& chooser, const DialogSettings& settings, DialogFinished finished)>;

/** The operating system's dialog through the framework, asynchronously. */
void launchNativeDialog (juce::FileChooser& chooser, const DialogSettings& settings, DialogFinished finished);

/** Acts on a finished dialog: nothing when the window that opened it has gone or the user
    cancelled; otherwise the processor loads an impulse response (loadImpulse), saves a
    preset (savePreset) or loads one (any other mode). */
void handleChooserResult (const juce::Component::SafePointer<Editor>& editor, int mode, const juce::File& chosen);

/** Hands a chosen impulse-response file to the processor, which loads it or shows why not. */
void loadCabinetFile (Processor& processor, const juce::File& chosen);
} // namespace vykplugin

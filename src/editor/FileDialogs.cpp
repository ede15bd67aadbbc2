/*
 * Opens the preset and impulse-response file dialogs for the editor and acts on what the user
 * picks. dialogSettings maps a mode to a title, a pattern and chooser flags. Editor::dialog builds
 * the chooser and runs it through the replaceable launchDialog member. The result returns through
 * a safe pointer to handleChooserResult, which hands the file to the processor.
 */
#include "FileDialogs.h"

#include "Editor.h"

namespace vykplugin
{
DialogSettings dialogSettings (int mode)
{
    using Browser = juce::FileBrowserComponent;
    constexpr int open = Browser::openMode | Browser::canSelectFiles;

    switch (mode)
    {
        case DialogMode::savePreset:
            // Overwriting an existing preset asks the user for confirmation first.
            return { "Save Vyk preset", "*.vykpreset", Browser::saveMode | Browser::canSelectFiles | Browser::warnAboutOverwriting };
        case DialogMode::loadImpulse:
            return { "Load cabinet impulse response", "*.wav;*.aiff;*.flac", open };
        default:
            // Any unknown mode number falls through to loading a preset.
            return { "Load Vyk preset", "*.vykpreset", open };
    }
}

void launchNativeDialog (juce::FileChooser& chooser, const DialogSettings& settings, DialogFinished finished)
{
    // The framework reports a cancelled dialog as an empty file, which handleChooserResult then
    // ignores.
    chooser.launchAsync (settings.flags,
                         [finished = std::move (finished)] (const juce::FileChooser& done) { finished (done.getResult()); });
}

void Editor::dialog (int mode)
{
    const auto settings = dialogSettings (mode);

    // Replacing the chooser ends the previous dialog, whose callback then never runs.
    chooser = std::make_unique<juce::FileChooser> (settings.title,
                                                   juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                                                   settings.pattern,
                                                   true,
                                                   false,
                                                   nullptr);

    // The window may be closed while the dialog is open, so the callback holds only a
    // safe pointer to it.
    juce::Component::SafePointer<Editor> self (this);
    // The mode travels with the callback, so one handler serves all three buttons.
    launchDialog (*chooser, settings, [self, mode] (const juce::File& chosen) { handleChooserResult (self, mode, chosen); });
}

void handleChooserResult (const juce::Component::SafePointer<Editor>& editor, int mode, const juce::File& chosen)
{
    // Stops here if the editor was destroyed while the dialog was open, or if the user cancelled
    // and the file is empty.
    if (editor.getComponent() == nullptr || chosen == juce::File())
        return;

    auto& processor = editor->getProcessor();
    if (mode == DialogMode::loadImpulse)
        loadCabinetFile (processor, chosen);
    else if (mode == DialogMode::savePreset)
        processor.savePresetFile (chosen);
    else
        processor.loadPresetFile (chosen);
}

void loadCabinetFile (Processor& processor, const juce::File& chosen)
{
    processor.loadCabinetFile (chosen);
}
} // namespace vykplugin

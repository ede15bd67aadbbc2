/*
 * Shows a failure to the user as an asynchronous warning box and returns without waiting.
 */
#include "UserMessage.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vykplugin
{
void showWarningBox (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
}
} // namespace vykplugin

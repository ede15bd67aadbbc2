#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace vykplugin
{
/** Tells the user that something they asked for failed: a short title and one sentence.
    The processor shows every such failure through one of these, so a test can see exactly
    which message appeared and a command-line tool can print it instead. */
using UserMessage = std::function<void (const juce::String& title, const juce::String& message)>;

/** The plug-in's own way: an asynchronous message box with the warning icon and the
    framework's default button. Returns at once; the box stays until the user closes it. */
void showWarningBox (const juce::String& title, const juce::String& message);
} // namespace vykplugin

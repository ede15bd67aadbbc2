// Opening the window as a host does, and finding its parts the way a user sees them: by
// their names and texts.
#pragma once

#include "editor/Editor.h"

#include <gtest/gtest.h>

#include <memory>

namespace vykeditortest
{
using vykplugin::Editor;
using vykplugin::Processor;

/** A processor with its window open, closed again as a host closes it. */
struct OpenWindow
{
    explicit OpenWindow (int product) : processor (product), window (processor.createEditorIfNeeded()) {}

    ~OpenWindow() { close(); }

    void close()
    {
        if (window != nullptr)
            processor.editorBeingDeleted (window.get());
        window.reset();
    }

    Editor& editor() const { return dynamic_cast<Editor&> (*window); }

    Processor processor;
    std::unique_ptr<juce::AudioProcessorEditor> window;
};

template <typename Type, typename Match>
Type* findChild (const juce::Component& parent, Match&& match)
{
    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<Type*> (child); typed != nullptr && match (*typed))
            return typed;
    return nullptr;
}

inline juce::Slider* control (const Editor& editor, const juce::String& name)
{
    return findChild<juce::Slider> (editor, [&] (juce::Slider& s) { return s.getName() == name; });
}

inline juce::Label* caption (const Editor& editor, const juce::String& text)
{
    return findChild<juce::Label> (editor, [&] (juce::Label& l) { return l.getText() == text; });
}

inline juce::Button* button (const Editor& editor, const juce::String& text)
{
    return findChild<juce::Button> (editor, [&] (juce::Button& b) { return b.getButtonText() == text; });
}

/** The whole window as the screen would show it, children included. */
inline juce::Image renderWindow (Editor& editor)
{
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
}

/** The current value of a host parameter, in display units. */
inline float plainValue (Processor& p, const char* id)
{
    auto* parameter = p.parameterState.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}
} // namespace vykeditortest

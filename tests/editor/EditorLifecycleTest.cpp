// Opening and closing the window again and again while another thread processes audio, as
// a host does when the user toggles the plug-in window during playback. Meant to be run
// under ThreadSanitizer too (scripts/sanitize.sh).
#include "EditorTestSupport.h"

#include "AudioThread.h"

using namespace vykeditortest;
using vyktestaudio::AudioThread;

namespace juce
{
// The framework's own step of its message loop on this platform; lets the test deliver the
// window's pending asynchronous updates without running a loop of its own.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
void deliverPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}
} // namespace

TEST (EditorLifecycle, OpenAndCloseRepeatedlyWhileAudioRuns)
{
    for (const int product : { 8, 53, 55 })
    {
        Processor processor (product);
        AudioThread audio (processor);

        for (int round = 0; round < 12; ++round)
        {
            std::unique_ptr<juce::AudioProcessorEditor> window (processor.createEditorIfNeeded());
            auto* editor = dynamic_cast<Editor*> (window.get());
            ASSERT_NE (editor, nullptr);

            // What a user does with an open window: the meters refresh and paint, knobs move,
            // DEFAULT resets, the bypass switch flips.
            for (int tick = 0; tick < 3; ++tick)
                editor->timerCallback();
            const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 0.25f);
            EXPECT_TRUE (image.isValid());

            for (auto* child : editor->getChildren())
            {
                if (auto* slider = dynamic_cast<juce::Slider*> (child))
                    slider->setValue (slider->getMinimum() + (slider->getMaximum() - slider->getMinimum()) * (round % 3) / 2.0,
                                     juce::sendNotificationSync);
                if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == "DEFAULT")
                    b->onClick();
                if (auto* toggle = dynamic_cast<juce::ToggleButton*> (child))
                    toggle->setToggleState (round % 2 == 0, juce::sendNotificationSync);
            }

            deliverPendingMessages();

            processor.editorBeingDeleted (window.get());
            window.reset();
            EXPECT_EQ (processor.getActiveEditor(), nullptr);
        }

        EXPECT_GT (audio.blocksProcessed(), 0) << product;
    }
}

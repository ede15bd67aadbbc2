// The view in the plug-in window: which products have it, where, and the view opened and
// closed again and again while another thread processes audio, as a host does when the user
// toggles the window during playback (run under ThreadSanitizer too: scripts/sanitize.sh).
#include "SpectrumTestSupport.h"

#include "editor/Editor.h"

#include "AudioThread.h"

using namespace vykspectrumtest;
using vyktestaudio::AudioThread;

namespace
{
/** A processor with its window open, closed again as a host closes it. */
struct OpenWindow
{
    explicit OpenWindow (int product) : processor (product), window (processor.createEditorIfNeeded()) {}
    ~OpenWindow()
    {
        processor.editorBeingDeleted (window.get());
        window.reset();
    }

    View* view() const
    {
        for (auto* child : window->getChildren())
            if (auto* v = dynamic_cast<View*> (child))
                return v;
        return nullptr;
    }

    Processor processor;
    std::unique_ptr<juce::AudioProcessorEditor> window;
};

} // namespace

TEST (ViewInWindow, OnlyTheEqualisersShowItAtItsPlace)
{
    for (int product = 7; product <= 20; ++product)
    {
        OpenWindow open (product);
        auto* view = open.view();
        if (product < 11 || product > 18)
        {
            EXPECT_EQ (view, nullptr) << product;
            continue;
        }
        ASSERT_NE (view, nullptr) << product;
        EXPECT_TRUE (view->isVisible()) << product;
        EXPECT_EQ (view->getName(), "Interactive spectrum EQ") << product;
        EXPECT_EQ (view->getBounds(), juce::Rectangle<int> (55, 120, 990, 240)) << product;
    }

    // A larger window scales the view with the design canvas.
    OpenWindow open (12);
    const int h = open.window->getHeight();
    open.window->setSize (1650, h * 3 / 2);
    const float sx = 1650.0f / 1100.0f, sy = static_cast<float> (open.window->getHeight()) / static_cast<float> (h);
    EXPECT_EQ (open.view()->getBounds(),
               juce::Rectangle<int> (static_cast<int> (55 * sx), static_cast<int> (120 * sy), static_cast<int> (990 * sx),
                                     static_cast<int> (240 * sy)));
}

TEST (ViewLifecycle, OpenAndCloseRepeatedlyWhileAudioRuns)
{
    for (const int product : { 11, 15, 17, 18 })
    {
        Processor processor (product);
        AudioThread audio (processor, product == 18 ? 44100.0 : 48000.0, 11);

        for (int round = 0; round < 8; ++round)
        {
            std::unique_ptr<juce::AudioProcessorEditor> window (processor.createEditorIfNeeded());
            View* view = nullptr;
            for (auto* child : window->getChildren())
                if (auto* v = dynamic_cast<View*> (child))
                    view = v;
            ASSERT_NE (view, nullptr);

            // What an open window does: ticks that analyse, a paint, a drag and a wheel turn
            // on a node, and now and then a close in the middle of a drag.
            for (int tick = 0; tick < 3; ++tick)
                view->timerCallback();
            EXPECT_TRUE (render (*view).isValid());
            const auto node = view->nodePosition (0);
            view->mouseDown (mouseAt (*view, node));
            view->mouseDrag (mouseAt (*view, node + juce::Point<float> (30.0f, -20.0f)));
            juce::MouseWheelDetails wheel {};
            wheel.deltaY = 0.25f;
            view->mouseWheelMove (mouseAt (*view, view->nodePosition (0)), wheel);
            if (round % 2 == 0)
                view->mouseUp (mouseAt (*view, node));

            processor.editorBeingDeleted (window.get());
            window.reset();
        }

        EXPECT_GT (audio.blocksProcessed(), 0) << product;
        // The view consumed what it analysed; the producer never ran ahead of the ring.
        EXPECT_LE (processor.fifoWrite.load() - processor.fifoRead.load(), Processor::spectrumFifoSize) << product;
    }
}

// Dragging, turning and resetting nodes with synthesized mouse events, with every value and
// every gesture the host is told about observed on the parameters themselves.
#include "SpectrumTestSupport.h"

#include "spectrum/PlotGeometry.h"

using namespace vykspectrumtest;

namespace
{
/** What the host hears from the parameters: "begin i", "end i" and "set i" by catalog index. */
struct HostEars : juce::AudioProcessorParameter::Listener
{
    explicit HostEars (Processor& p) : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }
    ~HostEars() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    void parameterValueChanged (int index, float) override { events.add ("set " + juce::String (index)); }
    void parameterGestureChanged (int index, bool starting) override
    {
        events.add ((starting ? "begin " : "end ") + juce::String (index));
    }

    /** The gesture events only, in order; values are checked by reading the parameters. */
    juce::StringArray gestures() const
    {
        juce::StringArray g;
        for (const auto& e : events)
            if (! e.startsWith ("set"))
                g.add (e);
        return g;
    }

    Processor& processor;
    juce::StringArray events;
};

juce::StringArray list (std::initializer_list<const char*> items)
{
    juce::StringArray a;
    for (const auto* i : items)
        a.add (i);
    return a;
}

struct Fixture
{
    explicit Fixture (int product) : processor (product), view (makeView (processor)), ears (processor) {}

    juce::Point<float> node (int index) const { return view->nodePosition (index); }
    void down (juce::Point<float> p) { view->mouseDown (mouseAt (*view, p)); }
    void drag (juce::Point<float> p) { view->mouseDrag (mouseAt (*view, p)); }
    void up (juce::Point<float> p) { view->mouseUp (mouseAt (*view, p)); }
    void wheel (juce::Point<float> p, float deltaY)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        view->mouseWheelMove (mouseAt (*view, p), details);
    }
    void doubleClick (juce::Point<float> p) { view->mouseDoubleClick (mouseAt (*view, p, 2)); }

    Processor processor;
    std::unique_ptr<View> view;
    HostEars ears;
    vykspectrum::Plot plot = vykspectrum::Plot::of (990, 240, 48000);
};
} // namespace

TEST (ViewMouse, DraggedNodeFollowsThePointerWithinOneGesture)
{
    Fixture f (12);  // node 3: the mid bell, gain p3, frequency p2
    f.down (f.node (2));
    EXPECT_EQ (f.view->getSelectedNode(), 2);
    EXPECT_EQ (f.ears.gestures(), list ({ "begin 3", "begin 2" }));

    for (const auto& target : { juce::Point<float> (600.0f, 80.0f), { 700.5f, 150.25f }, { 350.0f, 100.0f } })
    {
        f.drag (target);
        const auto p = f.node (2);
        EXPECT_NEAR (p.x, target.x, 0.1f);
        EXPECT_NEAR (p.y, target.y, 0.1f);
    }
    EXPECT_NEAR (plainValue (f.processor, "mid_freq"), f.plot.frequencyAt (350.0), 0.01);
    EXPECT_NEAR (plainValue (f.processor, "mid_gain"), f.plot.gainAt (100.0), 0.001);

    f.up ({ 350.0f, 100.0f });
    EXPECT_EQ (f.ears.gestures(), list ({ "begin 3", "begin 2", "end 3", "end 2" }));
    EXPECT_EQ (f.view->getSelectedNode(), 2);  // the selection stays after the button is released

    // Dragged beyond the plot: the parameters stop at their ranges' ends.
    f.down (f.node (2));
    f.drag ({ 2000.0f, -500.0f });
    EXPECT_FLOAT_EQ (plainValue (f.processor, "mid_freq"), 8000.0f);
    EXPECT_FLOAT_EQ (plainValue (f.processor, "mid_gain"), 18.0f);
    f.up ({ 2000.0f, -500.0f });
}

TEST (ViewMouse, NodeScalesAndOffsetsAreUndoneWhenDragging)
{
    // Product 11's cut shelf: 1.8 times the boost frequency, drawn downwards.
    {
        Fixture f (11);
        f.down (f.node (1));
        EXPECT_EQ (f.ears.gestures(), list ({ "begin 1", "begin 2" }));
        f.drag ({ f.node (1).x, static_cast<float> (f.plot.yOfGain (-6.0)) });
        EXPECT_NEAR (plainValue (f.processor, "low_cut"), 6.0f, 0.002f);
        f.drag ({ static_cast<float> (f.plot.xOf (360.0)), f.node (1).y });
        EXPECT_NEAR (plainValue (f.processor, "low_freq"), 200.0f, 0.01f);
        EXPECT_NEAR (f.node (1).x, f.plot.xOf (360.0), 0.01);
        f.up ({});
    }
    // Product 18's side node, drawn 7 pixels low, lands where it is dropped.
    {
        Fixture f (18);
        f.down (f.node (2));
        ASSERT_EQ (f.view->getSelectedNode(), 2);
        f.drag ({ f.node (2).x, 60.0f });
        EXPECT_NEAR (f.node (2).y, 60.0f, 0.05f);
        EXPECT_NEAR (plainValue (f.processor, "side_low"), f.plot.gainAt (53.0), 0.002f);
        EXPECT_FLOAT_EQ (plainValue (f.processor, "mid_low"), 0.0f);
        f.up ({});
    }
    // Product 12's high-pass has no gain: vertical movement changes nothing, no gain gesture.
    {
        Fixture f (12);
        f.down (f.node (0));
        EXPECT_EQ (f.ears.gestures(), list ({ "begin 0" }));
        f.drag ({ f.node (0).x, 40.0f });
        EXPECT_NEAR (f.node (0).y, 118.0f, 1e-3f);
        EXPECT_NEAR (plainValue (f.processor, "hpf"), 20.0f, 0.01f);
        f.up ({});
        EXPECT_EQ (f.ears.gestures(), list ({ "begin 0", "end 0" }));
    }
}

TEST (ViewMouse, WheelTurnsQOfTheNodeUnderThePointerOrTheSelectedOne)
{
    Fixture f (15);  // Global Q p7, default 1, range 0.25 to 10
    f.wheel (f.node (0), 1.0f);
    EXPECT_NEAR (plainValue (f.processor, "q"), 2.0f, 0.001f);
    f.wheel (f.node (3), -0.5f);
    EXPECT_NEAR (plainValue (f.processor, "q"), 2.0f / std::sqrt (2.0f), 0.001f);
    f.wheel (f.node (3), 10.0f);
    EXPECT_FLOAT_EQ (plainValue (f.processor, "q"), 10.0f);
    EXPECT_EQ (f.ears.gestures(), list ({ "begin 7", "end 7", "begin 7", "end 7", "begin 7", "end 7" }));

    // Away from every node the wheel turns the selected node; after a click on empty space,
    // nothing.
    f.down (f.node (5));
    f.up (f.node (5));
    f.wheel ({ 500.0f, 40.0f }, -1.0f);
    EXPECT_FLOAT_EQ (plainValue (f.processor, "q"), 5.0f);
    f.down ({ 500.0f, 40.0f });
    EXPECT_EQ (f.view->getSelectedNode(), -1);
    f.up ({ 500.0f, 40.0f });
    f.wheel ({ 500.0f, 40.0f }, -1.0f);
    EXPECT_FLOAT_EQ (plainValue (f.processor, "q"), 5.0f);

    // A node without a Q parameter ignores the wheel.
    Fixture g (11);
    g.wheel (g.node (0), 1.0f);
    EXPECT_TRUE (g.ears.events.isEmpty());
}

TEST (ViewMouse, DoubleClickResetsTheNodesParametersEachInItsOwnGesture)
{
    Fixture f (12);
    setPlainValue (f.processor, "mid_freq", 3000.0f);
    setPlainValue (f.processor, "mid_gain", -9.0f);
    setPlainValue (f.processor, "mid_q", 4.0f);
    setPlainValue (f.processor, "high", 5.0f);
    f.down ({ 20.0f, 20.0f });
    f.up ({ 20.0f, 20.0f });
    f.ears.events.clear();

    f.doubleClick ({ 500.0f, 20.0f });  // no node there: nothing
    EXPECT_TRUE (f.ears.events.isEmpty());

    f.doubleClick (f.node (2));
    EXPECT_FLOAT_EQ (plainValue (f.processor, "mid_gain"), 0.0f);
    EXPECT_NEAR (plainValue (f.processor, "mid_freq"), 1000.0f, 0.01f);
    EXPECT_NEAR (plainValue (f.processor, "mid_q"), 0.8f, 0.001f);
    EXPECT_FLOAT_EQ (plainValue (f.processor, "high"), 5.0f);
    EXPECT_EQ (f.ears.gestures(), list ({ "begin 3", "begin 2", "begin 4", "end 3", "end 2", "end 4" }));
    EXPECT_EQ (f.view->getSelectedNode(), -1);  // a double-click does not select
}

TEST (ViewMouse, EveryGestureEndsOnceEvenWithoutMouseUp)
{
    Fixture f (14);
    f.down (f.node (1));          // gain p2, frequency p1
    f.drag ({ 300.0f, 90.0f });
    f.down (f.node (0));          // a second press ends the first gestures before it begins
    EXPECT_EQ (f.ears.gestures(), list ({ "begin 2", "begin 1", "end 2", "end 1", "begin 0" }));

    // The window closes mid-drag: the view ends what it began.
    f.view.reset();
    EXPECT_EQ (f.ears.gestures(), list ({ "begin 2", "begin 1", "end 2", "end 1", "begin 0", "end 0" }));
}

TEST (ViewMouse, ViewTooSmallForAPlotIgnoresThePointer)
{
    Fixture f (13);
    f.view->setSize (80, 240);
    f.down ({ 40.0f, 118.0f });
    f.drag ({ 10.0f, 10.0f });
    f.up ({ 10.0f, 10.0f });
    f.doubleClick ({ 40.0f, 118.0f });
    EXPECT_EQ (f.view->getSelectedNode(), -1);
    EXPECT_TRUE (f.ears.events.isEmpty());
    EXPECT_NEAR (plainValue (f.processor, "frequency"), 10000.0f, 0.01f);
}

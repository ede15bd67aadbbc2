// The window's children where the product's table puts them, at the opening size and scaled,
// with the settings a user relies on, and the limits of resizing.
#include "EditorTestSupport.h"

#include "editor/ControlSettings.h"

#include <cmath>
#include <limits>

using namespace vykeditortest;

namespace
{
// One child the window is expected to show at product 8's opening size, with the kind that tells
// find which lookup to use.
struct Placed
{
    const char* what;  // a control's name, or a caption's or button's text
    // Streamed into failure messages as its integer (0, 1 or 2), because a caption and its control
    // share the same name in the table.
    enum Kind { controlOf, captionOf, buttonOf } kind;
    // At other sizes scaled scales each of the four numbers on its own, so the expected right edge
    // is the truncated x plus the truncated width.
    juce::Rectangle<int> bounds;  // design units; at 1100 x 649 also pixels
};

// Product 8's window.
const Placed deEsserWindow[] = {
    { "SAVE", Placed::buttonOf, { 770, 35, 75, 28 } },
    { "LOAD", Placed::buttonOf, { 855, 35, 75, 28 } },
    { "DEFAULT", Placed::buttonOf, { 940, 35, 95, 28 } },
    { "BYPASS", Placed::buttonOf, { 905, 79, 130, 28 } },
    { "Frequency", Placed::captionOf, { 58, 302, 134, 34 } },
    { "Frequency", Placed::controlOf, { 61, 338, 128, 108 } },
    { "Width", Placed::captionOf, { 192, 302, 135, 34 } },
    { "Width", Placed::controlOf, { 195, 338, 129, 108 } },
    { "Listen", Placed::captionOf, { 327, 302, 135, 34 } },
    { "Listen", Placed::controlOf, { 330, 338, 129, 108 } },
    { "Threshold", Placed::captionOf, { 493, 302, 174, 34 } },
    { "Threshold", Placed::controlOf, { 496, 338, 168, 108 } },
    { "Range", Placed::captionOf, { 667, 302, 175, 34 } },
    { "Range", Placed::controlOf, { 670, 338, 169, 108 } },
    { "Release", Placed::captionOf, { 493, 450, 174, 34 } },
    { "Release", Placed::controlOf, { 496, 486, 168, 108 } },
    { "Mix", Placed::captionOf, { 667, 450, 175, 34 } },
    { "Mix", Placed::controlOf, { 670, 486, 169, 108 } },
};

// Each finder returns the first direct child of the editor with that type and an equal name or
// text, or nullptr when none matches.
juce::Component* find (const Editor& editor, const Placed& p)
{
    switch (p.kind)
    {
        case Placed::controlOf: return control (editor, p.what);
        case Placed::captionOf: return caption (editor, p.what);
        case Placed::buttonOf: return button (editor, p.what);
    }
    return nullptr;
}

/** Each number scaled in single precision and truncated by itself. */
juce::Rectangle<int> scaled (juce::Rectangle<int> r, float sx, float sy)
{
    // Multiplies in float, then truncates toward zero. For example, the Frequency control's 61,
    // 338, 128 and 108 at 0.9 and 584 / 649 become 54.9, 304.15, 115.2 and 97.18, and so 54, 304,
    // 115 and 97.
    const auto t = [] (int v, float f) { return static_cast<int> (static_cast<float> (v) * f); };
    return { t (r.getX(), sx), t (r.getY(), sy), t (r.getWidth(), sx), t (r.getHeight(), sy) };
}
} // namespace

// The processor's own editor factory gives an Editor, makes it the active editor and opens it at
// 1100 x 649, with the canvas as tall as the window.
TEST (EditorLayout, ProcessorOpensTheHardwareWindow)
{
    OpenWindow open (8);
    // ASSERT so that editor() is never reached when the window is not an Editor, since its
    // dynamic_cast to a reference throws on a wrong type.
    ASSERT_NE (dynamic_cast<Editor*> (open.window.get()), nullptr);
    EXPECT_EQ (open.processor.getActiveEditor(), open.window.get());
    EXPECT_EQ (open.window->getWidth(), 1100);
    EXPECT_EQ (open.window->getHeight(), 649);
    EXPECT_EQ (open.editor().getCanvasHeight(), 649);
}

TEST (EditorLayout, DeEsserChildrenAtTheOpeningSize)
{
    OpenWindow open (8);
    for (const auto& p : deEsserWindow)
    {
        auto* child = find (open.editor(), p);
        // Stops at the first missing child, since the next lines dereference it.
        ASSERT_NE (child, nullptr) << p.what;
        EXPECT_TRUE (child->isVisible()) << p.what;
        EXPECT_EQ (child->getBounds(), p.bounds) << p.what << " " << p.kind;
    }

    // One control and one caption per parameter, the four buttons, and nothing else of ours.
    int sliders = 0, labels = 0, buttons = 0;
    // Only direct children are counted, so a slider's own value box, which is a Label inside the
    // slider, is not among the seven labels.
    for (auto* child : open.editor().getChildren())
    {
        // Each cast gives a bool that adds one or zero; a toggle button is a Button and counts
        // among the four.
        sliders += dynamic_cast<juce::Slider*> (child) != nullptr;
        labels += dynamic_cast<juce::Label*> (child) != nullptr;
        buttons += dynamic_cast<juce::Button*> (child) != nullptr;
        EXPECT_EQ (dynamic_cast<juce::MidiKeyboardComponent*> (child), nullptr);
    }
    // Seven sliders and seven captions, one pair per parameter in the table; the four buttons are
    // SAVE, LOAD, DEFAULT and BYPASS.
    EXPECT_EQ (sliders, 7);
    EXPECT_EQ (labels, 7);
    EXPECT_EQ (buttons, 4);
    EXPECT_EQ (button (open.editor(), "LOAD IR"), nullptr);
}

TEST (EditorLayout, ScaledAt990WideEachNumberTruncatedByItself)
{
    OpenWindow open (8);
    // setSize goes straight to 990 x 584, the minimum the constrainer allows, without passing
    // through it.
    open.window->setSize (990, 584);
    // The factors are computed in float, the type scaled takes, and 990 / 1100 rounds to just
    // under 0.9.
    const float sx = 990.0f / 1100.0f;
    const float sy = 584.0f / 649.0f;

    for (const auto& p : deEsserWindow)
        EXPECT_EQ (find (open.editor(), p)->getBounds(), scaled (p.bounds, sx, sy)) << p.what << " " << p.kind;

    // Fixed numbers pin the rule without relying on scaled: 770 x 0.9 = 693, and the width 75 x
    // 0.9 = 67.5 truncates to 67.
    const auto save = button (open.editor(), "SAVE")->getBounds();
    EXPECT_EQ (save.getX(), 693);
    EXPECT_EQ (save.getWidth(), 67);
    EXPECT_EQ (control (open.editor(), "Frequency")->getBounds(), juce::Rectangle<int> (54, 304, 115, 97));
}

// The limits are 0.9 and 1.5 times the opening size, truncated: 649 x 0.9 = 584.1 gives 584, and
// 649 x 1.5 = 973.5 gives 973.
TEST (EditorLayout, ResizeLimitsAndAspectRatio)
{
    OpenWindow open (8);
    auto* constrainer = open.window->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_TRUE (open.window->isResizable());
    EXPECT_EQ (constrainer->getMinimumWidth(), 990);
    EXPECT_EQ (constrainer->getMinimumHeight(), 584);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1650);
    EXPECT_EQ (constrainer->getMaximumHeight(), 973);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1100.0 / 649.0);

    // What a host gets when it asks for a size: inside the limits, at the aspect ratio.
    for (const auto& asked : { juce::Rectangle<int> (0, 0, 3000, 3000), { 0, 0, 500, 200 }, { 0, 0, 1320, 700 } })
    {
        // The request passes through the constrainer. The three cases are too big in both
        // directions, too small, and inside the limits but off the ratio.
        open.window->setBoundsConstrained (asked);
        const auto w = open.window->getWidth();
        const auto h = open.window->getHeight();
        EXPECT_GE (w, 990) << asked.toString();
        EXPECT_LE (w, 1650) << asked.toString();
        EXPECT_GE (h, 584) << asked.toString();
        EXPECT_LE (h, 973) << asked.toString();
        // The height must be within one pixel of what the ratio gives for the resulting width; at
        // 1650 wide the ratio gives 973.5 before rounding to whole pixels.
        EXPECT_NEAR (static_cast<double> (w) / 1100.0 * 649.0, h, 1.0) << asked.toString();
    }
}

// Checks each parameter's knob: style, value box, colours, tooltip, double-click default, range
// and link to the host parameter, then its caption's look.
TEST (EditorLayout, ControlSettingsOfTheDeEsser)
{
    OpenWindow open (8);
    // One row per parameter: name finds the slider and the caption, and id names the processor's
    // parameter for plainValue.
    const struct
    {
        const char* name;
        const char* id;
        const char* defaultText;  // the value box at the default value
        double minimum, maximum, defaultValue;
    } expected[] = {
        { "Frequency", "frequency", "6.50 kHz", 2000, 12000, 6500 },
        { "Threshold", "threshold", "-24.0 dB", -60, 0, -24 },
        { "Range", "range", "9.0 dB", 0, 24, 9 },
        { "Listen", "listen", "0.00", 0, 1, 0 },
        { "Width", "width", "1.00 Q", 0.4, 4, 1 },
        { "Release", "release", "70 ms", 10, 300, 70 },
        { "Mix", "mix", "100 %", 0, 100, 100 },
    };

    for (const auto& e : expected)
    {
        auto* c = control (open.editor(), e.name);
        ASSERT_NE (c, nullptr) << e.name;
        EXPECT_EQ (c->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag) << e.name;
        EXPECT_EQ (c->getTextBoxPosition(), juce::Slider::TextBoxBelow) << e.name;
        EXPECT_TRUE (c->isTextBoxEditable()) << e.name;
        EXPECT_EQ (c->getTextBoxWidth(), 115) << e.name;
        EXPECT_EQ (c->getTextBoxHeight(), 25) << e.name;
        EXPECT_EQ (c->findColour (juce::Slider::textBoxBackgroundColourId), juce::Colour (0xff232b2b)) << e.name;
        EXPECT_EQ (c->findColour (juce::Slider::textBoxTextColourId), juce::Colour (0xfffffff0)) << e.name;
        EXPECT_EQ (c->findColour (juce::Slider::textBoxOutlineColourId), juce::Colour (0xff78827a)) << e.name;
        EXPECT_EQ (c->getTooltip(), juce::String (e.name) + ": Shift-drag for fine control; double-click resets; type in the value box.");
        EXPECT_TRUE (c->isDoubleClickReturnEnabled()) << e.name;
        EXPECT_EQ (c->getDoubleClickReturnValue(), e.defaultValue) << e.name;
        EXPECT_TRUE (c->getWantsKeyboardFocus()) << e.name;

        // The range and the text come from the host parameter the control drives.
        EXPECT_NEAR (c->getMinimum(), e.minimum, 1e-6) << e.name;
        EXPECT_NEAR (c->getMaximum(), e.maximum, 1e-6) << e.name;
        EXPECT_NEAR (c->getValue(), e.defaultValue, 1e-4) << e.name;
        // The value box text at the default comes from the slider's conversion, e.g. 6500 is shown
        // as 6.50 kHz.
        EXPECT_EQ (c->getTextFromValue (c->getValue()), e.defaultText) << e.name;

        // Synchronous notification, so the parameter has changed before the next line reads it.
        c->setValue (e.maximum, juce::sendNotificationSync);
        EXPECT_NEAR (plainValue (open.processor, e.id), e.maximum, 1e-3) << e.name;

        auto* label = caption (open.editor(), e.name);
        ASSERT_NE (label, nullptr) << e.name;
        EXPECT_EQ (label->getJustificationType(), juce::Justification::centred) << e.name;
        EXPECT_EQ (label->getFont().getHeight(), 13.0f) << e.name;
        EXPECT_TRUE (label->getFont().isBold()) << e.name;
    }
}

// A typed number, with or without a unit suffix, sets the parameter, and the box then shows it in
// the control's own format.
TEST (EditorLayout, ValueBoxTakesTypedValuesWithOrWithoutTheirUnit)
{
    OpenWindow open (8);
    // Rows run in order, and the Frequency rows depend on each other: the unparseable one keeps
    // the 3000 set by the row before it.
    const struct
    {
        const char* name;
        const char* id;
        const char* typed;
        double value;     // what the parameter holds afterwards
        const char* shown;  // what the box shows afterwards
    } typing[] = {
        { "Frequency", "frequency", "7.25k", 7250, "7.25 kHz" },
        { "Frequency", "frequency", "3000 Hz", 3000, "3.00 kHz" },
        { "Frequency", "frequency", "loud", 3000, "3.00 kHz" },  // no value: the control stays
        { "Threshold", "threshold", "-30", -30, "-30.0 dB" },
        { "Release", "release", "0.2 s", 200, "200 ms" },
        { "Mix", "mix", "55 %", 55, "55 %" },
    };
    for (const auto& t : typing)
    {
        auto* c = control (open.editor(), t.name);
        ASSERT_NE (c, nullptr) << t.name;
        juce::Label* box = nullptr;
        // The value box is the slider's own Label child; if there is more than one, the last one
        // found is used.
        for (auto* child : c->getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                box = label;
        ASSERT_NE (box, nullptr) << t.name;

        // What the box does when the user finishes typing.
        box->setText (t.typed, juce::sendNotificationSync);
        // A k suffix scales by a thousand (7.25k gives 7250), and seconds become milliseconds (0.2
        // s gives 200).
        EXPECT_NEAR (plainValue (open.processor, t.id), t.value, 1e-3) << t.typed;
        EXPECT_EQ (box->getText(), t.shown) << t.typed;
    }
}

// Double-click and alt-click both bring the Frequency knob back to its 6500 default.
TEST (EditorLayout, DoubleClickOrAltClickReturnsToTheDefault)
{
    OpenWindow open (8);
    auto* frequency = control (open.editor(), "Frequency");
    auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    const auto centre = frequency->getLocalBounds().getCentre().toFloat();
    // Builds an event at the knob's centre, aimed at the knob, with the given modifiers and click
    // count; the event time and the mouse-down time are both now.
    const auto event = [&] (juce::ModifierKeys mods, int clicks)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (mouse, centre, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, frequency, frequency, now, centre, now, clicks, false);
    };

    // Moved off the default first, so the reset shows in the parameter.
    frequency->setValue (9000.0, juce::sendNotificationSync);
    ASSERT_NEAR (plainValue (open.processor, "frequency"), 9000.0f, 0.01f);
    // The handler is called directly, without going through the desktop's mouse dispatch.
    frequency->mouseDoubleClick (event (juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_NEAR (plainValue (open.processor, "frequency"), 6500.0f, 0.01f);

    frequency->setValue (3000.0, juce::sendNotificationSync);
    ASSERT_NEAR (plainValue (open.processor, "frequency"), 3000.0f, 0.01f);
    // A single press with alt held on the left button resets on mouse-down alone.
    frequency->mouseDown (event (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier), 1));
    EXPECT_NEAR (plainValue (open.processor, "frequency"), 6500.0f, 0.01f);
}

// Caption text and the bypass toggle's text take the ink chosen for each product's panel; products
// 8 and 53 expect different colours.
TEST (EditorLayout, InkFollowsThePanelBrightness)
{
    // Product 8's cream panel takes dark ink, the colour family's dark grey ivory.
    for (const auto& [product, ink] : { std::pair { 8, juce::Colour (0xff1c2524) }, std::pair { 53, juce::Colour (0xfffffff0) } })
    {
        OpenWindow open (product);
        const auto& descriptor = open.processor.descriptor;
        ASSERT_GT (descriptor.parameterCount, 0);
        // Every parameter in the descriptor must have a caption in that ink, not only those listed
        // in the table.
        for (int i = 0; i < descriptor.parameterCount; ++i)
            EXPECT_EQ (caption (open.editor(), descriptor.parameters[i].name)->findColour (juce::Label::textColourId), ink)
                << product;
        EXPECT_EQ (button (open.editor(), "BYPASS")->findColour (juce::ToggleButton::textColourId), ink) << product;
    }
}

// Product 53 adds a LOAD IR button; product 55 adds an on-screen keyboard and has no LOAD IR.
TEST (EditorLayout, ProductGroupsGetTheirOwnParts)
{
    {
        OpenWindow cabinet (53);
        auto* loadIr = button (cabinet.editor(), "LOAD IR");
        ASSERT_NE (loadIr, nullptr);
        EXPECT_TRUE (loadIr->isVisible());
        // Same row as BYPASS at y 79, ending at 885, which is 20 units left of BYPASS's 905.
        EXPECT_EQ (loadIr->getBounds(), juce::Rectangle<int> (740, 79, 145, 28));
    }
    {
        OpenWindow instrument (55);
        const int h = instrument.editor().getCanvasHeight();
        EXPECT_EQ (instrument.window->getHeight(), h);
        auto* keys = findChild<juce::MidiKeyboardComponent> (instrument.editor(), [] (auto&) { return true; });
        ASSERT_NE (keys, nullptr);
        EXPECT_TRUE (keys->isVisible());
        // The full 1000-unit width, with the keyboard's bottom 30 units above the canvas bottom
        // (105 - 75).
        EXPECT_EQ (keys->getBounds(), juce::Rectangle<int> (50, h - 105, 1000, 75));
        // Note numbers 24 to 96, six octaves.
        EXPECT_EQ (keys->getRangeStart(), 24);
        EXPECT_EQ (keys->getRangeEnd(), 96);
        EXPECT_EQ (keys->getOrientation(), juce::MidiKeyboardComponent::horizontalKeyboard);
        EXPECT_EQ (button (instrument.editor(), "LOAD IR"), nullptr);
    }
}

// For each product, isFader must be true exactly for the listed indices and false for every other
// index up to 31. An empty list means no faders at all.
TEST (EditorLayout, FadersOnlyWhereTheStyleTableSaysSo)
{
    const struct
    {
        int product;
        std::initializer_list<int> faders;
    } table[] = {
        { 6, { 0, 1 } },  { 9, { 0, 3 } },        { 10, { 2, 3, 4 } },
        { 15, { 0, 1, 2, 3, 4, 5 } },             { 16, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 } },
        { 17, { 0, 1, 2, 3 } },                   { 60, { 5, 6, 7, 8, 9, 10, 11, 12, 13 } },
        { 61, { 7, 8, 9, 10, 11, 12 } },          { 8, {} },
        { 11, {} },
    };
    for (const auto& row : table)
        for (int index = 0; index < 32; ++index)
            EXPECT_EQ (vykplugin::isFader (row.product, index), std::find (row.faders.begin(), row.faders.end(), index) != row.faders.end())
                << row.product << " " << index;
}

// Ids below zero, ids not in use and ids far beyond the catalog still open a window at the origin
// and render.
TEST (EditorLayout, AnyProductIdOpensAWindow)
{
    // Ids outside the catalog get their family's fallback record; the texture seed (id x 1249)
    // must not overflow for the largest of them.
    for (const int product : { -1, 0, 100, 2000000, std::numeric_limits<int>::max() })
    {
        OpenWindow open (product);
        const int h = open.editor().getCanvasHeight();
        // The width stays 1100, while the height comes from the canvas, which depends on the
        // product.
        EXPECT_EQ (open.window->getBounds(), juce::Rectangle<int> (0, 0, 1100, h)) << product;
        EXPECT_TRUE (renderWindow (open.editor()).isValid()) << product;
    }
}

// Every product's window as a host opens it: at its size, with one visible control per
// parameter, none outside the window or over another; and an instrument's on-screen keyboard
// playing the instrument through the processor.
#include "DisplaySupport.h"
#include "EditorTestSupport.h"

#include "catalog/Catalog.h"

#include <set>

using namespace vykeditortest;

TEST (EditorEveryProduct, OpensAtItsSizeWithItsControls)
{
    // Ids in the catalog range that are not products are skipped, so only real products are
    // opened.
    for (int product = vyksuite::firstCatalogId; product <= vyksuite::lastCatalogId; ++product)
    {
        if (! vyksuite::isCatalogProduct (product))
            continue;
        SCOPED_TRACE ("product " + std::to_string (product));
        OpenWindow open (product);
        auto& editor = open.editor();
        const int height = editor.getCanvasHeight();
        // The window sits at the origin, always 1100 wide, with its height taken from the editor's
        // canvas.
        EXPECT_EQ (open.window->getBounds(), juce::Rectangle<int> (0, 0, 1100, height));
        EXPECT_GE (height, 500);

        // Every parameter but bypass (the BYPASS button) has one visible control, by its name.
        const auto& descriptor = open.processor.descriptor;
        std::vector<juce::Rectangle<int>> placed;
        std::set<juce::String> names;
        for (int i = 0; i < descriptor.parameterCount; ++i)
        {
            const juce::String name (descriptor.parameters[i].name);
            auto* slider = control (editor, name);
            ASSERT_NE (slider, nullptr) << name;
            EXPECT_TRUE (slider->isVisible()) << name;
            EXPECT_TRUE (editor.getLocalBounds().contains (slider->getBounds())) << name;
            // Each control is checked against all those placed before it, so any pair that
            // overlaps is caught once.
            for (const auto& other : placed)
                EXPECT_FALSE (other.intersects (slider->getBounds())) << name << " overlaps another control";
            placed.push_back (slider->getBounds());
            names.insert (name);
        }
        // If two parameters shared a name, control would find the same slider twice and the set
        // would hold fewer names than parameterCount.
        EXPECT_EQ (names.size(), static_cast<size_t> (descriptor.parameterCount)) << "two controls share a name";
        for (const char* text : { "SAVE", "LOAD", "DEFAULT", "BYPASS" })
            EXPECT_NE (button (editor, text), nullptr) << text;
        EXPECT_EQ (button (editor, "LOAD IR") != nullptr, product == 53);

        // The predicate accepts any child, so the first keyboard found is taken.
        auto* keyboard = findChild<juce::MidiKeyboardComponent> (editor, [] (auto&) { return true; });
        EXPECT_EQ (keyboard != nullptr, vyksuite::isInstrument (product));
        if (keyboard != nullptr)
        {
            EXPECT_TRUE (editor.getLocalBounds().contains (keyboard->getBounds()));
        }
        EXPECT_TRUE (renderWindow (editor).isValid());
    }
}

TEST (EditorEveryProduct, AClickOnAKeySoundsTheNote)
{
    // 55 is the first instrument id; it has no inputs and two outputs, at 48 kHz in blocks of 512.
    OpenWindow open (55);
    auto& processor = open.processor;
    processor.setPlayConfigDetails (0, 2, 48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    // On the screen, as in a host's window: a key takes a click only where it shows.
    vyktestdisplay::carryOnAfterXErrors();
    open.window->addToDesktop (0);
    open.window->setVisible (true);
    auto* keyboard = findChild<juce::MidiKeyboardComponent> (open.editor(), [] (auto&) { return true; });
    ASSERT_NE (keyboard, nullptr);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // Each call renders one fresh block and returns the peak of channel 0.
    auto block = [&]
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        return buffer.getMagnitude (0, 512);
    };
    EXPECT_EQ (block(), 0.0f) << "silent before the click";

    auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    // The click lands at the centre of the key for note 60; each event is made anew with the
    // current time as a single left-button click.
    const auto key = keyboard->getRectangleForKey (60).getCentre();
    const auto event = [&]
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (mouse, key, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, keyboard, keyboard, now, key,
                                 now, 1, false);
    };
    keyboard->mouseDown (event());
    float loudest = 0.0f;
    // Twenty blocks of 512 at 48 kHz cover about 0.21 s, enough for the note to be heard.
    for (int i = 0; i < 20; ++i)
        loudest = std::max (loudest, block());
    EXPECT_GT (loudest, 0.01f) << "the note sounds while the key is held";
    // The press must reach the processor's keyboard state on MIDI channel 1.
    EXPECT_TRUE (processor.keyboardState.isNoteOn (1, 60));

    keyboard->mouseUp (event());
    for (int i = 0; i < 200; ++i)  // about 2 s: past the release
        block();
    // 200 blocks of 512 are 102400 samples, about 2.13 s at 48 kHz; the next block's peak must be
    // below 1e-4.
    EXPECT_LT (block(), 1.0e-4f) << "the note ends when the key is let go";
    processor.releaseResources();
    open.window->removeFromDesktop();
}

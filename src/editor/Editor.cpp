/*
 * Builds the plug-in window from the processor's product record and paints it. The constructor
 * works out the panel layout and canvas height, then adds a slider, attachment and caption per
 * parameter, the preset and bypass buttons, and optionally a keyboard or spectrum view. It then
 * fixes the aspect ratio and starts a 30 Hz repaint timer. resized and paint both scale the design
 * canvas onto the window. resized recomputes the same layout, so the i-th control and caption
 * always take the i-th layout bounds.
 */
#include "Editor.h"

#include "ControlSettings.h"
#include "MeterRefresh.h"
#include "WindowFrame.h"
#include "WindowGeometry.h"
#include "hardware/MeterPanel.h"
#include "hardware/PanelColours.h"
#include "hardware/PanelLayout.h"
#include "hardware/PanelTexture.h"

#include <algorithm>
#include <cstdint>

namespace vykplugin
{
namespace
{
/** The texture's seed, product id x 1249; wraps instead of overflowing for ids far
    outside the catalog. */
int textureSeed (ProductId product) noexcept
{
    // Example: product 6 gives a seed of 6 x 1249 = 7494.
    return static_cast<int> (static_cast<std::uint32_t> (product) * 1249u);
}

int placedControls (const ProductDescriptor& descriptor) noexcept
{
    // A negative count places no controls, and a count above maxParameters is cut to it, so every
    // index stays inside the descriptor's parameter array.
    return std::clamp (descriptor.parameterCount, 0, ProductDescriptor::maxParameters);
}
} // namespace

Editor::Editor (Processor& owner)
    : juce::AudioProcessorEditor (owner),
      processor (owner)
{
    // Before any child is added, so that every child draws with it.
    setLookAndFeel (&look);

    // Here the layout only fixes the canvas height, which the texture size, the resize limits and
    // the aspect ratio all depend on.
    const auto layout = vykhardware::layoutPanel (processor.productId, processor.descriptor);
    canvasHeight = vykhardware::canvasHeight (processor.productId, layout);

    const juce::Colour panel (processor.descriptor.panelColour);
    // The texture is made once at design size; paint scales it with everything else instead of
    // regenerating it on resize.
    panelTexture = vykhardware::makePanelTexture (designWidth, canvasHeight, panel, textureSeed (processor.productId));

    const auto ink = vykhardware::inkFor (panel);
    addParameterControls (ink);
    addButtons (ink);

    if (vyksuite::isInstrument (processor.productId))
    {
        keyboard = std::make_unique<juce::MidiKeyboardComponent> (processor.keyboardState,
                                                                  juce::MidiKeyboardComponent::horizontalKeyboard);
        // Notes 24 to 96 can be played, and the view opens scrolled so that note 36 is at its left
        // edge.
        keyboard->setAvailableRange (24, 96);
        keyboard->setLowestVisibleKey (36);
        addAndMakeVisible (*keyboard);
    }

    if (vyksuite::feedsSpectrum (processor.productId))
        addSpectrumView();

    // Limits and aspect ratio come before setSize. setSize comes after every child exists, because
    // a size change runs resized, which places the children.
    setUpResizing();
    setSize (designWidth, canvasHeight);
    startTimerHz (30);
}

Editor::~Editor()
{
    // Stopped first so that no tick repaints a window that is half torn down.
    stopTimer();
    // Detached so that the component no longer refers to look when that member is destroyed after
    // this body.
    setLookAndFeel (nullptr);
}

void Editor::addParameterControls (juce::Colour ink)
{
    const auto& descriptor = processor.descriptor;
    for (int i = 0; i < placedControls (descriptor); ++i)
    {
        const auto& spec = descriptor.parameters[i];

        auto control = std::make_unique<juce::Slider>();
        configureControl (*control, spec, isFader (processor.productId, i));
        addAndMakeVisible (*control);
        // The attachment is created before readTypedValues, which must replace the text reader the
        // attachment installs. The slider is held through a unique_ptr, so the attachment's
        // reference stays valid when the pointer moves into the vector.
        attachments.push_back (std::make_unique<SliderAttachment> (processor.parameterState, spec.id, *control));
        readTypedValues (*control, spec);
        // controls and captions grow in step, so index i in both matches parameter i and layout
        // entry i.
        controls.push_back (std::move (control));

        auto caption = std::make_unique<juce::Label>();
        configureCaption (*caption, spec, ink);
        addAndMakeVisible (*caption);
        captions.push_back (std::move (caption));
    }
}

void Editor::addButtons (juce::Colour ink)
{
    for (auto* button : { &saveButton, &loadButton, &defaultButton })
        addAndMakeVisible (*button);

    saveButton.onClick = [this] { dialog (DialogMode::savePreset); };
    loadButton.onClick = [this] { dialog (DialogMode::loadPreset); };
    defaultButton.onClick = [this] { processor.resetToDefaults(); };

    addAndMakeVisible (bypassButton);
    bypassButton.setColour (juce::ToggleButton::textColourId, ink);
    // Bound to the host parameter whose id is "bypass".
    bypassAttachment = std::make_unique<ButtonAttachment> (processor.parameterState, "bypass", bypassButton);

    // Only the cabinet product takes impulse responses; elsewhere the button stays out of
    // the window and nothing opens that dialog.
    if (vyksuite::storesCabinet (processor.productId))
    {
        addAndMakeVisible (loadIrButton);
        loadIrButton.onClick = [this] { dialog (DialogMode::loadImpulse); };
    }
}

void Editor::addSpectrumView()
{
    // The view reads the processor's ring through the fifo's raw pointers, so both sides must
    // agree on its capacity at compile time.
    static_assert (Processor::spectrumFifoSize == vykspectrum::SpectrumFifo::capacity);
    const vykspectrum::SpectrumFifo fifo { processor.spectrumFifo.data(), &processor.fifoWrite, &processor.fifoRead,
                                           &processor.publishedSampleRate };
    spectrum = std::make_unique<vykspectrum::View> (processor.productId, processor.descriptor, fifo, &processor.bandGains,
                                                    processor.parameterState);
    addAndMakeVisible (*spectrum);
}

void Editor::setUpResizing()
{
    setResizable (true, true);

    const auto limits = geometry::resizeLimits (canvasHeight);
    setResizeLimits (limits.minimumWidth, limits.minimumHeight, limits.maximumWidth, limits.maximumHeight);

    // The constrainer may be null, hence the guard. With a canvas height of 600 the ratio is 1100
    // / 600, about 1.83.
    if (auto* bounds = getConstrainer())
        bounds->setFixedAspectRatio (static_cast<double> (designWidth) / static_cast<double> (canvasHeight));
}

void Editor::resized()
{
    // Example: a window 550 wide over the 1100-unit design gives sx = 0.5. Every design rectangle
    // is scaled per axis by geometry::toWindow.
    const float sx = static_cast<float> (getWidth()) / static_cast<float> (designWidth);
    const float sy = static_cast<float> (getHeight()) / static_cast<float> (canvasHeight);
    const auto place = [sx, sy] (juce::Component& c, juce::Rectangle<int> design) { c.setBounds (geometry::toWindow (design, sx, sy)); };

    place (saveButton, geometry::saveButton);
    place (loadButton, geometry::loadButton);
    place (defaultButton, geometry::defaultButton);
    place (bypassButton, geometry::bypassSwitch);
    place (loadIrButton, geometry::loadIrButton);

    const auto layout = vykhardware::layoutPanel (processor.productId, processor.descriptor);
    // controls.size() is the clamped count from construction, so the layout's bounds arrays are
    // indexed only within the placed controls.
    for (size_t i = 0; i < controls.size(); ++i)
    {
        place (*controls[i], layout.controlBounds[i]);
        place (*captions[i], layout.captionBounds[i]);
    }

    if (spectrum != nullptr)
        place (*spectrum, geometry::spectrumView);
    if (keyboard != nullptr)
        place (*keyboard, geometry::keyboard (canvasHeight));
}

void Editor::paint (juce::Graphics& g)
{
    const auto product = processor.productId;
    const auto ink = vykhardware::inkFor (juce::Colour (processor.descriptor.panelColour));

    juce::Graphics::ScopedSaveState saved (g);
    // The same per-axis scale as resized, undone by the saved state when paint returns. Everything
    // below draws in design units.
    g.addTransform (juce::AffineTransform::scale (static_cast<float> (getWidth()) / static_cast<float> (designWidth),
                                                  static_cast<float> (getHeight()) / static_cast<float> (canvasHeight)));

    // Painted back to front: texture, cheeks, frame, header, meters, cabinet name, then footer on
    // top.
    g.drawImageAt (panelTexture, 0, 0);
    paintCheeks (g, product, canvasHeight);
    paintFrameAndScrews (g, canvasHeight);
    paintHeader (g, processor.descriptor, ink);

    const auto meters = readMeters (processor, displayedReduction);
    vykhardware::paintMeterPanel (g, product, processor.descriptor, canvasHeight, meters.inputDb, meters.outputDb,
                                  meters.reductionDb, meters.waveform.data());

    if (vyksuite::storesCabinet (product))
        paintCabinetName (g, processor.cabinetName, canvasHeight, ink);

    paintFooter (g, product, canvasHeight, ink);
}
} // namespace vykplugin

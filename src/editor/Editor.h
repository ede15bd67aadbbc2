#pragma once

#include "FileDialogs.h"
#include "hardware/Look.h"
#include "plugin/Processor.h"
#include "spectrum/View.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>
#include <vector>

namespace vykplugin
{
/** The plug-in window. Built for any product from its catalog record: one control and one
    caption per parameter, the preset buttons, the bypass switch and, for some products, an
    on-screen keyboard or the equalisers' spectrum view. Everything is placed and painted on
    a design canvas 1100 units wide that is scaled onto the window, one factor per axis. */
class Editor : public juce::AudioProcessorEditor,
               private juce::Timer
{
public:
    static constexpr int designWidth = 1100;

    explicit Editor (Processor& owner);
    ~Editor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** One 30 Hz tick: moves the displayed reduction towards the published one, repaints. */
    void timerCallback() override;

    /** Opens the file dialog of a mode (see DialogMode) and returns at once. */
    void dialog (int mode);

    Processor& getProcessor() const noexcept { return processor; }

    /** Height of the design canvas; fixed when the window is built. */
    int getCanvasHeight() const noexcept { return canvasHeight; }

    /** The smoothed reduction the meters show, in dB. */
    float getDisplayedReduction() const noexcept { return displayedReduction; }

    /** Sets the shown reduction directly; for still images of the window, which get no ticks. */
    void setDisplayedReduction (float reductionDb) noexcept { displayedReduction = reductionDb; }

    /** The equalisers' spectrum view; null for every other product. */
    vykspectrum::View* getSpectrumView() const noexcept { return spectrum.get(); }

    /** Shows a file dialog. Tests replace it to answer in the user's place. */
    DialogLauncher launchDialog { launchNativeDialog };

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    void addParameterControls (juce::Colour ink);
    void addButtons (juce::Colour ink);
    void setUpResizing();
    void addSpectrumView();

    // Declared in construction order; destroyed in reverse, so every attachment goes before
    // its control and the look after every component that draws with it.
    Processor& processor;
    vykhardware::Look look;
    std::vector<std::unique_ptr<juce::Slider>> controls;
    std::vector<std::unique_ptr<juce::Label>> captions;
    std::vector<std::unique_ptr<SliderAttachment>> attachments;
    juce::ToggleButton bypassButton { "BYPASS" };
    std::unique_ptr<ButtonAttachment> bypassAttachment;
    juce::TextButton saveButton { "SAVE" };
    juce::TextButton loadButton { "LOAD" };
    juce::TextButton defaultButton { "DEFAULT" };
    juce::TextButton loadIrButton { "LOAD IR" };
    std::unique_ptr<juce::FileChooser> chooser;
    juce::TooltipWindow tooltipWindow { this, 600 };
    std::unique_ptr<juce::MidiKeyboardComponent> keyboard;
    std::unique_ptr<vykspectrum::View> spectrum;  ///< products 11 to 18 only
    juce::Image panelTexture;
    float displayedReduction = 0.0f;
    int canvasHeight = 600;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace vykplugin

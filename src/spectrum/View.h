#pragma once

#include "Analyser.h"
#include "Nodes.h"
#include "SpectrumFifo.h"
#include "catalog/ProductDescriptor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <vector>

namespace vykspectrum
{
using vyksuite::ProductDescriptor;

/** The interactive spectrum and EQ-curve display of the equaliser products, 11 to 18.

    Shows the analysed stereo output as a filled area on a logarithmic frequency axis, the
    response of the current settings as one or two curves, and a numbered node per band:
    dragging a node sets its gain and frequency, the mouse wheel its Q, a double-click
    resets it. Reads the audio from the processor's spectrum FIFO, whose only consumer it
    is, and reads and writes the product's parameters through the parameter state, every
    change inside a host gesture. Message thread only. */
class View : public juce::Component,
             private juce::Timer
{
public:
    using BandValues = std::array<std::atomic<float>, 4>;

    /** Consumes the audio already waiting in the FIFO and starts the 30 Hz timer. The
        FIFO, the band values and the parameter state must outlive the view. */
    View (ProductId product, const ProductDescriptor& descriptor, SpectrumFifo fifo, const BandValues* bandValues,
          juce::AudioProcessorValueTreeState& parameterState);

    /** Ends every gesture this view has begun. */
    ~View() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;

    /** One 30 Hz tick: analyses what has arrived, then repaints. */
    void timerCallback() override;

    /** Reads up to eight blocks from the FIFO into the spectrum; see Analyser. */
    void analyse() noexcept;

    const std::array<float, Analyser::bins>& getSpectrumLevels() const noexcept { return analyser.levels(); }
    const std::vector<SpectrumNode>& getNodes() const noexcept { return nodes; }
    int getSelectedNode() const noexcept { return selectedNode; }

    /** Where node `index` is drawn now, in the view's pixels. */
    juce::Point<float> nodePosition (int index) const;

    /** The sample rate the view draws for (see displayRate). */
    double drawingRate() const noexcept;

private:
    using Values = std::array<float, ProductDescriptor::maxParameters>;

    Values readValues() const noexcept;
    Plot currentPlot() const noexcept;
    int nodeUnder (const juce::MouseEvent& event) const noexcept;
    void beginGesture (int parameter);
    void endGestures();
    void setParameter (int parameter, float value);

    ProductId product;
    ProductDescriptor descriptor;
    juce::AudioProcessorValueTreeState& parameterState;
    SpectrumFifo fifo;
    const BandValues* bandValues;
    Analyser analyser;
    std::vector<SpectrumNode> nodes;
    int selectedNode = -1;
    std::vector<int> gestureParameters;

    /** The parameters in catalog order, found once by their ids; null for an id the state
        does not know, whose value then reads as its default and is never written. */
    std::array<std::atomic<float>*, ProductDescriptor::maxParameters> rawValues {};
    std::array<juce::RangedAudioParameter*, ProductDescriptor::maxParameters> parameters {};
    std::atomic<float>* bypassValue = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (View)
};
} // namespace vykspectrum

/*
 * Shows one equaliser product's spectrum and curves and turns mouse actions into parameter
 * changes. A 30 Hz timer drains the analyser FIFO and repaints, and paint hands paintView a
 * snapshot of the values, levels and band gains. Mouse handlers find a node with hitTest and open
 * at most one host gesture per parameter with beginGesture. They write clamped values through
 * setParameter and close all open gestures with endGestures, which each handler that changes
 * values and the destructor call.
 */
#include "View.h"

#include "ViewPainting.h"

#include <algorithm>
#include <cmath>

namespace vykspectrum
{
View::View (ProductId productId, const ProductDescriptor& record, SpectrumFifo source, const BandValues* bands,
            juce::AudioProcessorValueTreeState& state)
    : product (productId),
      descriptor (record),
      parameterState (state),
      fifo (source),
      bandValues (bands),
      nodes (buildNodes (productId))
{
    // The count is held to the arrays' size; an id the state does not know leaves null pointers,
    // which readValues and setParameter step around.
    const int count = std::clamp (descriptor.parameterCount, 0, ProductDescriptor::maxParameters);
    for (int i = 0; i < count; ++i)
    {
        rawValues[static_cast<std::size_t> (i)] = parameterState.getRawParameterValue (descriptor.parameters[i].id);
        parameters[static_cast<std::size_t> (i)] = parameterState.getParameter (descriptor.parameters[i].id);
    }
    // Without a bypass parameter this stays null, and paint then reads the view as not bypassed.
    bypassValue = parameterState.getRawParameterValue ("bypass");
    // A gesture per node parameter at most: three.
    gestureParameters.reserve (3);

    setName ("Interactive spectrum EQ");
    analyse();  // audio that waited for the window is taken at once
    startTimerHz (30);
}

View::~View()
{
    // Closing open gestures first gives the host an end for every begin, even when the view goes
    // away mid-drag.
    endGestures();
    stopTimer();
}

void View::timerCallback()
{
    analyse();
    repaint();
}

void View::analyse() noexcept
{
    analyser.analyse (fifo);
}

double View::drawingRate() const noexcept
{
    return displayRate (fifo.sampleRate->load());
}

Plot View::currentPlot() const noexcept
{
    return Plot::of (getWidth(), getHeight(), drawingRate());
}

View::Values View::readValues() const noexcept
{
    Values values {};
    const int count = std::clamp (descriptor.parameterCount, 0, ProductDescriptor::maxParameters);
    for (int i = 0; i < count; ++i)
    {
        const auto* raw = rawValues[static_cast<std::size_t> (i)];
        // A parameter with no raw value reads as its default, so the curves still draw.
        values[static_cast<std::size_t> (i)] = raw != nullptr ? raw->load (std::memory_order_relaxed) : descriptor.parameters[i].defaultValue;
    }
    return values;
}

juce::Point<float> View::nodePosition (int index) const
{
    const auto values = readValues();
    const auto p = vykspectrum::nodePosition (product, nodes, index, values.data(), currentPlot());
    return { static_cast<float> (p.x), static_cast<float> (p.y) };
}

void View::paint (juce::Graphics& g)
{
    // Reading the values once per paint means every curve and node of one frame uses the same
    // values while the audio side changes them.
    const auto values = readValues();
    ViewFrame frame;
    frame.product = product;
    frame.sampleRate = drawingRate();
    frame.plot = Plot::of (getWidth(), getHeight(), frame.sampleRate);
    frame.levels = analyser.levels().data();
    frame.values = values.data();
    if (bandValues != nullptr)
        for (std::size_t b = 0; b < frame.bandValues.size(); ++b)
            frame.bandValues[b] = (*bandValues)[b].load (std::memory_order_relaxed);
    frame.bypassed = bypassValue != nullptr && bypassValue->load (std::memory_order_relaxed) > 0.5f;
    frame.nodes = &nodes;
    frame.selectedNode = selectedNode;
    paintView (g, frame);
}

int View::nodeUnder (const juce::MouseEvent& event) const noexcept
{
    const auto plot = currentPlot();
    if (! plot.hasRoom())
        return -1;
    const auto values = readValues();
    return vykspectrum::hitTest (product, nodes, values.data(), plot, event.position.x, event.position.y);
}

void View::beginGesture (int parameter)
{
    if (parameter < 0 || parameters[static_cast<std::size_t> (parameter)] == nullptr)
        return;
    // A parameter already in a gesture is not begun again, so each begin gets exactly one end.
    if (std::find (gestureParameters.begin(), gestureParameters.end(), parameter) != gestureParameters.end())
        return;
    parameters[static_cast<std::size_t> (parameter)]->beginChangeGesture();
    gestureParameters.push_back (parameter);
}

void View::endGestures()
{
    for (const int parameter : gestureParameters)
        parameters[static_cast<std::size_t> (parameter)]->endChangeGesture();
    gestureParameters.clear();
}

void View::setParameter (int parameter, float value)
{
    auto* target = parameter >= 0 ? parameters[static_cast<std::size_t> (parameter)] : nullptr;
    if (target == nullptr || ! std::isfinite (value))
        return;
    const auto& spec = descriptor.parameters[parameter];
    target->setValueNotifyingHost (target->convertTo0to1 (std::clamp (value, spec.minimum, spec.maximum)));
}

void View::mouseDown (const juce::MouseEvent& event)
{
    endGestures();
    // A press away from every node clears the selection, so later drags do nothing.
    selectedNode = nodeUnder (event);
    if (selectedNode >= 0)
    {
        const auto& node = nodes[static_cast<std::size_t> (selectedNode)];
        beginGesture (node.gainParameter);
        beginGesture (node.frequencyParameter);
    }
    repaint();
}

void View::mouseDrag (const juce::MouseEvent& event)
{
    const auto plot = currentPlot();
    if (selectedNode < 0 || ! plot.hasRoom())
        return;

    // The node follows the pointer itself, not the pointer's movement.
    const auto& node = nodes[static_cast<std::size_t> (selectedNode)];
    if (node.frequencyParameter >= 0)
        setParameter (node.frequencyParameter, static_cast<float> (plot.frequencyAt (event.position.x) / node.frequencyScale));
    if (node.gainParameter >= 0)
    {
        // Removing the drawn offset first lets product 18's side nodes map y back to their own
        // gain. Dividing by a gainScale of -1 turns a pointer at +6 dB into a parameter of -6.
        const double gain = plot.gainAt (event.position.y - nodeOffset (product, selectedNode));
        setParameter (node.gainParameter, static_cast<float> (gain / node.gainScale));
    }
    repaint();
}

void View::mouseUp (const juce::MouseEvent&)
{
    endGestures();
}

void View::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    int index = nodeUnder (event);
    // With no node under the pointer, the wheel turns the selected node's q instead.
    if (index < 0)
        index = selectedNode;
    if (index < 0)
        return;
    const int q = nodes[static_cast<std::size_t> (index)].qParameter;
    if (q < 0)
        return;

    endGestures();
    beginGesture (q);
    const auto values = readValues();
    // Each wheel move scales q by 2^deltaY: a delta of 0.25 turns 1.0 into about 1.19. The gesture
    // wraps just this one change.
    setParameter (q, values[static_cast<std::size_t> (q)] * std::pow (2.0f, wheel.deltaY));
    endGestures();
    repaint();
}

void View::mouseDoubleClick (const juce::MouseEvent& event)
{
    const int index = nodeUnder (event);
    if (index < 0)
        return;

    endGestures();
    const auto& node = nodes[static_cast<std::size_t> (index)];
    // Every parameter the node has returns to its default, each in its own gesture, and all of
    // them close together.
    for (const int parameter : { node.gainParameter, node.frequencyParameter, node.qParameter })
    {
        if (parameter < 0)
            continue;
        beginGesture (parameter);
        setParameter (parameter, descriptor.parameters[parameter].defaultValue);
    }
    endGestures();
    repaint();
}
} // namespace vykspectrum

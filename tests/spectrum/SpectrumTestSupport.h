// A spectrum view on a real processor, fed through its FIFO as the audio thread feeds it,
// and mouse events as the framework delivers them.
#pragma once

#include "plugin/Processor.h"
#include "spectrum/View.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace vykspectrumtest
{
using vykplugin::Processor;
using vykspectrum::View;

inline vykspectrum::SpectrumFifo fifoOf (Processor& p)
{
    return { p.spectrumFifo.data(), &p.fifoWrite, &p.fifoRead, &p.publishedSampleRate };
}

/** Stores frames as the processing cycle does: each frame, then the advanced counter.
    Frames that do not fit are dropped. */
inline void feed (Processor& p, const std::vector<float>& left, const std::vector<float>& right)
{
    for (std::size_t n = 0; n < left.size(); ++n)
    {
        const auto write = p.fifoWrite.load();
        if (write - p.fifoRead.load() > Processor::spectrumFifoSize - 1)
            return;
        p.spectrumFifo[write % Processor::spectrumFifoSize] = { left[n], right[n] };
        p.fifoWrite.store (write + 1);
    }
}

inline std::vector<float> sine (double frequency, double rate, double amplitude, int frames)
{
    std::vector<float> out (static_cast<std::size_t> (frames));
    for (int n = 0; n < frames; ++n)
        out[static_cast<std::size_t> (n)] = static_cast<float> (amplitude * std::sin (6.283185307179586 * frequency * n / rate));
    return out;
}

/** The sine on both channels, `blocks` analyser blocks long. */
inline void feedSine (Processor& p, double frequency, double amplitude, int blocks)
{
    const auto tone = sine (frequency, p.publishedSampleRate.load(), amplitude, 2048 * blocks);
    feed (p, tone, tone);
}

/** A view of the processor's product at the size the window gives it at its design size. */
inline std::unique_ptr<View> makeView (Processor& p, int width = 990, int height = 240)
{
    auto view = std::make_unique<View> (p.productId, p.descriptor, fifoOf (p), &p.bandGains, p.parameterState);
    view->setSize (width, height);
    return view;
}

inline juce::Image render (View& view)
{
    return view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
}

/** A mouse event on the view at (x, y), as the framework builds one. */
inline juce::MouseEvent mouseAt (View& view, juce::Point<float> position, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys::leftButtonModifier,
                             0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &view, &view, now, position, now, clicks, false);
}

/** The current value of a host parameter, in display units. */
inline float plainValue (Processor& p, const char* id)
{
    auto* parameter = p.parameterState.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

inline void setPlainValue (Processor& p, const char* id, float value)
{
    auto* parameter = p.parameterState.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}
} // namespace vykspectrumtest

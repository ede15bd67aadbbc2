#pragma once

#include "catalog/ProductDescriptor.h"
#include "catalog/ProductId.h"

#include <juce_graphics/juce_graphics.h>

namespace vykhardware
{
/** Number of points of the output waveform the scope draws, oldest first. */
inline constexpr int waveformPoints = 256;

/** Paints the section frames of the product's layout and, in the rack strip, its
    illustration, the reduction meter (products 2 to 10) or the waveform scope, and the
    input and output meters; the equalisers (11 to 18) get a one-line level readout
    instead of the strip. Works in design units (1100 x canvasHeight); levels in dBFS,
    reduction in dB; `waveform` holds `waveformPoints` values. Leaves the graphics state
    as it found it. */
void paintMeterPanel (juce::Graphics& g, vyksuite::ProductId product,
                      const vyksuite::ProductDescriptor& descriptor, int canvasHeight,
                      float inputDb, float outputDb, float reductionDb, const float* waveform);
} // namespace vykhardware

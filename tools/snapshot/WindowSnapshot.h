#pragma once

#include "SnapshotOptions.h"

#include <juce_graphics/juce_graphics.h>

namespace vyksnapshot
{
/** Opens the real plug-in window of the product on a fresh processor, plays the input file
    (if any) through the processor while the window follows it as it would in real time,
    sets the meters to the given values and renders the whole window, child components
    included. On failure returns an invalid image and sets error to one line. Needs the
    framework initialised on this thread. */
juce::Image renderWindow (const SnapshotOptions& options, juce::String& error);

/** The linear peak that the meters show as `db` dBFS; silence at -90 and below. */
float peakForDb (float db) noexcept;
} // namespace vyksnapshot

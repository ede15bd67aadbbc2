#pragma once

#include "HostOptions.h"

namespace vykhost
{
/** Runs one module as HostOptions' "run" describes and writes report.txt, state.bin and
    (with an input) output.wav into the output folder. Prints the report. Returns false and
    sets error to one line when the module cannot be loaded or a step fails; a state that
    does not come back the same after a restore is a failure too. */
bool runModule (const RunOptions& options, juce::String& error);
} // namespace vykhost

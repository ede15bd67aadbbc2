#pragma once

#include "HostOptions.h"

namespace vykhost
{
/** Compares two run folders of the same module from two builds: report.txt line for line,
    state.bin byte for byte, and output.wav sample by sample within the tolerance. Prints
    each difference and the largest output difference. Returns true when they match. */
bool compareRuns (const CompareOptions& options);
} // namespace vykhost

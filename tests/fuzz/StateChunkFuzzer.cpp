// libFuzzer target: arbitrary bytes as a host state chunk.
#include "StateFuzzTargets.h"

#include <juce_events/juce_events.h>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The processor's parameter state starts a timer, which needs the framework's message
    // side. It stays up until the process ends.
    juce::initialiseJuce_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    vykfuzz::fuzzStateChunk (data, size);
    return 0;
}

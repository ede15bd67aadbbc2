// libFuzzer target: arbitrary bytes as an audio file, opened from memory and read to the end.
#include "AudioFuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    vykfuzz::fuzzAudioFile (data, size);
    return 0;
}

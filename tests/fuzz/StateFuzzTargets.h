// What the state fuzzers do with one input, shared by the libFuzzer targets and the replay
// of the regression corpus in the ordinary test suite.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vykfuzz
{
/** Hands the bytes to a product 8 processor as a host state chunk, then checks that the
    processor is still sound. Aborts with a message on stderr when it is not. */
void fuzzStateChunk (const std::uint8_t* data, std::size_t size);

/** Writes the bytes to a preset file and loads it into a product 8 processor, then checks
    that the processor is still sound and that the user was told exactly what the outcome
    calls for. Aborts with a message on stderr otherwise. */
void fuzzPresetFile (const std::uint8_t* data, std::size_t size);
} // namespace vykfuzz

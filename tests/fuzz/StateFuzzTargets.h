// What the state fuzzers do with one input, shared by the libFuzzer targets and the replay
// of the regression corpus in the ordinary test suite.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vykfuzz
{
/** Hands the bytes as a host state chunk to a product 8 processor and to a product 53
    processor holding an impulse response, then checks that each is still sound (for 53:
    its cabinet is one a restore accepts and is stored as it is). Aborts with a message on
    stderr when one is not. */
void fuzzStateChunk (const std::uint8_t* data, std::size_t size);

/** Writes the bytes to a preset file and loads it into the same two processors, then checks
    that each is still sound and that the user was told exactly what the outcome calls for.
    Aborts with a message on stderr otherwise. */
void fuzzPresetFile (const std::uint8_t* data, std::size_t size);
} // namespace vykfuzz

#pragma once

#include <cstdint>
#include <functional>

namespace vykplugin
{
/** Reads up to count bytes at offset into destination; returns the number of bytes read. */
using ReadAt = std::function<std::int64_t (std::int64_t offset, void* destination, std::int64_t count)>;

/** True when a WAV file (RIFF, RIFX or RF64) holds a LIST or INFO chunk that the decoding
    library would walk for ever: a sub-chunk whose length, added in 32-bit arithmetic to the
    bytes of the list before it, wraps round and passes the library's bounds check, so that it
    steps backwards and reads the same sub-chunks again. The walk follows the library's own:
    it stops where the library stops reading the list, and looks at nothing else. */
bool wavListRunsBackwards (const ReadAt& read, std::int64_t fileSize);
} // namespace vykplugin

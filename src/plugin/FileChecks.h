#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace vykplugin
{
/** Opens a file for reading only if it is a regular file, without blocking: a FIFO, a device
    or a folder is refused before anything waits on it. Returns the descriptor (the caller
    closes it) and its size, or -1 with the reason as a user would read it: "no such file",
    "it is a folder, not a file", "it is a FIFO (named pipe), not a regular file",
    "permission denied (...)". */
int openRegularFile (const juce::File& file, std::int64_t& size, juce::String& reason);

/** How reading a small file ended. */
enum class SmallFileRead
{
    read,
    unreadable,
    tooLarge
};

/** Reads a whole regular file of at most maxBytes into bytes; reason says why not. A file
    that grows while it is read is caught too. */
SmallFileRead readSmallFile (const juce::File& file, std::int64_t maxBytes, juce::MemoryBlock& bytes, juce::String& reason);
} // namespace vykplugin

#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace vyktools
{
/** Which file a path names, by device and inode rather than by spelling, so that "x.wav",
    "./x.wav", a link to it and a hard link all count as one file. A name that does not exist
    yet is identified by its folder and its name. */
struct FileIdentity
{
    std::uint64_t device = 0, inode = 0;
    juce::String newName;  ///< for a file that does not exist yet
    bool valid = false;
};

FileIdentity identify (const juce::File& file);

bool sameFile (const FileIdentity& a, const FileIdentity& b) noexcept;
} // namespace vyktools

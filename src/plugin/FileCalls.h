#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>

namespace vykplugin::filecalls
{
/** The few system calls the file code makes, the same on Linux and on Windows. Each returns
    what its POSIX namesake returns and sets errno the same way, so the callers' checks and
    messages serve both systems. On Windows paths go to the system as UTF-16, so that every
    name a user can type works, and files are always opened in binary mode. */

#if defined(_WIN32)
using PathChar = wchar_t;
using Status = struct _stati64;
#else
using PathChar = char;
using Status = struct stat;
#endif
using Path = std::basic_string<PathChar>;

/** The file's full path as the system takes it, and back. */
Path nativePath (const juce::File& file);
juce::String pathText (const Path& path);

/** Opens an existing file for reading without waiting on a FIFO or a device, not inherited
    by child processes. A descriptor, or -1. */
int openForReading (const juce::File& file);

/** mkostemp: replaces the pattern's trailing XXXXXX so that it names a file that did not
    exist, and creates that file for writing, readable and writable by its owner alone, not
    inherited by child processes. A descriptor, or -1. */
int createTemporary (Path& pattern);

int statusOf (int fd, Status& status);
int statusOf (const juce::File& file, Status& status);

std::int64_t readSome (int fd, void* destination, std::size_t count);
std::int64_t readAt (int fd, void* destination, std::size_t count, std::int64_t offset);
std::int64_t writeSome (int fd, const void* source, std::size_t count);
bool seekTo (int fd, std::int64_t offset);

/** Writes the file's data through to the disk. */
int syncToDisk (int fd);
int closeFile (int fd);

/** Removes a file; safe in a signal handler. */
int removeFile (const PathChar* path) noexcept;

/** Renames from over to, replacing an existing file in one step. */
int replaceFile (const juce::File& from, const juce::File& to);
} // namespace vykplugin::filecalls

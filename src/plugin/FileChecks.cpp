/*
 * Opens a file for reading only when it is a regular file, and reads small files whole under a
 * byte limit, turning each failure into a reason a user can read. openRegularFile opens without
 * blocking, checks the status of the open descriptor itself, and closes the descriptor again when
 * it refuses the file. readSmallFile builds on it and owns the descriptor until it returns. The
 * helpers in the unnamed namespace only build message text.
 */
#include "FileChecks.h"

#include "FileCalls.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vykplugin
{
namespace
{
// EPERM keeps the system's own text in parentheses, to tell it apart from EACCES. Unlisted codes
// fall back to strerror.
juce::String openError (int error)
{
    switch (error)
    {
        case ENOENT: return "no such file";
        case ENOTDIR: return "no such file (a part of its path is not a folder)";
        case EACCES: return "permission denied";
        case EPERM: return "permission denied (" + juce::String (std::strerror (error)) + ")";
        default: return std::strerror (error);
    }
}

// Whole mebibytes read as such: 2097152 gives "2 MiB", while 2097153 gives "2097153 bytes".
juce::String sizeText (std::int64_t bytes)
{
    constexpr std::int64_t mebibyte = 1024 * 1024;
    return bytes % mebibyte == 0 ? juce::String (bytes / mebibyte) + " MiB" : juce::String (bytes) + " bytes";
}

juce::String notARegularFile (unsigned mode)
{
    if (S_ISDIR (mode))
        return "it is a folder, not a file";
    if (S_ISFIFO (mode))
        return "it is a FIFO (named pipe), not a regular file";
#ifdef S_ISSOCK
    if (S_ISSOCK (mode))
        return "it is a socket, not a regular file";
#endif
    // Any mode that is not a folder, a FIFO or a socket is reported as a device.
    return "it is a device, not a regular file";
}
} // namespace

int openRegularFile (const juce::File& file, std::int64_t& size, juce::String& reason)
{
    reason = {};
    const int fd = filecalls::openForReading (file);
    if (fd < 0)
    {
        // errno is copied at once, because the isDirectory check below may change it.
        const int error = errno;
        reason = openError (error);
#if defined(_WIN32)
        // Windows refuses to open a folder as a file at all.
        if (error == EACCES && file.isDirectory())
            reason = notARegularFile (S_IFDIR);
#endif
        return -1;
    }
    filecalls::Status status {};
    // The status comes from the descriptor rather than the path, so the type checked is that of
    // the file actually opened.
    if (filecalls::statusOf (fd, status) != 0)
        reason = openError (errno);
    else if (! S_ISREG (status.st_mode))
        reason = notARegularFile (status.st_mode);
    if (reason.isNotEmpty())
    {
        filecalls::closeFile (fd);
        return -1;
    }
    size = static_cast<std::int64_t> (status.st_size);
    return fd;
}

SmallFileRead readSmallFile (const juce::File& file, std::int64_t maxBytes, juce::MemoryBlock& bytes, juce::String& reason)
{
    std::int64_t size = 0;
    const int fd = openRegularFile (file, size, reason);
    if (fd < 0)
        return SmallFileRead::unreadable;
    // A file that is already too large is refused before any byte is read.
    if (size > maxBytes)
    {
        filecalls::closeFile (fd);
        reason = "it is larger than " + sizeText (maxBytes);
        return SmallFileRead::tooLarge;
    }

    // The buffer starts at the size the file has now, plus one byte so that a file that grew
    // shows, and grows while the file does, to one byte more than allowed, so that a file
    // that grew past the limit is still caught.
    std::int64_t capacity = std::min (size, maxBytes) + 1;
    bytes.setSize (static_cast<size_t> (capacity), false);
    std::int64_t done = 0;
    for (;;)
    {
        // A full buffer doubles, capped at maxBytes+1. With size 100 and maxBytes 1000, capacity
        // goes 101, 202, 404, 808, 1001 while the file keeps growing.
        if (done == capacity)
        {
            capacity = std::min (2 * capacity, maxBytes + 1);
            bytes.setSize (static_cast<size_t> (capacity), false);
        }
        const auto n = filecalls::readSome (fd, static_cast<char*> (bytes.getData()) + done, static_cast<size_t> (capacity - done));
        // A read interrupted by a signal is simply retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            reason = std::strerror (errno);
            filecalls::closeFile (fd);
            return SmallFileRead::unreadable;
        }
        // n == 0 is the end of the file. The loop also stops as soon as more than maxBytes bytes
        // are in hand, without reading the rest.
        if (n == 0 || (done += n) > maxBytes)
            break;
    }
    filecalls::closeFile (fd);
    if (done > maxBytes)
    {
        reason = "it is larger than " + sizeText (maxBytes);
        return SmallFileRead::tooLarge;
    }
    // Trims the block to the bytes actually read, dropping the spare byte.
    bytes.setSize (static_cast<size_t> (done));
    return SmallFileRead::read;
}
} // namespace vykplugin

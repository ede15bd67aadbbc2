#include "FileChecks.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vykplugin
{
namespace
{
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

juce::String sizeText (std::int64_t bytes)
{
    constexpr std::int64_t mebibyte = 1024 * 1024;
    return bytes % mebibyte == 0 ? juce::String (bytes / mebibyte) + " MiB" : juce::String (bytes) + " bytes";
}

juce::String notARegularFile (mode_t mode)
{
    if (S_ISDIR (mode))
        return "it is a folder, not a file";
    if (S_ISFIFO (mode))
        return "it is a FIFO (named pipe), not a regular file";
    if (S_ISSOCK (mode))
        return "it is a socket, not a regular file";
    return "it is a device, not a regular file";
}
} // namespace

int openRegularFile (const juce::File& file, std::int64_t& size, juce::String& reason)
{
    reason = {};
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
    {
        reason = openError (errno);
        return -1;
    }
    struct stat status {};
    if (::fstat (fd, &status) != 0)
        reason = openError (errno);
    else if (! S_ISREG (status.st_mode))
        reason = notARegularFile (status.st_mode);
    if (reason.isNotEmpty())
    {
        ::close (fd);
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
    if (size > maxBytes)
    {
        ::close (fd);
        reason = "it is larger than " + sizeText (maxBytes);
        return SmallFileRead::tooLarge;
    }

    // One byte more than allowed is asked for, so that a file that grew is still caught.
    bytes.setSize (static_cast<size_t> (maxBytes) + 1, false);
    std::int64_t done = 0;
    for (;;)
    {
        const auto n = ::read (fd, static_cast<char*> (bytes.getData()) + done, static_cast<size_t> (maxBytes + 1 - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            reason = std::strerror (errno);
            ::close (fd);
            return SmallFileRead::unreadable;
        }
        if (n == 0 || (done += n) > maxBytes)
            break;
    }
    ::close (fd);
    if (done > maxBytes)
    {
        reason = "it is larger than " + sizeText (maxBytes);
        return SmallFileRead::tooLarge;
    }
    bytes.setSize (static_cast<size_t> (done));
    return SmallFileRead::read;
}
} // namespace vykplugin

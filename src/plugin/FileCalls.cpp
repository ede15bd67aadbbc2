/*
 * Wraps each file call the plugin's file code makes, so that callers on Linux and Windows see the
 * same POSIX-style results: a descriptor or -1, a byte count, and errno set on failure. On
 * Windows, paths go through the wide C-runtime calls as UTF-16, each transfer is capped at 1 GiB,
 * and the Win32 error from the rename is mapped onto errno. Elsewhere each function forwards to
 * its POSIX call, with close-on-exec set wherever a file is opened. The functions share no state,
 * but readAt on Windows moves the descriptor's file position, which pread does not.
 */
#include "FileCalls.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>

#if defined(_WIN32)
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <io.h>
 #include <windows.h>
#else
 #include <cstdlib>
 #include <unistd.h>
#endif

namespace vykplugin::filecalls
{
#if defined(_WIN32)

namespace
{
// The C runtime's calls take at most an unsigned int of bytes at once.
constexpr std::size_t largestTransfer = 1u << 30;

// Maps the Win32 codes a rename can report onto errno values, so that strerror messages read the
// same on both systems; any other code becomes EIO.
int errnoOf (DWORD error)
{
    switch (error)
    {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT: return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_NOT_SAME_DEVICE: return EXDEV;
        default: return EIO;
    }
}
} // namespace

Path nativePath (const juce::File& file) { return file.getFullPathName().toWideCharPointer(); }
juce::String pathText (const Path& path) { return juce::String (path.c_str()); }

int openForReading (const juce::File& file)
{
    return ::_wopen (nativePath (file).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

int createTemporary (Path& pattern)
{
    // mkostemp's contract: the trailing XXXXXX become a name no file has yet.
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // A pattern shorter than six characters cannot end in XXXXXX, so the call fails with EINVAL,
    // as mkostemp does.
    if (pattern.size() < 6)
        return errno = EINVAL, -1;
    juce::Random random;
    // Each attempt draws six of the 62 letters and digits. _O_EXCL makes the open fail with EEXIST
    // when the name is taken, so only a new file is ever created. Any other failure returns at
    // once with its errno.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        for (auto i = pattern.size() - 6; i < pattern.size(); ++i)
            pattern[i] = static_cast<wchar_t> (letters[random.nextInt (static_cast<int> (sizeof (letters) - 1))]);
        const int fd = ::_wopen (pattern.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    // After 100 names that were all taken, the call gives up and reports EEXIST.
    return errno = EEXIST, -1;
}

int statusOf (int fd, Status& status) { return ::_fstati64 (fd, &status); }
int statusOf (const juce::File& file, Status& status) { return ::_wstati64 (nativePath (file).c_str(), &status); }

std::int64_t readSome (int fd, void* destination, std::size_t count)
{
    // count is clamped before the cast to unsigned, so a 3 GiB request reads at most 1 GiB and the
    // caller loops for the rest. The cast alone would truncate the count.
    return ::_read (fd, destination, static_cast<unsigned> (std::min (count, largestTransfer)));
}

std::int64_t readAt (int fd, void* destination, std::size_t count, std::int64_t offset)
{
    // There is no pread here, so this seeks and then reads, which leaves the descriptor's position
    // moved.
    if (::_lseeki64 (fd, offset, SEEK_SET) < 0)
        return -1;
    return readSome (fd, destination, count);
}

std::int64_t writeSome (int fd, const void* source, std::size_t count)
{
    return ::_write (fd, source, static_cast<unsigned> (std::min (count, largestTransfer)));
}

bool seekTo (int fd, std::int64_t offset) { return ::_lseeki64 (fd, offset, SEEK_SET) >= 0; }
// _commit flushes the file's data to the disk, the counterpart of fsync.
int syncToDisk (int fd) { return ::_commit (fd); }
int closeFile (int fd) { return ::_close (fd); }
int removeFile (const PathChar* path) noexcept { return ::_wunlink (path); }

// MOVEFILE_WRITE_THROUGH makes the call return only once the move has reached the disk.
int replaceFile (const juce::File& from, const juce::File& to)
{
    // The C runtime's rename refuses an existing target; the system call replaces it.
    if (::MoveFileExW (nativePath (from).c_str(), nativePath (to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    // Win32 reports through GetLastError, not errno, so the code is translated for callers that
    // read errno.
    errno = errnoOf (::GetLastError());
    return -1;
}

#else

Path nativePath (const juce::File& file) { return file.getFullPathName().toStdString(); }
juce::String pathText (const Path& path) { return juce::String::fromUTF8 (path.c_str(), static_cast<int> (path.size())); }

int openForReading (const juce::File& file)
{
    // O_NONBLOCK keeps the open of a FIFO with no writer from waiting. O_NOCTTY keeps a terminal
    // from becoming the controlling terminal.
    return ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

int createTemporary (Path& pattern) { return ::mkostemp (pattern.data(), O_CLOEXEC); }

int statusOf (int fd, Status& status) { return ::fstat (fd, &status); }
int statusOf (const juce::File& file, Status& status) { return ::stat (file.getFullPathName().toRawUTF8(), &status); }

std::int64_t readSome (int fd, void* destination, std::size_t count) { return ::read (fd, destination, count); }

std::int64_t readAt (int fd, void* destination, std::size_t count, std::int64_t offset)
{
    // pread reads at the offset without moving the file position.
    return ::pread (fd, destination, count, static_cast<off_t> (offset));
}

std::int64_t writeSome (int fd, const void* source, std::size_t count) { return ::write (fd, source, count); }
bool seekTo (int fd, std::int64_t offset) { return ::lseek (fd, static_cast<off_t> (offset), SEEK_SET) >= 0; }
int syncToDisk (int fd) { return ::fsync (fd); }
int closeFile (int fd) { return ::close (fd); }
int removeFile (const PathChar* path) noexcept { return ::unlink (path); }

int replaceFile (const juce::File& from, const juce::File& to)
{
    // rename replaces an existing target in one step.
    return ::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8());
}

#endif
} // namespace vykplugin::filecalls

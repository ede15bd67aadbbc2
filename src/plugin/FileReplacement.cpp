/*
 * Writes a new file beside its target and renames it over the target only after its bytes are
 * synced, so the old file stays until the new one is complete. create follows a link, refuses a
 * target that is not a regular file, creates a uniquely named hidden temporary in the same folder
 * (so the rename stays within one folder) and lists its path in a process-wide table. Writes go
 * through the buffered Stream. finish flushes, syncs and closes, and putInPlace renames and then
 * syncs the folder. The table is what removeTemporaryFilesNow and the signal handler walk. The
 * destructor deletes a temporary that was never placed and frees its slot.
 */
#include "FileReplacement.h"

#include "FileCalls.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <vector>

#if ! defined(_WIN32)
 #include <unistd.h>
#endif

namespace vykplugin
{
namespace
{
/** The temporary files not yet put in place, in a form a signal handler can walk: fixed
    slots, each published only after its path is complete. */
struct TemporaryFileList
{
    // Fixed storage of 128 paths of up to 4095 characters, so the handler reads memory that is
    // never freed or moved.
    static constexpr int slots = 128;
    std::array<std::array<filecalls::PathChar, 4096>, slots> paths {};
    std::array<std::atomic<bool>, slots> used {};
    std::array<std::atomic<bool>, slots> ready {};

    // compare_exchange on used lets only one caller claim a free slot. The path is copied with its
    // terminator, and ready is set only after the copy, so unlinkAll never sees a half-written
    // path. A path of 4096 or more characters is not listed and gets -1.
    int add (const filecalls::Path& path) noexcept
    {
        if (path.size() >= paths[0].size())
            return -1;
        for (int i = 0; i < slots; ++i)
        {
            bool expected = false;
            if (used[static_cast<size_t> (i)].compare_exchange_strong (expected, true))
            {
                std::char_traits<filecalls::PathChar>::copy (paths[static_cast<size_t> (i)].data(), path.c_str(), path.size() + 1);
                ready[static_cast<size_t> (i)].store (true);
                return i;
            }
        }
        return -1;  // more at once than listed: that file is still deleted by its owner
    }

    // ready is cleared before used, so unlinkAll stops seeing the slot before another add can
    // overwrite its path.
    void remove (int slot) noexcept
    {
        if (slot < 0)
            return;
        ready[static_cast<size_t> (slot)].store (false);
        used[static_cast<size_t> (slot)].store (false);
    }

    // This uses only atomic loads and unlink, which lets it run inside a signal handler.
    void unlinkAll() noexcept
    {
        for (int i = 0; i < slots; ++i)
            if (ready[static_cast<size_t> (i)].load())
                filecalls::removeFile (paths[static_cast<size_t> (i)].data());
    }
};

TemporaryFileList& temporaryFiles()
{
    static TemporaryFileList list;
    return list;
}

juce::String reason (int error) { return std::strerror (error); }

#if ! defined(_WIN32)
/** The process's file-creation mask, read without changing it (other threads may be creating
    files at the same moment). */
mode_t currentUmask()
{
    // The umask() call can only read the mask by setting it, which would change it for other
    // threads. The Umask: line is octal. If the status file cannot be read, 022 is assumed.
    juce::StringArray lines;
    lines.addLines (juce::File ("/proc/self/status").loadFileAsString());
    for (const auto& line : lines)
        if (line.startsWith ("Umask:"))
            return static_cast<mode_t> (std::strtol (line.fromFirstOccurrenceOf (":", false, false).trim().toRawUTF8(), nullptr, 8));
    return 022;
}
#endif

// Deletes the temporaries, restores the default action and raises the signal again, so the process
// ends as the signal would have ended it.
extern "C" void removeTemporaryFilesAndDie (int signal)
{
    temporaryFiles().unlinkAll();
    std::signal (signal, SIG_DFL);
    std::raise (signal);
}
} // namespace

/** A seekable output stream on a file descriptor that checks every write. */
class FileReplacement::Stream final : public juce::OutputStream
{
public:
    explicit Stream (int descriptor) : fd (descriptor) { buffer.reserve (bufferSize); }

    ~Stream() override
    {
        if (fd >= 0)
            filecalls::closeFile (fd);
    }

    // Once an error is kept, every later write fails. A write that would overflow the 64 KiB
    // buffer flushes it first, and a write larger than the buffer goes straight to the descriptor.
    // With 60 KiB buffered, a 10 KiB write flushes the 60 KiB and then buffers the 10 KiB.
    bool write (const void* data, size_t count) override
    {
        if (error != 0)
            return false;
        const auto* bytes = static_cast<const char*> (data);
        if (buffer.size() + count > bufferSize && ! flushBuffer())
            return false;
        if (count > bufferSize)
            return writeAll (bytes, count) && (position += static_cast<juce::int64> (count), true);
        buffer.insert (buffer.end(), bytes, bytes + count);
        position += static_cast<juce::int64> (count);
        return true;
    }

    void flush() override { flushBuffer(); }

    // The buffer is flushed before the seek, so buffered bytes land at the position they were
    // written for.
    bool setPosition (juce::int64 newPosition) override
    {
        if (! flushBuffer())
            return false;
        if (! filecalls::seekTo (fd, newPosition))
        {
            error = errno;
            return false;
        }
        position = newPosition;
        return true;
    }

    juce::int64 getPosition() override { return position; }

    /** Writes what is buffered, syncs and closes; the first error is kept. */
    bool close()
    {
        // The close is attempted even after an error, so the descriptor never leaks. The sync is
        // skipped once an error is kept, and only the first errno survives.
        flushBuffer();
        if (error == 0 && filecalls::syncToDisk (fd) != 0)
            error = errno;
        if (filecalls::closeFile (fd) != 0 && error == 0)
            error = errno;
        // Setting fd to -1 keeps the destructor from closing the descriptor a second time.
        fd = -1;
        return error == 0;
    }

    int error = 0;

private:
    static constexpr size_t bufferSize = 1 << 16;

    bool writeAll (const char* bytes, size_t count)
    {
        while (count > 0)
        {
            const auto n = filecalls::writeSome (fd, bytes, count);
            if (n < 0 && errno == EINTR)
                continue;
            // A write that stores 0 bytes makes no progress, so it is reported as a full disk
            // instead of looping forever.
            if (n <= 0)
            {
                error = n < 0 ? errno : ENOSPC;
                return false;
            }
            bytes += n;
            count -= static_cast<size_t> (n);
        }
        return true;
    }

    bool flushBuffer()
    {
        if (error != 0)
            return false;
        const bool ok = writeAll (buffer.data(), buffer.size());
        // The buffer is dropped even on failure, since the kept error already blocks every later
        // write.
        buffer.clear();
        return ok;
    }

    int fd;
    juce::int64 position = 0;
    std::vector<char> buffer;
};

std::unique_ptr<FileReplacement> FileReplacement::create (const juce::File& requested, juce::String& error)
{
    // A link is followed: the file it points to is the one replaced, the link stays.
    auto target = requested;
    if (target.isSymbolicLink())
        target = target.getLinkedTarget();

    filecalls::Status existing {};
    const bool exists = filecalls::statusOf (target, existing) == 0;
    // A missing target is allowed and is created. An existing one must be a regular file.
    if (exists && ! S_ISREG (existing.st_mode))
    {
        error = S_ISDIR (existing.st_mode)   ? "it is a folder"
                : S_ISFIFO (existing.st_mode) ? "it is a FIFO (named pipe), not a regular file"
                                              : "it is a device or socket, not a regular file";
        return nullptr;
    }
    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory())
    {
        error = "its folder does not exist";
        return nullptr;
    }

    // Long names are cut to 200 characters so that the temporary's name, with its dot and
    // .vyk-XXXXXX suffix added, stays short.
    auto name = target.getFileName();
    if (name.length() > 200)
        name = name.substring (0, 200);
    auto pattern = filecalls::nativePath (folder.getChildFile ("." + name + ".vyk-XXXXXX"));
    // The pattern is rewritten in place, so afterwards it holds the real name of the created file.
    const int fd = filecalls::createTemporary (pattern);
    if (fd < 0)
    {
        error = "cannot create a file in its folder (" + reason (errno) + ")";
        return nullptr;
    }

    // The object exists before fchmod, so a failure below returns null and the destructor removes
    // the temporary and frees its slot.
    std::unique_ptr<FileReplacement> replacement (new FileReplacement());
    replacement->targetFile = target;
    replacement->temporaryPath = filecalls::pathText (pattern);
    replacement->output = std::make_unique<Stream> (fd);
    replacement->listed = temporaryFiles().add (pattern);

#if ! defined(_WIN32)
    // The replacement keeps what the user set on the file it replaces. (On Windows it takes
    // its folder's access rules, as any file saved there does.)
    const mode_t mode = exists ? (existing.st_mode & 07777) : (0666 & ~currentUmask());
    if (::fchmod (fd, mode) != 0)
    {
        error = "cannot set the permissions of a new file in its folder (" + reason (errno) + ")";
        return nullptr;
    }
    // Only root can hand a file to another owner. The copy is skipped when the old file's user and
    // group are both 0, and a failed fchown is ignored.
    if (exists && ::geteuid() == 0 && (existing.st_uid != 0 || existing.st_gid != 0))
        (void) ::fchown (fd, existing.st_uid, existing.st_gid);
#endif
    return replacement;
}

FileReplacement::~FileReplacement()
{
    // The stream goes first, so its descriptor is closed before the temporary is deleted. remove
    // ignores a slot of -1.
    if (! placed)
    {
        output.reset();
        filecalls::removeFile (filecalls::nativePath (juce::File (temporaryPath)).c_str());
    }
    temporaryFiles().remove (listed);
}

juce::OutputStream& FileReplacement::stream() { return *output; }

bool FileReplacement::finish (juce::String& error)
{
    // After a failure, a second call fails again with the same kept error, because the stream's
    // error stays set.
    if (finished)
        return true;
    if (! output->close())
    {
        error = reason (output->error);
        return false;
    }
    finished = true;
    return true;
}

bool FileReplacement::putInPlace (juce::String& error)
{
    // An unfinished file is finished first, so its bytes are on the disk before the rename.
    if (! finished && ! finish (error))
        return false;
    if (filecalls::replaceFile (juce::File (temporaryPath), targetFile) != 0)
    {
        error = "cannot put it in place (" + reason (errno) + ")";
        return false;
    }
    placed = true;
    // The slot is freed at once, so a signal arriving now cannot unlink a name that no longer
    // belongs to this object.
    temporaryFiles().remove (listed);
    listed = -1;

#if ! defined(_WIN32)
    // The rename itself reaches the disk with the folder (Windows writes it through).
    const int folder = ::open (targetFile.getParentDirectory().getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0)
    {
        ::fsync (folder);
        ::close (folder);
    }
#endif
    return true;
}

void removeTemporaryFilesNow() noexcept { temporaryFiles().unlinkAll(); }

void removeTemporaryFilesOnSignals()
{
    temporaryFiles();  // constructed now, not inside a handler
    std::signal (SIGINT, removeTemporaryFilesAndDie);
    std::signal (SIGTERM, removeTemporaryFilesAndDie);
#ifdef SIGHUP  // Windows has no hang-up signal
    std::signal (SIGHUP, removeTemporaryFilesAndDie);
#endif
}

// On a failed write, finish turns the stream's kept errno into the error text and closes the
// descriptor. The destructor then deletes the temporary.
bool replaceFileWith (const juce::File& target, const void* data, std::size_t size, juce::String& error)
{
    auto file = FileReplacement::create (target, error);
    if (file == nullptr)
        return false;
    if (! file->stream().write (data, size))
    {
        (void) file->finish (error);
        return false;
    }
    return file->commit (error);
}
} // namespace vykplugin

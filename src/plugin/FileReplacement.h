#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace vykplugin
{
/** Writes a file beside its target and puts it in the target's place only once every byte is
    on the disk, so that a failure (a full disk, a signal, a crash) never leaves a half-written
    file and never costs the user the file that was there before.

    The new file is created in the target's folder, every write and the final flush, sync and
    close are checked, and a rename puts it in place, keeping an existing file's permissions
    (and, for root, its owner). A target that exists but is not a regular file (a folder, a
    device, a FIFO) is refused. Until it is put in place the temporary file is listed for
    removeTemporaryFilesNow, and it is deleted when the object goes without being put in place.

    Writing several files that belong together: finish each, and only when all have finished
    put each in place. */
class FileReplacement
{
public:
    /** Prepares to replace target. On failure returns null and sets error to the reason, for
        "cannot write '<target>': <reason>". The other operations report the same way. */
    static std::unique_ptr<FileReplacement> create (const juce::File& target, juce::String& error);

    ~FileReplacement();
    FileReplacement (const FileReplacement&) = delete;
    FileReplacement& operator= (const FileReplacement&) = delete;

    /** The stream to write to (seekable). It belongs to this object; a failed write makes
        finish fail. */
    juce::OutputStream& stream();

    /** Writes the buffered bytes, syncs them to the disk and closes the file. */
    bool finish (juce::String& error);

    /** Renames the finished file over the target. */
    bool putInPlace (juce::String& error);

    /** finish and putInPlace. */
    bool commit (juce::String& error) { return finish (error) && putInPlace (error); }

    const juce::File& target() const noexcept { return targetFile; }

private:
    class Stream;
    FileReplacement() = default;

    juce::File targetFile;
    juce::String temporaryPath;
    std::unique_ptr<Stream> output;
    bool finished = false, placed = false;
    int listed = -1;  ///< slot in the list of temporary files
};

/** Deletes every temporary file of a FileReplacement not yet put in place. Safe to call from
    a signal handler. */
void removeTemporaryFilesNow() noexcept;

/** Makes SIGINT, SIGTERM and SIGHUP delete the temporary files before the process ends as the
    signal would end it: for command-line tools, never inside a host. */
void removeTemporaryFilesOnSignals();

/** Writes bytes to a file through a FileReplacement; error as for FileReplacement. */
bool replaceFileWith (const juce::File& target, const void* data, std::size_t size, juce::String& error);
} // namespace vykplugin

/*
 * Identifies a path by the device and inode that POSIX stat reports, so two spellings of one file
 * compare equal. A path that does not exist yet is identified by its parent folder plus its name.
 * sameFile needs both identities to be valid and all three parts to agree.
 */
#include "FileIdentity.h"

#include <sys/stat.h>

namespace vyktools
{
FileIdentity identify (const juce::File& file)
{
    FileIdentity identity;
    struct stat status {};
    if (::stat (file.getFullPathName().toRawUTF8(), &status) == 0)
    {
        identity.device = static_cast<std::uint64_t> (status.st_dev);
        identity.inode = static_cast<std::uint64_t> (status.st_ino);
        identity.valid = true;
        return identity;
    }
    // This case covers an output not written yet. If the parent folder is missing too, the
    // identity stays invalid, and sameFile is then false for it against anything.
    if (::stat (file.getParentDirectory().getFullPathName().toRawUTF8(), &status) == 0)
    {
        identity.device = static_cast<std::uint64_t> (status.st_dev);
        identity.inode = static_cast<std::uint64_t> (status.st_ino);
        identity.newName = file.getFileName();
        identity.valid = true;
    }
    return identity;
}

bool sameFile (const FileIdentity& a, const FileIdentity& b) noexcept
{
    return a.valid && b.valid && a.device == b.device && a.inode == b.inode && a.newName == b.newName;
}
} // namespace vyktools

/*
 * Walks the chunks of a RIFF, RIFX, RF64 or BW64 WAVE file through the caller's read function and
 * reports whether a LIST or INFO chunk holds a sub-chunk that a walk skipping by a signed int
 * would step backwards over. wavListRunsBackwards steps over the top-level chunks from offset 12,
 * taking byte order from a RIFX head and a 64-bit data size from a ds64 chunk. Chunks holds the
 * reader, file size and byte order for the walk of each list's sub-chunks. A failed read, a zero
 * id or a chunk reaching the file's size ends the walk with false.
 */
#include "WavListCheck.h"

#include <cstring>

namespace vykplugin
{
namespace
{
struct Chunks
{
    // Held by reference: the ReadAt must outlive the Chunks.
    const ReadAt& read;
    std::int64_t fileSize;
    bool bigEndian = false;

    bool idAt (std::int64_t offset, char (&id)[4]) const { return read (offset, id, 4) == 4; }

    bool wordAt (std::int64_t offset, std::uint32_t& value) const
    {
        unsigned char b[4];
        if (read (offset, b, 4) != 4)
            return false;
        // Bytes 01 00 00 00 read 1 little-endian and 0x01000000 big-endian.
        value = bigEndian ? (std::uint32_t (b[0]) << 24 | std::uint32_t (b[1]) << 16 | std::uint32_t (b[2]) << 8 | b[3])
                          : (std::uint32_t (b[3]) << 24 | std::uint32_t (b[2]) << 16 | std::uint32_t (b[1]) << 8 | b[0]);
        return true;
    }

    bool listRunsBackwards (std::int64_t start, std::uint32_t length) const;
};

bool is (const char (&id)[4], const char* name) { return std::memcmp (id, name, 4) == 0; }

bool isTextField (const char (&id)[4])
{
    for (const char* name : { "ISFT", "ICOP", "IARL", "IART", "ICMT", "ICRD", "IENG", "IGNR", "INAM", "IPRD", "ISBJ",
                              "ISRC", "IAUT", "ITRK" })
        if (is (id, name))
            return true;
    return false;
}

/** The library's walk of a list's sub-chunks, in its own unsigned 32-bit arithmetic; text
    fields are at most 2047 bytes long. */
bool Chunks::listRunsBackwards (std::int64_t start, std::uint32_t length) const
{
    if (length <= 8)
        return false;
    // A list claiming more than the file holds is walked only to the file's end.
    if (start + length > fileSize)
        length = static_cast<std::uint32_t> (fileSize - start);

    constexpr std::uint32_t longestText = 2048;
    std::uint32_t done = 0;
    std::int64_t at = start;
    while (done < length)
    {
        char id[4];
        if (! idAt (at, id))
            return false;
        at += 4;
        done += 4;
        if (is (id, "adtl") || is (id, "INFO"))
            continue;
        // Where the library stops reading the list (the exif walk only ever moves forward).
        if (is (id, "exif") || is (id, "data") || is (id, "\0\0\0\0") || is (id, "DISP") || is (id, "ltxt") || is (id, "note"))
            return false;

        std::uint32_t size = 0;
        if (! wordAt (at, size))
            return false;
        at += 4;
        done += 4;
        if (is (id, "labl"))
        {
            at += 4;  // the cue point's id
            done += 4;
            // Unsigned: a labl size under 4 wraps to near 2^32, which the text limit below then
            // refuses.
            size -= 4;
        }
        // Sub-chunks are padded to even length: size 7 steps 8.
        size += size & 1;
        const bool text = isTextField (id) || is (id, "labl");
        // The sum is 32-bit: done 8 with size 0xfffffffe wraps to 6, passes here, and is caught by
        // the 64-bit sum below.
        if ((text && (size < (is (id, "labl") ? 1u : 0u) || size >= longestText)) || static_cast<std::uint32_t> (done + size) > length)
            return false;
        // The library skips the sub-chunk by a signed int: past 2^31 bytes, or where the sum
        // wrapped round, that is a step backwards.
        if (std::uint64_t { done } + size > 0xffffffffu || size > 0x7fffffffu)
            return true;
        at += size;
        done += size;
    }
    return false;
}
} // namespace

bool wavListRunsBackwards (const ReadAt& read, std::int64_t fileSize)
{
    char riff[4], wave[4];
    if (fileSize < 12 || read (0, riff, 4) != 4 || read (8, wave, 4) != 4 || ! is (wave, "WAVE"))
        return false;
    const bool rf64 = is (riff, "RF64") || is (riff, "BW64");
    if (! is (riff, "RIFF") && ! is (riff, "RIFX") && ! rf64)
        return false;

    // Only a RIFX head makes the words big-endian.
    Chunks chunks { read, fileSize, is (riff, "RIFX") };
    std::int64_t rf64DataSize = -1;
    std::int64_t at = 12;
    // Every chunk moves the walk forward by at least its 8-byte head.
    while (at + 8 <= fileSize)
    {
        char id[4];
        std::uint32_t size = 0;
        if (! chunks.idAt (at, id) || ! chunks.wordAt (at + 4, size) || is (id, "\0\0\0\0"))
            return false;
        if (rf64 && is (id, "ds64"))
        {
            std::uint32_t low = 0, high = 0;
            if (chunks.wordAt (at + 16, low) && chunks.wordAt (at + 20, high))
                rf64DataSize = static_cast<std::int64_t> ((std::uint64_t { high } << 32 | low) & 0x7fffffffffffffffu);
        }
        if ((is (id, "LIST") || is (id, "INFO")) && chunks.listRunsBackwards (at + 8, size))
            return true;

        // In RF64 a data size of 0xffffffff means the size given by ds64.
        const std::int64_t length = is (id, "data") && size == 0xffffffffu && rf64DataSize >= 0 ? rf64DataSize : size;
        // Also ends the loop on a length the file cannot hold.
        if (length >= fileSize)
            return false;
        // An odd length is padded: length 5 at offset 12 moves the walk to 26.
        at += 8 + length + (length & 1);
    }
    return false;
}
} // namespace vykplugin

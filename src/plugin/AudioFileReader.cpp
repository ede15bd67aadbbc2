#include "AudioFileReader.h"

#include "FileCalls.h"
#include "FileChecks.h"
#include "WavListCheck.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vykplugin
{
/** Where the decoder's bytes come from: an open regular file, or memory. */
struct AudioFileReader::Source
{
    int fd = -1;
    const unsigned char* memory = nullptr;
    sf_count_t size = 0, offset = 0;

    ~Source()
    {
        if (fd >= 0)
            filecalls::closeFile (fd);
    }

    static sf_count_t length (void* user) { return static_cast<Source*> (user)->size; }

    static sf_count_t seek (sf_count_t where, int whence, void* user)
    {
        auto& s = *static_cast<Source*> (user);
        const sf_count_t base = whence == SEEK_CUR ? s.offset : whence == SEEK_END ? s.size : 0;
        // Offsets come from the file's headers and may be anything, even past what a signed
        // 64-bit position can hold.
        if ((where > 0 && base > SF_COUNT_MAX - where) || (where < 0 && base + where < 0))
            return -1;
        const sf_count_t target = base + where;
        s.offset = target;
        return target;
    }

    static sf_count_t read (void* destination, sf_count_t count, void* user)
    {
        auto& s = *static_cast<Source*> (user);
        if (count <= 0 || s.offset >= s.size)
            return 0;
        count = std::min (count, s.size - s.offset);
        if (s.memory != nullptr)
        {
            std::memcpy (destination, s.memory + s.offset, static_cast<std::size_t> (count));
            s.offset += count;
            return count;
        }
        sf_count_t done = 0;
        while (done < count)
        {
            const auto n = filecalls::readAt (s.fd, static_cast<char*> (destination) + done, static_cast<std::size_t> (count - done),
                                              s.offset + done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        s.offset += done;
        return done;
    }

    static sf_count_t write (const void*, sf_count_t, void*) { return 0; }
    static sf_count_t tell (void* user) { return static_cast<Source*> (user)->offset; }
};

namespace
{
/** Names a container by its first bytes, with its article ("an AIFF"), for the message when
    it cannot be decoded. */
juce::String containerByMagic (const unsigned char* b, std::size_t n)
{
    auto starts = [&] (const char* magic) { return n >= std::strlen (magic) && std::memcmp (b, magic, std::strlen (magic)) == 0; };
    if (starts ("RIFF") || starts ("RIFX") || starts ("RF64") || starts ("BW64"))
        return "a WAV";
    if (starts ("FORM"))
        return "an AIFF";
    if (starts ("fLaC"))
        return "a FLAC";
    if (starts ("OggS"))
        return "an Ogg";
    if (starts ("ID3") || (n >= 2 && b[0] == 0xff && (b[1] & 0xe0) == 0xe0))
        return "an MP3";
    if (starts ("caff"))
        return "a CAF";
    if (starts (".snd"))
        return "an AU";
    return {};
}

/** Bytes of one sample in the encodings whose size is fixed, else 0. */
std::int64_t bytesPerSample (int format)
{
    switch (format & SF_FORMAT_SUBMASK)
    {
        case SF_FORMAT_PCM_S8: case SF_FORMAT_PCM_U8: case SF_FORMAT_ULAW: case SF_FORMAT_ALAW: return 1;
        case SF_FORMAT_PCM_16: return 2;
        case SF_FORMAT_PCM_24: return 3;
        case SF_FORMAT_PCM_32: case SF_FORMAT_FLOAT: return 4;
        case SF_FORMAT_DOUBLE: return 8;
        default: return 0;
    }
}

/** What the decoder noted about the length of the audio chunk ("data" in WAV, "SSND" in
    AIFF, "ds64" in RF64) when the header promises more bytes than the file holds: the promise
    and what is there, or nothing when the header was right. */
struct ChunkLengthNote
{
    bool found = false;
    bool noLength = false;  ///< the length field is all ones
    std::int64_t promised = 0, present = 0;  ///< bytes of audio
};

ChunkLengthNote audioChunkLengthNote (SNDFILE* file, const SF_INFO& info)
{
    std::vector<char> log (16384, 0);
    sf_command (file, SFC_GET_LOG_INFO, log.data(), static_cast<int> (log.size() - 1));
    juce::StringArray lines;
    lines.addLines (juce::String (log.data()));

    // Each container's length line; the log indents some of them (" SSND : ..."). An RF64
    // file's data chunk has its own line too, but its length is the one in ds64.
    const auto container = info.format & SF_FORMAT_TYPEMASK;
    const char* lengthLine = container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX ? "data :"
                             : container == SF_FORMAT_AIFF                               ? "SSND :"
                             : container == SF_FORMAT_RF64                               ? "Data size :"
                                                                                         : nullptr;
    ChunkLengthNote note;
    for (const auto& logLine : lines)
    {
        const auto line = logLine.trimStart();
        if (lengthLine == nullptr || ! line.startsWith (lengthLine))
            continue;
        const auto promised = line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

        if (container == SF_FORMAT_RF64)
        {
            // The log only states the length: the decoder reads the whole frames that are
            // there without a word when it promises more.
            const auto frameBytes = bytesPerSample (info.format) * info.channels;
            const auto present = info.frames * frameBytes;
            if (frameBytes > 0 && promised > present && promised - present >= frameBytes)
                note = { true, false, promised, present };
        }
        else if (line.contains ("(should be"))
        {
            // The SSND chunk's length counts its offset and block size fields too.
            const std::int64_t fields = container == SF_FORMAT_AIFF ? 8 : 0;
            const auto present = line.fromFirstOccurrenceOf ("(should be", false, false).trim().getLargeIntValue();
            note = { true, promised == 0xffffffffLL, promised - fields, present - fields };
        }
    }
    return note;
}

juce::String formatNameOf (SNDFILE* file, int format)
{
    // SFC_GET_FORMAT_INFO looks a format value up; the MAJOR and SUBTYPE commands take an
    // index into the library's lists instead, and would name another format.
    juce::String name;
    for (const int part : { format & SF_FORMAT_TYPEMASK, format & SF_FORMAT_SUBMASK })
    {
        SF_FORMAT_INFO info {};
        info.format = part;
        if (sf_command (file, SFC_GET_FORMAT_INFO, &info, sizeof (info)) == 0 && info.name != nullptr)
            name << (name.isEmpty() ? "" : ", ") << info.name;
    }
    return name;
}
} // namespace

AudioFileReader::~AudioFileReader()
{
    if (handle != nullptr)
        sf_close (static_cast<SNDFILE*> (handle));
}

std::unique_ptr<AudioFileReader> AudioFileReader::open (const juce::File& file, juce::String& error)
{
    std::int64_t size = 0;
    const int fd = openRegularFile (file, size, error);
    if (fd < 0)
        return nullptr;
    auto source = std::make_unique<Source>();
    source->fd = fd;
    source->size = static_cast<sf_count_t> (size);
    return openSource (std::move (source), error);
}

std::unique_ptr<AudioFileReader> AudioFileReader::openMemory (const void* data, std::size_t size, juce::String& error)
{
    auto source = std::make_unique<Source>();
    source->memory = static_cast<const unsigned char*> (data);
    source->size = static_cast<sf_count_t> (size);
    return openSource (std::move (source), error);
}

std::unique_ptr<AudioFileReader> AudioFileReader::openSource (std::unique_ptr<Source> source, juce::String& error)
{
    if (source->size == 0)
    {
        error = "the file is empty";
        return nullptr;
    }

    // The decoding library would never return from such a file: refuse it before it looks.
    const auto readAt = [&source] (std::int64_t offset, void* destination, std::int64_t count)
    {
        source->offset = offset;
        return static_cast<std::int64_t> (Source::read (destination, count, source.get()));
    };
    const bool runsBackwards = wavListRunsBackwards (readAt, source->size);
    source->offset = 0;
    if (runsBackwards)
    {
        error = "a WAV file that cannot be read (a sub-chunk of its LIST chunk has a length that runs backwards)";
        return nullptr;
    }

    SF_VIRTUAL_IO io { Source::length, Source::seek, Source::read, Source::write, Source::tell };
    SF_INFO info {};
    SNDFILE* file = sf_open_virtual (&io, SFM_READ, &info, source.get());
    if (file == nullptr)
    {
        const juce::String reason = sf_strerror (nullptr);
        unsigned char head[12] {};
        source->offset = 0;
        const auto n = static_cast<std::size_t> (Source::read (head, sizeof (head), source.get()));
        const auto container = containerByMagic (head, n);
        error = container.isEmpty() ? juce::String ("not an audio file (WAV, AIFF, FLAC, Ogg and the like)")
                                    : container + " file that cannot be read (" + reason + ")";
        return nullptr;
    }

    std::unique_ptr<AudioFileReader> reader (new AudioFileReader());
    reader->source = std::move (source);
    reader->handle = file;
    reader->numChannels = info.channels;
    reader->rate = static_cast<double> (info.samplerate);
    reader->promised = info.frames;
    reader->format = formatNameOf (file, info.format);

    if (info.channels < 1)
    {
        error = "the file has no audio channels";
        return nullptr;
    }

    // The decoder quietly reads only what is there when a header promises more. A length of
    // all ones is how recorders mark a file they are still writing (no length known yet);
    // any other over-long promise means the file was cut short or damaged.
    const auto note = audioChunkLengthNote (file, info);
    if (note.found)
    {
        if (note.noLength)
            reader->lengthNote = "its header gives no length (an unfinished or streamed recording); all "
                                 + juce::String (info.frames) + " frames it holds are read";
        else
        {
            error = "the file is truncated or damaged: its header promises " + juce::String (note.promised)
                    + " bytes of audio, it holds " + juce::String (note.present) + " (about " + juce::String (info.frames) + " frames)";
            return nullptr;
        }
    }
    return reader;
}

int AudioFileReader::read (float* const* destination, int frames, juce::String& error)
{
    if (frames <= 0)
        return 0;

    auto* file = static_cast<SNDFILE*> (handle);
    // Grown only: resizing to each request would clear the buffer again whenever a large
    // read follows a small one.
    const auto samples = static_cast<std::size_t> (frames) * static_cast<std::size_t> (numChannels);
    if (interleaved.size() < samples)
        interleaved.resize (samples);
    const auto got = sf_readf_float (file, interleaved.data(), frames);

    if (got < frames && sf_error (file) != SF_ERR_NO_ERROR)
    {
        error = "the file is damaged after " + juce::String (position + std::max<sf_count_t> (got, 0)) + " frames ("
                + sf_strerror (file) + ")";
        return -1;
    }
    // A short read is the end of what can be decoded. A header that promised more is
    // truncated or lying: padding it with silence would pass a damaged file off as a good one.
    const auto end = position + std::max<sf_count_t> (got, 0);
    if (got < frames && end < promised && promised != SF_COUNT_MAX)
    {
        error = "the file ends after " + juce::String (end) + " of the " + juce::String (promised)
                + " frames its header promises (truncated or damaged)";
        return -1;
    }
    if (got <= 0)
        return 0;

    const auto count = static_cast<int> (got);
    for (int c = 0; c < numChannels; ++c)
        for (int n = 0; n < count; ++n)
            destination[c][n] = interleaved[static_cast<std::size_t> (n * numChannels + c)];
    position += count;
    return count;
}
} // namespace vykplugin

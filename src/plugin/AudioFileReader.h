#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace vykplugin
{
/** Reads the audio files users have: WAV (any sample format, µ-law, A-law, ADPCM), RF64,
    AIFF, FLAC, Ogg Vorbis and more, recognised by their content whatever the file's name.
    Built on a decoding library that is fuzzed continuously upstream, because the framework's
    own FLAC reader can be crashed by a crafted file; our own fuzzer runs over this class.

    Only regular files are opened, never blocking: a FIFO, a device or a folder is refused
    with its own message. Reading stops where the decodable audio stops; a header that
    promises more than the file holds is reported (see read), never padded with silence. */
class AudioFileReader
{
public:
    /** Opens a file. On failure returns null and sets error to one line saying why, for
        example "no such file", "permission denied", "not an audio file". */
    static std::unique_ptr<AudioFileReader> open (const juce::File& file, juce::String& error);

    /** Reads an audio file held in memory (the bytes must outlive the reader). */
    static std::unique_ptr<AudioFileReader> openMemory (const void* data, std::size_t size, juce::String& error);

    ~AudioFileReader();
    AudioFileReader (const AudioFileReader&) = delete;
    AudioFileReader& operator= (const AudioFileReader&) = delete;

    int channels() const noexcept { return numChannels; }
    double sampleRate() const noexcept { return rate; }

    /** The number of frames the header promises; the frames actually read may be fewer. */
    std::int64_t promisedFrames() const noexcept { return promised; }

    /** The container and encoding, for messages ("WAV, 16-bit PCM"). */
    const juce::String& formatName() const noexcept { return format; }

    /** Reads up to frames frames, one buffer per channel. Returns the number of frames read,
        0 at the end of the audio, or -1 when the file is damaged or ends before the frames its
        header promises (error then says which, and how much was read). */
    int read (float* const* destination, int frames, juce::String& error);

    /** Frames read so far. */
    std::int64_t framesRead() const noexcept { return position; }

    /** Empty, or one sentence about a header without a length that the reader worked
        around (read everything the file holds); worth telling the user. */
    const juce::String& note() const noexcept { return lengthNote; }

private:
    struct Source;
    AudioFileReader() = default;
    static std::unique_ptr<AudioFileReader> openSource (std::unique_ptr<Source> source, juce::String& error);

    std::unique_ptr<Source> source;
    void* handle = nullptr;  ///< the decoder's handle
    int numChannels = 0;
    double rate = 0.0;
    std::int64_t promised = 0, position = 0;
    juce::String format, lengthNote;
    std::vector<float> interleaved;
};
} // namespace vykplugin

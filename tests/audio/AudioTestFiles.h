// Audio files for the reader's tests: made by sox, or written byte by byte where a test needs
// exact sample values or a header that lies.
#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace vykaudiotest
{
/** A folder of its own for each test, removed afterwards. */
class AudioFiles : public testing::Test
{
protected:
    juce::TemporaryFile folderName;
    juce::File folder = folderName.getFile();

    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    /** A file made by sox from its options (type, rate, channels, encoding) and synth
        arguments, 8 kHz unless told, at the given name. */
    juce::File sox (const juce::String& name, const juce::String& options, const juce::String& synth = "synth 0.05 sine 440 vol 0.5")
    {
        const auto file = folder.getChildFile (name);
        juce::StringArray args { "sox", "-n", "-r", "8000" };
        args.addTokens (options, true);
        args.add (file.getFullPathName());
        args.addTokens (synth, true);
        juce::ChildProcess process;
        EXPECT_TRUE (process.start (args, juce::ChildProcess::wantStdErr | juce::ChildProcess::wantStdOut)) << options;
        const auto output = process.readAllProcessOutput();
        EXPECT_EQ (process.getExitCode(), 0u) << options << ": " << output;
        return file;
    }

    juce::File write (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.deleteFile() && file.create() && file.appendData (bytes.getData(), bytes.getSize()));
        return file;
    }
};

inline juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    EXPECT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();
    return bytes;
}

inline unsigned char* at (juce::MemoryBlock& bytes, std::size_t offset) { return static_cast<unsigned char*> (bytes.getData()) + offset; }

inline void putLittleEndian32 (juce::MemoryBlock& bytes, std::size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        *at (bytes, offset + static_cast<std::size_t> (i)) = static_cast<unsigned char> (value >> (8 * i));
}

inline void putBigEndian32 (juce::MemoryBlock& bytes, std::size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        *at (bytes, offset + static_cast<std::size_t> (i)) = static_cast<unsigned char> (value >> (24 - 8 * i));
}

/** Offset of the first chunk with this id after a RIFF or FORM header, or 0. */
inline std::size_t chunkOffset (const juce::MemoryBlock& bytes, const char* id)
{
    const auto* b = static_cast<const char*> (bytes.getData());
    for (std::size_t i = 12; i + 8 <= bytes.getSize(); ++i)
        if (std::memcmp (b + i, id, 4) == 0)
            return i;
    return 0;
}

/** A 16-bit PCM WAV of these interleaved samples, written field by field. */
inline juce::MemoryBlock pcm16Wav (int channels, int rate, std::initializer_list<std::int16_t> samples)
{
    const auto dataBytes = static_cast<std::uint32_t> (samples.size() * 2);
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt (static_cast<int> (36 + dataBytes));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort (static_cast<short> (channels));
    out.writeInt (rate);
    out.writeInt (rate * channels * 2);
    out.writeShort (static_cast<short> (channels * 2));
    out.writeShort (16);
    out.write ("data", 4);
    out.writeInt (static_cast<int> (dataBytes));
    for (auto s : samples)
        out.writeShort (s);
    return out.getMemoryBlock();
}
/** A mono 16-bit RF64 file of frames samples (a ramp), whose ds64 chunk gives dataBytes as the
    audio's length and whose data chunk gives dataChunkLength (all ones, as the format asks,
    or the length itself, as some writers put it). */
inline juce::MemoryBlock pcm16Rf64 (int frames, std::uint64_t dataBytes, std::uint32_t dataChunkLength = 0xffffffffu)
{
    juce::MemoryOutputStream out;
    out.write ("RF64", 4);
    out.writeInt (-1);
    out.write ("WAVEds64", 8);
    out.writeInt (28);
    out.writeInt64 (0);  // the RIFF size, unused when reading
    out.writeInt64 (static_cast<juce::int64> (dataBytes));
    out.writeInt64 (frames);
    out.writeInt (0);
    out.write ("fmt ", 4);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort (1);
    out.writeInt (8000);
    out.writeInt (16000);
    out.writeShort (2);
    out.writeShort (16);
    out.write ("data", 4);
    out.writeInt (static_cast<int> (dataChunkLength));
    for (int n = 0; n < frames; ++n)
        out.writeShort (static_cast<short> (n * 37 % 2000 - 1000));
    return out.getMemoryBlock();
}
} // namespace vykaudiotest

// Impulse-response files for the cabinet tests, written byte by byte so that a test can
// make exactly the file it needs: any rate in the header, NaN or huge float samples, any
// channel count.
#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vykcabinettest
{
enum class Encoding
{
    pcm16,
    float32
};

inline void appendLittleEndian (juce::MemoryBlock& bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
    {
        const auto byte = static_cast<char> ((value >> (8 * i)) & 0xff);
        bytes.append (&byte, 1);
    }
}

/** A WAV file of the interleaved samples; the header's rate is written as given, whatever
    it is. */
inline juce::MemoryBlock wavBytes (int channels, std::uint32_t rate, const std::vector<float>& interleaved, Encoding encoding)
{
    const int bytesPerSample = encoding == Encoding::pcm16 ? 2 : 4;
    const auto dataBytes = static_cast<std::uint32_t> (interleaved.size()) * static_cast<std::uint32_t> (bytesPerSample);
    juce::MemoryBlock bytes;
    bytes.append ("RIFF", 4);
    appendLittleEndian (bytes, 36 + dataBytes, 4);
    bytes.append ("WAVEfmt ", 8);
    appendLittleEndian (bytes, 16, 4);
    appendLittleEndian (bytes, encoding == Encoding::pcm16 ? 1u : 3u, 2);
    appendLittleEndian (bytes, static_cast<std::uint32_t> (channels), 2);
    appendLittleEndian (bytes, rate, 4);
    appendLittleEndian (bytes, rate * static_cast<std::uint32_t> (channels * bytesPerSample), 4);
    appendLittleEndian (bytes, static_cast<std::uint32_t> (channels * bytesPerSample), 2);
    appendLittleEndian (bytes, static_cast<std::uint32_t> (8 * bytesPerSample), 2);
    bytes.append ("data", 4);
    appendLittleEndian (bytes, dataBytes, 4);
    for (const float x : interleaved)
    {
        if (encoding == Encoding::pcm16)
        {
            const auto s = static_cast<std::int16_t> (std::lround (std::fmax (-1.0f, std::fmin (x, 32767.0f / 32768.0f)) * 32768.0f));
            appendLittleEndian (bytes, static_cast<std::uint16_t> (s), 2);
        }
        else
        {
            std::uint32_t bits = 0;
            std::memcpy (&bits, &x, 4);
            appendLittleEndian (bytes, bits, 4);
        }
    }
    return bytes;
}

inline juce::File writeWav (const juce::File& file, int channels, std::uint32_t rate, const std::vector<float>& interleaved,
                            Encoding encoding = Encoding::float32)
{
    const auto bytes = wavBytes (channels, rate, interleaved, encoding);
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

/** A decaying, two-channel impulse whose channels differ: sample n of channel c. */
inline float testTap (int n, int c)
{
    return std::exp (-0.01f * static_cast<float> (n)) * std::sin (0.3f * static_cast<float> (n) + static_cast<float> (c))
           * (c == 0 ? 0.9f : 0.6f);
}

inline std::vector<float> testImpulse (int frames, int channels)
{
    std::vector<float> samples;
    for (int n = 0; n < frames; ++n)
        for (int c = 0; c < channels; ++c)
            samples.push_back (testTap (n, c));
    return samples;
}
} // namespace vykcabinettest

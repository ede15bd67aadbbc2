// The audio file reader: what it reads, how it reads it in blocks, and what it refuses.
#include "AudioTestFiles.h"

#include "plugin/AudioFileReader.h"

#include <cmath>
#include <vector>

using namespace vykaudiotest;
using vykplugin::AudioFileReader;

namespace
{
/** Every channel of a whole file, read in blocks of blockSize frames. */
struct Decoded
{
    std::vector<std::vector<float>> channels;
    juce::String error;
    bool failed = false;
};

Decoded readAll (AudioFileReader& reader, int blockSize)
{
    Decoded result;
    result.channels.resize (static_cast<std::size_t> (reader.channels()));
    std::vector<std::vector<float>> block (result.channels.size(), std::vector<float> (static_cast<std::size_t> (blockSize)));
    std::vector<float*> pointers;
    for (auto& b : block)
        pointers.push_back (b.data());
    for (;;)
    {
        const int got = reader.read (pointers.data(), blockSize, result.error);
        if (got < 0)
            result.failed = true;
        if (got <= 0)
            return result;
        for (std::size_t c = 0; c < block.size(); ++c)
            result.channels[c].insert (result.channels[c].end(), block[c].begin(), block[c].begin() + got);
    }
}

std::unique_ptr<AudioFileReader> openOrFail (const juce::File& file)
{
    juce::String error;
    auto reader = AudioFileReader::open (file, error);
    EXPECT_NE (reader, nullptr) << file.getFileName() << ": " << error;
    EXPECT_EQ (error, "");
    return reader;
}
} // namespace

class AudioFileReaderTest : public AudioFiles
{
};

// Regression: valid 64-bit float, mu-law, A-law and ADPCM WAVs, and files named ".wave" or
// without an extension were "not a WAV, AIFF or FLAC audio file"; and the reader named a
// 16-bit WAV "Signed 24 bit PCM", taking the format for an index into the decoder's list. The
// name never matters: each file here carries the name of another format. Every file holds
// the same tone, which must come back as the 32-bit float file has it, within what its
// encoding keeps.
TEST_F (AudioFileReaderTest, ReadsEveryCommonEncodingByContentWhateverItsName)
{
    const auto referenceReader = openOrFail (sox ("reference.wav", "-c 1 -e floating-point -b 32"));
    ASSERT_NE (referenceReader, nullptr);
    const auto tone = readAll (*referenceReader, 4096).channels[0];
    ASSERT_EQ (tone.size(), 400u);

    const struct
    {
        const char* soxOptions;
        const char* name;
        const char* format;
        int channels;
        double tolerance;  ///< largest difference from the tone; negative: not compared
    } cases[] = {
        { "-t wav -c 2 -b 16", "tone.flac", "WAV (Microsoft), Signed 16 bit PCM", 2, 1e-4 },
        { "-t wav -c 1 -b 24", "tone", "WAVEX (Microsoft), Signed 24 bit PCM", 1, 1e-6 },
        { "-t wav -c 1 -b 32", "tone.aiff", "WAVEX (Microsoft), Signed 32 bit PCM", 1, 1e-7 },
        { "-t wav -c 1 -b 8 -e unsigned-integer", "tone.wave", "WAV (Microsoft), Unsigned 8 bit PCM", 1, 2e-2 },
        { "-t wav -c 2 -e floating-point -b 32", "tone.ogg", "WAV (Microsoft), 32 bit float", 2, 0.0 },
        { "-t wav -c 1 -e floating-point -b 64", "tone.WAV", "WAV (Microsoft), 64 bit float", 1, 1e-7 },
        { "-t wav -c 1 -e u-law", "tone.mp3", "WAV (Microsoft), U-Law", 1, 2e-2 },
        { "-t wav -c 2 -e a-law", "tone.txt", "WAV (Microsoft), A-Law", 2, 2e-2 },
        { "-t wav -c 2 -e ima-adpcm", "tone.aif", "WAV (Microsoft), IMA ADPCM", 2, 0.1 },
        { "-t wav -c 1 -e ms-adpcm", "tone.au", "WAV (Microsoft), Microsoft ADPCM", 1, 0.1 },
        { "-t wav -c 3 -b 16", "three.wav", "WAVEX (Microsoft), Signed 16 bit PCM", 3, 1e-4 },
        { "-t aiff -c 2 -b 16", "tone.wav", "AIFF (Apple/SGI), Signed 16 bit PCM", 2, 1e-4 },
        { "-t aifc -c 1 -e floating-point -b 32", "tone.flac", "AIFF (Apple/SGI), 32 bit float", 1, 0.0 },
        { "-t flac -c 2 -b 16", "tone.wav", "FLAC (Free Lossless Audio Codec), Signed 16 bit PCM", 2, 1e-4 },
        { "-t flac -c 1 -b 24", "tone.aiff", "FLAC (Free Lossless Audio Codec), Signed 24 bit PCM", 1, 1e-6 },
        { "-t vorbis -c 2", "tone.wav", "OGG (OGG Container format), Vorbis", 2, -1.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.soxOptions);
        const auto reader = openOrFail (sox (c.name, c.soxOptions));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->formatName(), c.format);
        EXPECT_EQ (reader->channels(), c.channels);
        EXPECT_EQ (reader->sampleRate(), 8000.0);
        EXPECT_EQ (reader->note(), "");

        const auto decoded = readAll (*reader, 512);
        EXPECT_FALSE (decoded.failed) << decoded.error;
        EXPECT_EQ (reader->framesRead(), reader->promisedFrames());
        EXPECT_NEAR (static_cast<double> (reader->framesRead()), 400.0, 128.0);  // ADPCM ends on a whole block
        if (c.tolerance < 0.0)
            continue;
        double worst = 0.0;
        for (const auto& channel : decoded.channels)
            for (std::size_t n = 0; n < std::min (channel.size(), tone.size()); ++n)
                worst = std::max (worst, static_cast<double> (std::abs (channel[n] - tone[n])));
        EXPECT_LE (worst, c.tolerance);
    }
}

// The samples come back exactly, each in its own channel, scaled so full scale is 1.
TEST_F (AudioFileReaderTest, SamplesComeBackExactlyInTheirChannels)
{
    const auto bytes = pcm16Wav (2, 44100, { 0, -32768, 32767, 1, -1, 16384, 12345, -12345 });
    juce::String error;
    const auto reader = AudioFileReader::openMemory (bytes.getData(), bytes.getSize(), error);
    ASSERT_NE (reader, nullptr) << error;
    EXPECT_EQ (reader->sampleRate(), 44100.0);
    EXPECT_EQ (reader->promisedFrames(), 4);

    const auto decoded = readAll (*reader, 3);
    const std::vector<float> left { 0.0f, 32767.0f / 32768.0f, -1.0f / 32768.0f, 12345.0f / 32768.0f };
    const std::vector<float> right { -1.0f, 1.0f / 32768.0f, 0.5f, -12345.0f / 32768.0f };
    EXPECT_EQ (decoded.channels[0], left);
    EXPECT_EQ (decoded.channels[1], right);
}

// Regression: an RF64 file whose data chunk gives its length instead of all ones (as some
// writers do below 4 GB) was refused as "truncated or damaged: its header promises 0 bytes".
TEST_F (AudioFileReaderTest, RF64FilesAreReadWhicheverWayTheyGiveTheirLength)
{
    for (const std::uint32_t dataChunkLength : { 0xffffffffu, 1600u })
    {
        const auto bytes = pcm16Rf64 (800, 1600, dataChunkLength);
        juce::String error;
        const auto reader = AudioFileReader::openMemory (bytes.getData(), bytes.getSize(), error);
        ASSERT_NE (reader, nullptr) << error;
        EXPECT_EQ (reader->formatName(), "RF64 (RIFF 64), Signed 16 bit PCM");
        const auto samples = readAll (*reader, 256).channels[0];
        ASSERT_EQ (samples.size(), 800u);
        for (std::size_t n = 0; n < samples.size(); ++n)
            ASSERT_EQ (samples[n], static_cast<float> (static_cast<int> (n) * 37 % 2000 - 1000) / 32768.0f) << n;
    }
}

// Block sizes of a caller and block boundaries of a codec fall anywhere against each other:
// ADPCM blocks, FLAC frames and single frames must all give what one whole read gives, from a
// file and from memory alike. Reading on at the end keeps giving 0.
TEST_F (AudioFileReaderTest, ReadsInAnyBlockSizeEqualOneWholeRead)
{
    const juce::File files[] = {
        sox ("pcm.wav", "-c 2 -b 16", "synth 0.4 sine 300 vol 0.7"),
        sox ("ima.wav", "-c 2 -e ima-adpcm", "synth 0.4 sine 300 vol 0.7"),
        sox ("ms.wav", "-c 1 -e ms-adpcm", "synth 0.4 sine 300 vol 0.7"),
        sox ("tone.flac", "-c 2 -b 16 -C 0", "synth 0.4 sine 300 vol 0.7"),
        sox ("tone.aiff", "-c 1 -b 24", "synth 0.4 sine 300 vol 0.7"),
    };
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        auto whole = openOrFail (file);
        ASSERT_NE (whole, nullptr);
        const auto expected = readAll (*whole, static_cast<int> (whole->promisedFrames()) + 100);
        ASSERT_FALSE (expected.failed) << expected.error;
        ASSERT_GE (whole->framesRead(), 3200);

        const auto bytes = bytesOf (file);
        for (int blockSize : { 1, 7, 100, 333, 1153, 4096 })
        {
            juce::String error;
            auto fromMemory = AudioFileReader::openMemory (bytes.getData(), bytes.getSize(), error);
            auto fromFile = openOrFail (file);
            ASSERT_NE (fromMemory, nullptr) << error;
            ASSERT_NE (fromFile, nullptr);
            for (auto* reader : { fromMemory.get(), fromFile.get() })
            {
                const auto decoded = readAll (*reader, blockSize);
                EXPECT_FALSE (decoded.failed) << decoded.error;
                EXPECT_EQ (decoded.channels, expected.channels) << "blocks of " << blockSize;

                float sample = 0.0f;
                float* destination[] = { &sample, &sample };
                EXPECT_EQ (reader->read (destination, 1, error), 0);
                EXPECT_EQ (reader->read (destination, 0, error), 0);
                EXPECT_EQ (error, "");
            }
        }
    }
}

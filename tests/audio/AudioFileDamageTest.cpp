// What the audio file reader refuses and how it says so: headers that promise more than the
// file holds, files cut short, bytes that are no audio, and files that are no regular files.
#include "AudioTestFiles.h"

#include "plugin/AudioFileReader.h"

#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace vykaudiotest;
using vykplugin::AudioFileReader;

namespace
{
/** How far the reader got with some bytes: the open or read error ("" when none), the frames
    read and, when it opened, its note and the frames its header promises. */
struct Attempt
{
    juce::String error, note;
    std::int64_t frames = 0, promised = -1;
    std::vector<float> left;
};

Attempt attempt (const juce::MemoryBlock& bytes)
{
    Attempt a;
    auto reader = AudioFileReader::openMemory (bytes.getData(), bytes.getSize(), a.error);
    if (reader == nullptr)
        return a;
    a.note = reader->note();
    a.promised = reader->promisedFrames();
    std::vector<std::vector<float>> block (static_cast<std::size_t> (reader->channels()), std::vector<float> (700));
    std::vector<float*> pointers;
    for (auto& b : block)
        pointers.push_back (b.data());
    int got = 0;
    while ((got = reader->read (pointers.data(), 700, a.error)) > 0)
        a.left.insert (a.left.end(), block[0].begin(), block[0].begin() + got);
    a.frames = reader->framesRead();
    return a;
}

juce::MemoryBlock cut (const juce::MemoryBlock& bytes, std::size_t size) { return { bytes.getData(), size }; }

/** A WAV of four frames followed by a LIST chunk: an INFO list with the name of the software
    and a sub-chunk of an unknown kind with this length field and eight bytes of content. */
juce::MemoryBlock wavWithList (std::uint32_t unknownLength)
{
    juce::MemoryOutputStream list;
    list.write ("INFO", 4);
    list.write ("ISFT", 4);
    list.writeInt (6);
    list.write ("vyk 1\0", 6);
    list.write ("xtra", 4);
    list.writeInt (static_cast<int> (unknownLength));
    list.writeRepeatedByte (0, 8);

    juce::MemoryOutputStream out;
    out << pcm16Wav (1, 8000, { 100, 200, 300, 400 });
    out.write ("LIST", 4);
    out.writeInt (static_cast<int> (list.getDataSize()));
    out << list.getMemoryBlock();
    auto bytes = out.getMemoryBlock();
    putLittleEndian32 (bytes, 4, static_cast<std::uint32_t> (bytes.getSize() - 8));
    return bytes;
}
} // namespace

class AudioFileDamage : public AudioFiles
{
};

// Regression: a 96 KB WAV whose data chunk claimed 4 GB rendered 8.6 GB, a FLAC claiming 2^36
// samples wrote without end, and cut files were padded with silence and passed as whole.
// Also a cut or lying AIFF, whose length line in the decoder's log is indented, and RF64,
// whose length the decoder states without a word of doubt: both were read as whole.
TEST_F (AudioFileDamage, HeadersThatPromiseMoreThanTheFileHoldsAreErrors)
{
    const juce::String synth = "synth 0.5 sine 440 vol 0.5";  // 4000 frames
    const auto wav = bytesOf (sox ("tone.wav", "-c 2 -b 16", synth));
    const auto ima = bytesOf (sox ("ima.wav", "-c 1 -e ima-adpcm", synth));
    const auto aiff = bytesOf (sox ("tone.aiff", "-c 2 -b 16", synth));
    const auto flac = bytesOf (sox ("tone.flac", "-c 1 -b 16 -C 0", synth));

    auto lyingWav = wav;
    *at (lyingWav, chunkOffset (wav, "data") + 7) = 0xf0;  // the length's high byte: about 4 GB
    auto lyingAiff = aiff;
    putBigEndian32 (lyingAiff, chunkOffset (aiff, "SSND") + 4, 0x10000000);
    auto endlessFlac = flac;
    // STREAMINFO's total samples: the low 36 bits of the 8 bytes at offset 18.
    *at (endlessFlac, 21) |= 0x0f;
    for (std::size_t i = 22; i < 26; ++i)
        *at (endlessFlac, i) = 0xff;

    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
        const char* error;
    } cases[] = {
        { "WAV claiming 4 GB", lyingWav, "the file is truncated or damaged: its header promises 4026547840 bytes of audio, it holds 16000 (about 4000 frames)" },
        { "WAV cut in half", cut (wav, 8022), "the file is truncated or damaged: its header promises 16000 bytes of audio, it holds 7978 (about 1994 frames)" },
        { "IMA ADPCM WAV cut", cut (ima, ima.getSize() - 300), "the file is truncated or damaged: its header promises" },
        { "AIFF claiming 256 MB", lyingAiff, "the file is truncated or damaged: its header promises 268435448 bytes of audio, it holds 16000 (about 4000 frames)" },
        { "AIFF cut in half", cut (aiff, aiff.getSize() / 2), "the file is truncated or damaged: its header promises" },
        { "FLAC claiming 2^36 frames", endlessFlac, "the file ends after 4000 of the 68719476735 frames its header promises (truncated or damaged)" },
        { "FLAC cut after its first frames", cut (flac, flac.getSize() * 2 / 3), "the file is damaged after" },
        { "FLAC cut to 100 bytes", cut (flac, 100), "a FLAC file that cannot be read (" },
        { "RF64 claiming 1 TB", pcm16Rf64 (800, std::uint64_t { 1 } << 40), "the file is truncated or damaged: its header promises 1099511627776 bytes of audio, it holds 1600 (about 800 frames)" },
        { "RF64 cut", cut (pcm16Rf64 (800, 1600), 900), "the file is truncated or damaged: its header promises 1600 bytes of audio, it holds 820 (about 410 frames)" },
    };
    const auto whole = attempt (flac);
    ASSERT_EQ (whole.error, "");
    ASSERT_EQ (whole.frames, 4000);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto a = attempt (c.bytes);
        EXPECT_TRUE (a.error.startsWith (c.error)) << a.error;
        EXPECT_EQ (a.note, "");
        // What was read before the error is the file's audio, never padding.
        EXPECT_LT (a.frames, 4000);
        if (juce::String (c.what).startsWith ("FLAC"))
        {
            EXPECT_TRUE (std::equal (a.left.begin(), a.left.end(), whole.left.begin()));
        }
    }
}

// A length of all ones is how a recorder marks a file it is still writing: everything the file
// holds is read, and the note says so; a length that is merely wrong is no such mark.
TEST_F (AudioFileDamage, AHeaderWithoutALengthIsReadToTheEndWithANote)
{
    const auto wav = bytesOf (sox ("tone.wav", "-c 2 -b 16", "synth 0.25 sine 440 vol 0.5"));  // 2000 frames
    const auto aiff = bytesOf (sox ("tone.aiff", "-c 1 -b 16", "synth 0.25 sine 440 vol 0.5"));
    auto streamedWav = wav, streamedRiffAndData = wav, streamedAiff = aiff;
    putLittleEndian32 (streamedWav, chunkOffset (wav, "data") + 4, 0xffffffffu);
    putLittleEndian32 (streamedRiffAndData, chunkOffset (wav, "data") + 4, 0xffffffffu);
    putLittleEndian32 (streamedRiffAndData, 4, 0xffffffffu);
    putBigEndian32 (streamedAiff, chunkOffset (aiff, "SSND") + 4, 0xffffffffu);

    for (const auto* bytes : { &streamedWav, &streamedRiffAndData, &streamedAiff })
    {
        const auto a = attempt (*bytes);
        EXPECT_EQ (a.error, "");
        EXPECT_EQ (a.frames, 2000);
        EXPECT_EQ (a.promised, 2000);
        EXPECT_EQ (a.note, "its header gives no length (an unfinished or streamed recording); all 2000 frames it holds are read");
    }
    EXPECT_EQ (attempt (wav).note, "");
}

// Regression: a WAV whose LIST chunk holds a sub-chunk with a length of -8 or -16 (found by
// the fuzzer) made the decoding library step back to the sub-chunk before for ever, and the
// open never returned. Such files are refused before the library sees them; lengths it
// handles, even absurd ones, still open.
TEST_F (AudioFileDamage, AListSubChunkWhoseLengthRunsBackwardsIsRefusedNotLoopedOn)
{
    const struct
    {
        std::uint32_t length;
        const char* error;
    } cases[] = {
        { 8, "" },
        { 0xffffffffu, "" },  // rounds up to 0: each turn still moves on
        { 0xffffff00u, "" },  // the library sees it overrun the list and stops there
        { 0xfffffff8u, "a WAV file that cannot be read (a sub-chunk of its LIST chunk has a length that runs backwards)" },
        { 0xfffffff0u, "a WAV file that cannot be read (a sub-chunk of its LIST chunk has a length that runs backwards)" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString (static_cast<juce::int64> (c.length)));
        const auto a = attempt (wavWithList (c.length));
        EXPECT_EQ (a.error, c.error);
        EXPECT_EQ (a.frames, juce::String (c.error).isEmpty() ? 4 : 0);
    }
}

// Bytes that are no audio, or a container the decoder cannot read, are told apart.
TEST_F (AudioFileDamage, BytesThatAreNoAudioAreRefusedNamingTheirKind)
{
    const auto flac = bytesOf (sox ("tone.flac", "-c 1 -b 16"));
    const auto junk = [] (const char* head)
    {
        juce::MemoryBlock bytes (head, std::strlen (head));
        for (int i = 0; i < 200; ++i)
            bytes.append ("\x5a\xa5", 2);
        return bytes;
    };
    const struct
    {
        juce::MemoryBlock bytes;
        const char* error;
    } cases[] = {
        { {}, "the file is empty" },
        { juce::MemoryBlock ("Threshold -30 dB, range 12 dB\n", 30), "not an audio file (WAV, AIFF, FLAC, Ogg and the like)" },
        { junk ("RIFF\x10\x00\x00\x00WAVEfmt "), "a WAV file that cannot be read (" },
        { junk ("FORM\x00\x00\x01\x00" "AIFF"), "an AIFF file that cannot be read (" },
        { junk ("fLaC"), "a FLAC file that cannot be read (" },
        { junk ("OggS"), "an Ogg file that cannot be read (" },
        { cut (flac, 40), "a FLAC file that cannot be read (" },
    };
    for (const auto& c : cases)
    {
        juce::String error;
        EXPECT_EQ (AudioFileReader::openMemory (c.bytes.getData(), c.bytes.getSize(), error), nullptr) << c.error;
        EXPECT_TRUE (error.startsWith (c.error)) << error;
    }
}

// Regression: a FIFO given as the input made the renderer wait for ever, and a folder was "no
// such file". Only regular files are opened, and nothing waits for a writer.
TEST_F (AudioFileDamage, SpecialFilesAreRefusedWithoutWaiting)
{
    const auto fifo = folder.getChildFile ("fifo.wav");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0644), 0);
    const auto sub = folder.getChildFile ("takes.wav");
    ASSERT_TRUE (sub.createDirectory());
    const auto tone = sox ("tone.wav", "-c 1 -b 16");

    std::vector<std::pair<juce::File, juce::String>> cases {
        { folder.getChildFile ("missing.wav"), "no such file" },
        { tone.getChildFile ("inside.wav"), "no such file (a part of its path is not a folder)" },
        { sub, "it is a folder, not a file" },
        { fifo, "it is a FIFO (named pipe), not a regular file" },
        { juce::File ("/dev/null"), "it is a device, not a regular file" },
        { juce::File ("/dev/zero"), "it is a device, not a regular file" },
    };
    // Root reads every file whatever its mode.
    if (::geteuid() != 0)
    {
        const auto locked = sox ("locked.wav", "-c 1 -b 16");
        ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0), 0);
        cases.emplace_back (locked, "permission denied");
    }
    for (const auto& [file, message] : cases)
    {
        juce::String error;
        EXPECT_EQ (AudioFileReader::open (file, error), nullptr) << file.getFullPathName();
        EXPECT_EQ (error, message);
    }
}

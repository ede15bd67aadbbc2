#include "AudioFuzzTargets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vykfuzz
{
namespace
{
using vykplugin::AudioFileReader;

/** Work per input: frames times channels. A small file can describe hours of audio (a
    constant FLAC subframe of 65535 samples takes a few bytes) or a thousand channels; past
    this much (two FLAC blocks of 4096 stereo frames, three times the largest seed) the
    decoder has shown what it does with the input, and more only slows the fuzzer down. It
    also keeps every buffer below the size the address sanitizer maps afresh for each
    allocation. */
constexpr std::int64_t sampleBudget = std::int64_t { 1 } << 14;
constexpr int largestBlock = 4096;

/** The per-sample checks run on every decoded sample; coverage of their comparisons would
    only tell the fuzzer how long the audio was, at a callback per sample. */
#if defined(__clang__)
 #define VYK_NO_COVERAGE __attribute__ ((no_sanitize ("coverage")))
#else
 #define VYK_NO_COVERAGE
#endif

/** Put into the buffers before each read: past the frames a read returns, it must still be
    there. */
constexpr std::uint32_t untouchedBits = 0x7fbadbadu;

/** The promised length of a stream whose header gives none. */
constexpr std::int64_t unknownLength = INT64_MAX;

[[noreturn]] void fail (const char* what, const juce::String& detail = {})
{
    std::fprintf (stderr, "audio fuzz: %s%s%s\n", what, detail.isEmpty() ? "" : ": ", detail.toRawUTF8());
    std::fflush (stderr);
    std::abort();
}

bool isUntouched (float x)
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits == untouchedBits;
}

float untouched()
{
    float x;
    std::memcpy (&x, &untouchedBits, sizeof (x));
    return x;
}

/** Encodings decoded from integers, which the reader scales into [-1, 1]; floating-point
    and lossy encodings may carry any value. */
bool isFixedPoint (const juce::String& format)
{
    for (const char* name : { "PCM", "Law", "ADPCM", "GSM", "DWVW", "DPCM", "ALAC" })
        if (format.contains (name))
            return true;
    return false;
}

/** The last frames of a channel's buffer, filled with the untouched pattern. */
VYK_NO_COVERAGE float* blockAtEnd (std::vector<float>& buffer, int frames)
{
    auto* block = buffer.data() + (buffer.size() - static_cast<std::size_t> (frames));
    std::fill (block, block + frames, untouched());
    return block;
}

/** One channel's block after a read of request frames that returned got: nothing written past
    got, and fixed-point samples within full scale. */
VYK_NO_COVERAGE void checkBlock (const float* block, int got, int request, bool fixedPoint, const AudioFileReader& reader)
{
    for (int n = got; n < request; ++n)
        if (! isUntouched (block[n]))
            fail ("a read wrote past the frames it returned");
    if (! fixedPoint)
        return;
    for (int n = 0; n < got; ++n)
        if (! (std::abs (block[n]) <= 1.0f))
            fail ("a fixed-point encoding gave a sample beyond full scale", reader.formatName());
}

/** Block sizes from a small generator: single frames, odd sizes and large blocks, so a
    decoder's own block boundaries fall everywhere within ours. */
struct BlockSizes
{
    std::uint32_t state;

    int next()
    {
        state = state * 1664525u + 1013904223u;
        const auto r = state >> 8;
        switch (r % 4)
        {
            case 0: return 1 + static_cast<int> (r % 7);
            case 1: return 1 + static_cast<int> (r % 1000);
            default: return largestBlock - static_cast<int> (r % 3);
        }
    }
};

} // namespace

std::uint32_t blockSeedOf (const std::uint8_t* data, std::size_t size)
{
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < size; ++i)
        h = (h ^ data[i]) * 16777619u;
    return h;
}

AudioReadOutcome readAndCheck (std::unique_ptr<AudioFileReader> reader, const juce::String& openError, std::uint32_t seed)
{
    AudioReadOutcome outcome;
    outcome.error = openError;
    if (reader == nullptr)
    {
        if (openError.isEmpty())
            fail ("the open failed without saying why");
        outcome.failed = true;
        return outcome;
    }
    if (openError.isNotEmpty())
        fail ("the open gave a reader and an error", openError);

    outcome.opened = true;
    const int channels = reader->channels();
    const auto promised = reader->promisedFrames();
    if (channels < 1 || ! (reader->sampleRate() > 0.0) || ! std::isfinite (reader->sampleRate()) || promised < 0)
        fail ("the reader opened with an impossible shape", reader->formatName());
    if (reader->formatName().isEmpty())
        fail ("the reader cannot name its format");
    const bool fixedPoint = isFixedPoint (reader->formatName());

    // Each channel gets a buffer of its own, and each read the end of it, so the address
    // sanitizer sees a write past the frames asked for.
    const int blockLimit = static_cast<int> (std::clamp<std::int64_t> (sampleBudget / channels, 1, largestBlock));
    std::vector<std::vector<float>> buffers (static_cast<std::size_t> (channels), std::vector<float> (static_cast<std::size_t> (blockLimit)));
    std::vector<float*> destination (static_cast<std::size_t> (channels));
    BlockSizes sizes { seed };
    std::int64_t samplesLeft = sampleBudget;

    for (;;)
    {
        const int request = std::min (sizes.next(), blockLimit);
        if (samplesLeft < static_cast<std::int64_t> (request) * channels)
        {
            outcome.budgetSpent = true;
            return outcome;
        }
        for (int c = 0; c < channels; ++c)
            destination[static_cast<std::size_t> (c)] = blockAtEnd (buffers[static_cast<std::size_t> (c)], request);

        juce::String error;
        const int got = reader->read (destination.data(), request, error);
        if (got < -1 || got > request)
            fail ("a read returned a count outside the request", juce::String (got) + " of " + juce::String (request));
        if (got == -1)
        {
            if (error.isEmpty())
                fail ("a read failed without saying why");
            outcome.failed = true;
            outcome.error = error;
            return outcome;
        }
        if (error.isNotEmpty())
            fail ("a read that did not fail set an error", error);
        if (got == 0)
        {
            // The end: exactly the frames the header promised, unless it gave no length.
            if (promised != unknownLength && outcome.frames != promised)
                fail ("the audio ended short of its header's promise without an error",
                      juce::String (outcome.frames) + " of " + juce::String (promised));
            return outcome;
        }

        for (const auto* block : destination)
            checkBlock (block, got, request, fixedPoint, *reader);
        outcome.frames += got;
        samplesLeft -= static_cast<std::int64_t> (got) * channels;
        if (reader->framesRead() != outcome.frames)
            fail ("framesRead does not count the frames returned");
        if (promised != unknownLength && outcome.frames > promised)
            fail ("more frames than the header promises", juce::String (outcome.frames) + " of " + juce::String (promised));
    }
}

AudioReadOutcome fuzzAudioFile (const std::uint8_t* data, std::size_t size)
{
    juce::String error;
    auto reader = AudioFileReader::openMemory (data, size, error);
    return readAndCheck (std::move (reader), error, blockSeedOf (data, size));
}
} // namespace vykfuzz

// What the audio-file fuzzer does with one input, shared by the libFuzzer target and the
// replay of its regression corpus in the ordinary test suite.
#pragma once

#include "plugin/AudioFileReader.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vykfuzz
{
/** How reading one input ended. */
struct AudioReadOutcome
{
    bool opened = false;
    bool failed = false;        ///< opening or a read reported an error
    bool budgetSpent = false;   ///< reading stopped at the work limit, not at the end
    std::int64_t frames = 0;    ///< frames read
    juce::String error;         ///< the open or read error
};

/** Opens the bytes as an audio file in memory and reads every frame, in blocks of varying
    size, up to a limit of work per input. Aborts with a message on stderr when the reader
    does anything unsound (see readAndCheck). */
AudioReadOutcome fuzzAudioFile (const std::uint8_t* data, std::size_t size);

/** The seed of the block sizes fuzzAudioFile reads these bytes in. */
std::uint32_t blockSeedOf (const std::uint8_t* data, std::size_t size);

/** Checks what an open call gave (a reader and no error, or an error and no reader) and
    reads the reader to its end or to the work limit, checking every read: its count within
    the request, an error with every failure, nothing written past the frames it returns,
    finite samples within full scale from fixed-point encodings, and no more frames than
    the header promises, nor fewer without an error. The block sizes follow from seed.
    Aborts with a message on stderr on the first fault. */
AudioReadOutcome readAndCheck (std::unique_ptr<vykplugin::AudioFileReader> reader, const juce::String& openError,
                               std::uint32_t seed);
} // namespace vykfuzz

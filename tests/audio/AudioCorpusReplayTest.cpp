// Every input of the audio-file fuzzer's regression corpus once more, on every test run:
// files that crash other readers, headers that lie, files cut short, and what the fuzzer
// found. Each is read from memory, as the fuzzer reads it, and from a file, as the tools do;
// both must end the same way.
#include "AudioFuzzTargets.h"

#include <gtest/gtest.h>

#ifndef VYK_AUDIO_CORPUS
 #error "VYK_AUDIO_CORPUS must name the regression corpus folder"
#endif

TEST (AudioFuzzCorpus, EveryInputReadsSoundlyFromMemoryAndFromAFile)
{
    const juce::File corpus { VYK_AUDIO_CORPUS };
    const auto inputs = corpus.findChildFiles (juce::File::findFiles, false);
    ASSERT_GE (inputs.size(), 10);

    for (const auto& input : inputs)
    {
        SCOPED_TRACE (input.getFileName());
        juce::MemoryBlock bytes;
        ASSERT_TRUE (input.loadFileAsData (bytes));

        // The checks abort on anything unsound, which fails this test.
        const auto* data = static_cast<const std::uint8_t*> (bytes.getData());
        const auto fromMemory = vykfuzz::fuzzAudioFile (data, bytes.getSize());

        juce::String error;
        auto reader = vykplugin::AudioFileReader::open (input, error);
        const auto fromFile = vykfuzz::readAndCheck (std::move (reader), error, vykfuzz::blockSeedOf (data, bytes.getSize()));

        EXPECT_EQ (fromFile.opened, fromMemory.opened);
        EXPECT_EQ (fromFile.failed, fromMemory.failed);
        EXPECT_EQ (fromFile.error, fromMemory.error);
        EXPECT_EQ (fromFile.frames, fromMemory.frames);
    }
}

// Every input of the fuzzers' regression corpus once more, through both fuzz targets, on
// every test run: inputs that once crashed, hung or corrupted the state, and the seeds.
#include "StateFuzzTargets.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#ifndef VYK_STATE_CORPUS
 #error "VYK_STATE_CORPUS must name the regression corpus folder"
#endif

TEST (StateFuzzCorpus, EveryInputReplaysThroughBothTargets)
{
    const juce::File corpus { VYK_STATE_CORPUS };
    const auto inputs = corpus.findChildFiles (juce::File::findFiles, false);
    ASSERT_GE (inputs.size(), 20);

    for (const auto& input : inputs)
    {
        SCOPED_TRACE (input.getFileName());
        juce::MemoryBlock bytes;
        ASSERT_TRUE (input.loadFileAsData (bytes));

        // The targets abort on anything unsound, which fails this test.
        vykfuzz::fuzzStateChunk (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
        vykfuzz::fuzzPresetFile (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
    }
}

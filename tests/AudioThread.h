// A host's audio thread for tests that work on a window while audio runs.
#pragma once

#include "plugin/Processor.h"

#include <atomic>
#include <thread>

namespace vyktestaudio
{
/** Prepares the processor and processes blocks of noise on its own thread until destroyed. */
class AudioThread
{
public:
    explicit AudioThread (vykplugin::Processor& p, double rate = 48000.0, int seed = 7) : processor (p)
    {
        processor.prepareToPlay (rate, blockSize);
        thread = std::thread ([this, seed] { run (seed); });
    }

    ~AudioThread()
    {
        stop = true;
        thread.join();
        processor.releaseResources();
    }

    AudioThread (const AudioThread&) = delete;
    AudioThread& operator= (const AudioThread&) = delete;

    int blocksProcessed() const { return blocks.load(); }

private:
    static constexpr int blockSize = 256;

    void run (int seed)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (seed);
        while (! stop)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int n = 0; n < blockSize; ++n)
                    buffer.setSample (ch, n, 0.8f * (random.nextFloat() - 0.5f));
            processor.processBlock (buffer, midi);
            ++blocks;
        }
    }

    vykplugin::Processor& processor;
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};
} // namespace vyktestaudio

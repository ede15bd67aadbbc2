// The audio thread must never allocate or lock: every block of every size, engaged or
// bypassed, stereo or mono, runs with counting hooks armed.
#include "AllocationAndLockCounter.h"
#include "plugin/Processor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <vector>

using vykplugin::Processor;

namespace
{
void setParameter (Processor& p, const char* id, float plainValue)
{
    auto* param = p.parameterState.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
}
} // namespace

TEST (RealtimeSafety, CountingHooksWork)
{
    std::mutex m;
    vyktest::armCounting();
    void* volatile block = std::malloc (16);
    int* volatile object = new int (3);
    m.lock();
    m.unlock();
    const auto counts = vyktest::disarmCounting();
    std::free (block);
    delete object;
    EXPECT_EQ (counts.allocations, 2);
    EXPECT_EQ (counts.locks, 1);
}

TEST (RealtimeSafety, ProcessBlockNeitherAllocatesNorLocks)
{
    for (int id : { 8, 11, 0 })
    {
        for (int channels : { 2, 1 })
        {
            for (int blockSize : { 1, 7, 64, 511, 512, 4096 })
            {
                Processor p (id);
                p.setPlayConfigDetails (channels, channels, 48000.0, blockSize);
                p.prepareToPlay (48000.0, blockSize);
                juce::AudioBuffer<float> buffer (channels, blockSize);
                juce::MidiBuffer midi;
                midi.ensureSize (256);

                for (int block = 0; block < 40; ++block)
                {
                    // Host automation happens between blocks, outside the counted region.
                    if (id == 8)
                    {
                        setParameter (p, "bypass", (block / 10) % 2 == 1 ? 1.0f : 0.0f);
                        setParameter (p, "threshold", -50.0f + static_cast<float> (block));
                    }
                    for (int ch = 0; ch < channels; ++ch)
                        for (int n = 0; n < blockSize; ++n)
                            buffer.setSample (ch, n, 0.7f * std::sin (0.87f * static_cast<float> (block * blockSize + n)));

                    vyktest::armCounting();
                    if (block % 3 == 2)
                        p.processBlockBypassed (buffer, midi);
                    else
                        p.processBlock (buffer, midi);
                    const auto counts = vyktest::disarmCounting();

                    ASSERT_EQ (counts.allocations, 0) << "product " << id << " block size " << blockSize << " channels " << channels;
                    ASSERT_EQ (counts.locks, 0) << "product " << id << " block size " << blockSize << " channels " << channels;
                }
            }
        }
    }
}

// The processing cycle of every time product, and of one id outside the family, neither
// allocates nor locks: any block size, engaged or bypassed, stereo or mono, with parameters
// moving and hostile input.
#include "engines/EngineFactory.h"
#include "plugin/HostValues.h"
#include "plugin/Processor.h"
#include "realtime/AllocationAndLockCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using vykhosttest::setParameter;

// For every id, layout and block size, builds a fresh Processor and runs 12 blocks with parameters
// and bypass changed between them; each processBlock must neither allocate nor lock and must leave
// every sample finite.
TEST (TimeRealtime, ProcessBlockNeitherAllocatesNorLocks)
{
    for (int id = 31; id <= 49; ++id)
    {
        for (const int channels : { 2, 1 })
        {
            // Each Processor is prepared with the exact block size it will get, so 1 and 511 cover
            // a single frame and a size that is not a power of two.
            for (const int blockSize : { 1, 64, 511, 4096 })
            {
                vykplugin::Processor p (id);
                p.setPlayConfigDetails (channels, channels, 96000.0, blockSize);
                p.prepareToPlay (96000.0, blockSize);
                juce::AudioBuffer<float> buffer (channels, blockSize);
                juce::MidiBuffer midi;
                const auto& d = p.descriptor;

                for (int block = 0; block < 12; ++block)
                {
                    // Host automation happens between blocks, outside the counted region.
                    setParameter (p, "bypass", block % 5 == 4 ? 1.0f : 0.0f);
                    // Blocks 4 and 9 are bypassed (block % 5 == 4). One parameter moves per block,
                    // cycling through the descriptor and alternating maximum and minimum: with 5
                    // parameters, block 3 sets parameter 3 to its minimum.
                    const auto& spec = d.parameters[block % d.parameterCount];
                    setParameter (p, spec.id, block % 2 == 0 ? spec.maximum : spec.minimum);
                    // Every 97th sample from index 5 is NaN and every 89th from index 3 is 3e38,
                    // near the float maximum; a one-frame block holds only index 0, so it gets a
                    // plain sine.
                    for (int ch = 0; ch < channels; ++ch)
                        for (int n = 0; n < blockSize; ++n)
                            buffer.setSample (ch, n, n % 97 == 5 ? std::numeric_limits<float>::quiet_NaN()
                                                                 : (n % 89 == 3 ? 3.0e38f : 0.7f * std::sin (0.37f * static_cast<float> (block * blockSize + n))));

                    // Only processBlock runs while armed; the buffer and parameter setup above
                    // stays outside the count.
                    vyktest::armCounting();
                    p.processBlock (buffer, midi);
                    const auto counts = vyktest::disarmCounting();

                    ASSERT_EQ (counts.allocations, 0) << "product " << id << " block size " << blockSize << " channels " << channels;
                    ASSERT_EQ (counts.locks, 0) << "product " << id << " block size " << blockSize << " channels " << channels;
                    // The output must stay finite even with NaN and near-maximum input.
                    for (int ch = 0; ch < channels; ++ch)
                        for (int n = 0; n < blockSize; ++n)
                            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, n))) << "product " << id;
                }
            }
        }
    }
}

TEST (TimeRealtime, TheBlockEntryNeitherAllocatesNorLocks)
{
    // The entry the processor uses for blocks in which nothing moves.
    for (int id = 31; id <= 49; ++id)
    {
        auto engine = vykplugin::makeEngine (id);
        engine->prepare (384000.0);
        const auto d = vyksuite::describeProduct (id);
        float values[32] {};
        std::vector<float> left (4096), right (4096);
        for (int block = 0; block < 8; ++block)
        {
            // Every parameter jumps at once between its maximum and minimum on alternate blocks.
            for (int i = 0; i < d.parameterCount; ++i)
                values[i] = block % 2 == 0 ? d.parameters[i].maximum : d.parameters[i].minimum;
            for (std::size_t n = 0; n < left.size(); ++n)
                left[n] = right[n] = n % 101 == 7 ? 3.0e38f : 0.5f * std::sin (0.01f * static_cast<float> (n));

            vyktest::armCounting();
            engine->processBlock (left.data(), right.data(), static_cast<int> (left.size()), values);
            const auto counts = vyktest::disarmCounting();
            ASSERT_EQ (counts.allocations, 0) << "product " << id;
            ASSERT_EQ (counts.locks, 0) << "product " << id;
        }
    }
}

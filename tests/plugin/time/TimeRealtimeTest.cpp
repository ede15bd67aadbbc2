// The processing cycle of every time product, and of one id outside the family, neither
// allocates nor locks: any block size, engaged or bypassed, stereo or mono, with parameters
// moving and hostile input.
#include "realtime/AllocationAndLockCounter.h"
#include "plugin/Processor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
void setParameter (vykplugin::Processor& p, const char* id, float plainValue)
{
    auto* param = p.parameterState.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
}
} // namespace

TEST (TimeRealtime, ProcessBlockNeitherAllocatesNorLocks)
{
    for (int id = 31; id <= 49; ++id)
    {
        for (const int channels : { 2, 1 })
        {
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
                    const auto& spec = d.parameters[block % d.parameterCount];
                    setParameter (p, spec.id, block % 2 == 0 ? spec.maximum : spec.minimum);
                    for (int ch = 0; ch < channels; ++ch)
                        for (int n = 0; n < blockSize; ++n)
                            buffer.setSample (ch, n, n % 97 == 5 ? std::numeric_limits<float>::quiet_NaN()
                                                                 : (n % 89 == 3 ? 3.0e38f : 0.7f * std::sin (0.37f * static_cast<float> (block * blockSize + n))));

                    vyktest::armCounting();
                    p.processBlock (buffer, midi);
                    const auto counts = vyktest::disarmCounting();

                    ASSERT_EQ (counts.allocations, 0) << "product " << id << " block size " << blockSize << " channels " << channels;
                    ASSERT_EQ (counts.locks, 0) << "product " << id << " block size " << blockSize << " channels " << channels;
                    for (int ch = 0; ch < channels; ++ch)
                        for (int n = 0; n < blockSize; ++n)
                            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, n))) << "product " << id;
                }
            }
        }
    }
}

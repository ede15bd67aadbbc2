// Every time product through the real Processor against the literal cycle around the
// literal time engine: host automation, bypass switching, mono and stereo, 44.1 and 96 kHz;
// the latency-aligned dry path of the flanger and the shifter; whole reverb and echo tails.
#include "TimeCycleTestSupport.h"
#include "reference/TestSignals.h"
#include "reference/TimeTestSignals.h"

#include <gtest/gtest.h>

using namespace vyktimecycle;

namespace
{
/** Host automation at block k: a parameter moves to a new value every few blocks, bypass
    switches on and off. */
void automate (Pair& pair, int block, vykreference::Noise& noise)
{
    auto& p = pair.processor;
    const auto& d = p.descriptor;
    if (block % 7 == 3)
    {
        // Picks a parameter index by rounding: with 5 parameters and a draw giving 0.5, 0.5 × 4 +
        // 0.5 = 2.5 truncates to index 2.
        const int i = static_cast<int> ((0.5f + 0.5f * noise.next()) * static_cast<float> (d.parameterCount - 1) + 0.5f);
        const auto& spec = d.parameters[i];
        // A second draw sets where in the chosen parameter's range the new value lands.
        const float u = 0.5f + 0.5f * noise.next();
        setParameter (p, spec.id, spec.minimum + (spec.maximum - spec.minimum) * u);
    }
    // Bypass is held from block 11 to block 16 of every 23.
    if (block % 23 == 11)
        setParameter (p, "bypass", 1.0f);
    if (block % 23 == 17)
        setParameter (p, "bypass", 0.0f);
}

void compareOver (int id, int channels, double rate, double seconds)
{
    std::vector<float> left, right;
    // Products cycle through the material kinds by id, so neighbouring ids hear different
    // material.
    vykreference::makeTimeMaterial (left, right, rate, seconds, static_cast<std::uint32_t> (id), id % vykreference::timeMaterialKinds);
    Pair pair (id, channels, rate);
    vykreference::Noise noise (static_cast<std::uint32_t> (id * 3));

    // Block sizes include a single frame and 4096, so both tiny and large blocks pass through the
    // processor and the literal cycle.
    const int sizes[] = { 512, 1, 77, 4096, 256, 1000 };
    std::size_t position = 0;
    for (int block = 0; position < left.size(); ++block)
    {
        automate (pair, block, noise);
        // The final block is cut to the remaining frames.
        const auto frames = static_cast<int> (std::min<std::size_t> (static_cast<std::size_t> (sizes[block % 6]), left.size() - position));
        // Both sides receive the same block; the processor's output lands in outLeft/outRight and
        // the literal's in outLiteralLeft/outLiteralRight.
        pair.process (left.data() + position, right.data() + position, frames);
        for (int n = 0; n < frames; ++n)
        {
            const auto k = static_cast<std::size_t> (n);
            ASSERT_TRUE (closeEnough (pair.outLeft[k], pair.outLiteralLeft[k]))
                << "product " << id << " at " << rate << " Hz, " << channels << " channels, block " << block << " frame " << n << ": "
                << pair.outLeft[k] << " against " << pair.outLiteralLeft[k];
            if (channels == 2)
            {
                ASSERT_TRUE (closeEnough (pair.outRight[k], pair.outLiteralRight[k]))
                    << "product " << id << " at " << rate << " Hz, block " << block << " frame " << n;
            }
        }
        // The output peak is compared after every block, not only at the end.
        ASSERT_TRUE (closeEnough (pair.processor.outputPeak.load(), pair.literal.outputPeak)) << id << " block " << block;
        position += static_cast<std::size_t> (frames);
    }
}
} // namespace

class TimeProductInTheCycle : public testing::TestWithParam<int>
{
};

TEST_P (TimeProductInTheCycle, MatchesTheLiteralCycleWithAutomationAndBypass)
{
    compareOver (GetParam(), 2, 44100.0, 3.0);
    compareOver (GetParam(), 2, 96000.0, 2.0);
    compareOver (GetParam(), 1, 44100.0, 1.5);
    compareOver (GetParam(), 1, 96000.0, 1.0);
}

// The range is end-exclusive: ids 31 through 48.
INSTANTIATE_TEST_SUITE_P (EveryProduct, TimeProductInTheCycle, testing::Range (31, 49));

TEST (TimeCycle, FlangerAndShifterDryPathIsAlignedWithTheirLatency)
{
    for (const int id : { 42, 48 })
    {
        for (const double rate : { 44100.0, 96000.0 })
        {
            Pair pair (id, 2, rate);
            const int latency = pair.processor.getLatencySamples();
            // Product 42's latency scales with the rate, ceil(0.012 × 44100) = 530 and 1152 at 96
            // kHz, while product 48's stays 64 frames at both rates.
            EXPECT_EQ (latency, id == 42 ? static_cast<int> (std::ceil (0.012 * rate)) : 64);
            // Mix is set before pair.prepare, so preparation starts from mix 0.
            setParameter (pair.processor, "mix", 0.0f);
            pair.prepare (rate);

            std::vector<float> left, right;
            vykreference::makeTimeMaterial (left, right, rate, 1.0, 2u);
            // At mix 0 the engine's dry pair and the processor's dry path are the same delayed
            // input, so switching bypass back and forth changes nothing, bit for bit.
            std::size_t position = 0;
            for (int block = 0; position < left.size(); ++block)
            {
                // Bypass is on for two 300-frame blocks, then off for two, repeatedly.
                setParameter (pair.processor, "bypass", block % 4 < 2 ? 1.0f : 0.0f);
                const auto frames = static_cast<int> (std::min<std::size_t> (300, left.size() - position));
                pair.process (left.data() + position, right.data() + position, frames);
                for (int n = 0; n < frames; ++n)
                {
                    const auto at = position + static_cast<std::size_t> (n);
                    // The first latency frames are silent: at 44.1 kHz, frames 0 to 529 expect 0.
                    const float expectedL = at >= static_cast<std::size_t> (latency) ? left[at - static_cast<std::size_t> (latency)] : 0.0f;
                    const float expectedR = at >= static_cast<std::size_t> (latency) ? right[at - static_cast<std::size_t> (latency)] : 0.0f;
                    // ASSERT_EQ, not a tolerance: the bypassed and processed paths must be
                    // identical at mix 0.
                    ASSERT_EQ (pair.outLeft[static_cast<std::size_t> (n)], expectedL) << id << " at " << rate << " frame " << at;
                    ASSERT_EQ (pair.outRight[static_cast<std::size_t> (n)], expectedR) << id << " at " << rate << " frame " << at;
                }
                position += static_cast<std::size_t> (frames);
            }
        }
    }
}

TEST (TimeCycle, WholeTailsMatchTheLiteralCycle)
{
    // A second of material, then silence until the output has stayed below -100 dBFS for
    // half a second, at most the product's tail; every sample of the tail is compared.
    const double rate = 44100.0;
    for (const int id : { 31, 32, 33, 34, 35, 40, 36, 37, 38, 39 })
    {
        Pair pair (id, 2, rate);
        const auto& d = pair.processor.descriptor;
        // Only products that have a decay parameter get it set to 4; the others keep theirs.
        for (int i = 0; i < d.parameterCount; ++i)
            if (std::string (d.parameters[i].id) == "decay")
                setParameter (pair.processor, "decay", 4.0f);
        setParameter (pair.processor, "mix", 0.6f);

        std::vector<float> left, right;
        vykreference::makeTimeMaterial (left, right, rate, 1.0, 12u, 1);
        // Half a second, 22050 frames, of continuous quiet ends the run.
        const auto quietNeeded = static_cast<std::size_t> (0.5 * rate);
        // The run never goes past the material plus the product's reported tail length.
        const auto limit = left.size() + static_cast<std::size_t> (vyksuite::tailLengthSeconds (id) * rate);
        // After the material, 512-frame blocks of zeros keep the tail running.
        const std::vector<float> silence (512, 0.0f);

        std::size_t position = 0, quiet = 0;
        while (position < limit && quiet < quietNeeded)
        {
            const bool input = position < left.size();
            const int frames = input ? static_cast<int> (std::min<std::size_t> (512, left.size() - position)) : 512;
            pair.process (input ? left.data() + position : silence.data(), input ? right.data() + position : silence.data(), frames);
            for (int n = 0; n < frames; ++n)
            {
                const auto k = static_cast<std::size_t> (n);
                ASSERT_TRUE (closeEnough (pair.outLeft[k], pair.outLiteralLeft[k]) && closeEnough (pair.outRight[k], pair.outLiteralRight[k]))
                    << "product " << id << " frame " << position + k << ": " << pair.outLeft[k] << " against " << pair.outLiteralLeft[k];
                // 1e-5 is −100 dBFS, since 20 × log10(1e-5) = −100.
                const bool loud = std::max (std::abs (pair.outLeft[k]), std::abs (pair.outRight[k])) >= 1.0e-5f;
                // Quiet counts only consecutive frames after the material ends; any frame during
                // input or any louder frame resets it.
                quiet = (input || loud) ? 0 : quiet + 1;
            }
            position += static_cast<std::size_t> (frames);
        }
        // The tail ended inside the reported length, and it was a real tail.
        EXPECT_GE (quiet, quietNeeded) << "product " << id;
        // With one second of material at 44.1 kHz, position must pass 44100 + 22050 + 8820 =
        // 74970, so sound lasted more than about 0.2 s after the input stopped.
        EXPECT_GT (position, left.size() + quietNeeded + static_cast<std::size_t> (0.2 * rate)) << "product " << id;
    }
}

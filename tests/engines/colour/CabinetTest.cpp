// The cabinet (53): the partitioned FFT convolution against the direct form it replaces,
// the cuts and the early reflections.
#include "ColourTestSupport.h"
#include "engines/Fft.h"
#include "engines/WideVectors.h"
#include "engines/colour/PartitionedConvolver.h"
#include "reference/ColourSignals.h"

#include <gtest/gtest.h>

#include <complex>

using vyksuite::ColourEngine;
using Fft = vyksuite::Fft<double>;
using vyksuite::colour::PartitionedConvolver;
using namespace colourtest;

TEST (Cabinet, FftMatchesTheDiscreteFourierTransform)
{
    // Powers of four and of two between them (a radix-2 stage at the end), in place and from
    // one pair of arrays into another, in the wide form and the baseline.
    for (const int n : { 2, 4, 8, 16, 64, 128, 512 })
    {
        Fft fft (n);
        vykreference::Noise noise (static_cast<std::uint32_t> (n));
        std::vector<double> re (static_cast<std::size_t> (n)), im (static_cast<std::size_t> (n));
        for (int i = 0; i < n; ++i)
        {
            re[static_cast<std::size_t> (i)] = noise.next();
            im[static_cast<std::size_t> (i)] = noise.next();
        }
        auto fr = re, fi = im;
        fft.forward (fr.data(), fi.data());
        for (int k = 0; k < n; ++k)
        {
            std::complex<double> sum;
            for (int j = 0; j < n; ++j)
                sum += std::complex<double> (re[static_cast<std::size_t> (j)], im[static_cast<std::size_t> (j)])
                       * std::polar (1.0, -2.0 * M_PI * j * k / n);
            ASSERT_NEAR (fr[static_cast<std::size_t> (k)], sum.real(), 1e-11) << n << " bin " << k;
            ASSERT_NEAR (fi[static_cast<std::size_t> (k)], sum.imag(), 1e-11) << n << " bin " << k;
        }

        std::vector<double> outRe (re.size()), outIm (im.size());
        const auto keptRe = re, keptIm = im;
        fft.forward (re.data(), im.data(), outRe.data(), outIm.data());
        EXPECT_EQ (outRe, fr) << n;
        EXPECT_EQ (outIm, fi) << n;
        EXPECT_EQ (re, keptRe) << n;  // the input stays as it was
        vyksuite::allowWideVectors (false);
        auto br = re, bi = im;
        fft.forward (br.data(), bi.data());
        vyksuite::allowWideVectors (true);
        EXPECT_EQ (br, fr) << n;
        EXPECT_EQ (bi, fi) << n;

        std::vector<double> backRe (re.size()), backIm (im.size());
        fft.inverse (fr.data(), fi.data(), backRe.data(), backIm.data());
        fft.inverse (fr.data(), fi.data());
        EXPECT_EQ (backRe, fr) << n;
        EXPECT_EQ (backIm, fi) << n;
        for (int i = 0; i < n; ++i)
        {
            ASSERT_NEAR (fr[static_cast<std::size_t> (i)] / n, re[static_cast<std::size_t> (i)], 1e-14) << n;
            ASSERT_NEAR (fi[static_cast<std::size_t> (i)] / n, im[static_cast<std::size_t> (i)], 1e-14) << n;
        }
    }
}

TEST (Cabinet, PartitionedConvolutionEqualsTheDirectForm)
{
    // Impulse lengths at and around every partition edge, over material with silence,
    // impulses and full-scale bursts, with the impulse replaced halfway: frame by frame, and
    // in runs of lengths that start whole blocks, split them and run across them.
    std::vector<float> left, right;
    vykreference::makeColourMaterial (left, right, 48000.0, 2.0);
    const int runLengths[] = { 1, 31, 32, 64, 5, 100, 512, 33, 27, 256, 7, 63, 128, 65, 1024 };
    for (const bool inRuns : { false, true })
    {
        for (const int taps : { 1, 2, 31, 32, 33, 63, 64, 65, 255, 256, 257, 511, 512, 513, 1000, 1800, 2047, 2048 })
        {
            vykreference::Noise noise (static_cast<std::uint32_t> (taps));
            std::vector<float> h (static_cast<std::size_t> (taps));
            for (std::size_t j = 0; j < h.size(); ++j)
                h[j] = 4.0f * noise.next() * std::exp (-static_cast<float> (j) / 600.0f);

            PartitionedConvolver convolver;
            convolver.setImpulse (h.data(), taps);
            std::vector<double> outL (left.size()), outR (left.size());
            const std::size_t half = left.size() / 2;
            std::size_t n = 0;
            for (int r = 0; n < left.size(); ++r)
            {
                if (n == half)
                {
                    for (auto& tap : h)
                        tap = -0.5f * tap;
                    convolver.setImpulse (h.data(), taps);  // the history starts again from silence
                }
                std::size_t count = inRuns ? static_cast<std::size_t> (runLengths[r % std::size (runLengths)]) : 1;
                count = std::min (count, (n < half ? half : left.size()) - n);
                convolver.processRun (left.data() + n, right.data() + n, outL.data() + n, outR.data() + n, static_cast<int> (count));
                n += count;
            }

            double worst = 0.0;
            for (std::size_t i = 0; i < left.size(); ++i)
            {
                const std::size_t start = i < half ? 0 : half;
                double directL = 0.0, directR = 0.0;
                for (std::size_t j = 0; j < h.size() && j <= i - start; ++j)
                {
                    const double tap = i < half ? -2.0 * static_cast<double> (h[j]) : h[j];
                    directL += static_cast<double> (left[i - j]) * tap;
                    directR += static_cast<double> (right[i - j]) * tap;
                }
                worst = std::max ({ worst, std::abs (outL[i] - directL), std::abs (outR[i] - directR) });
            }
            EXPECT_LT (worst, 1.0e-9) << taps << " taps" << (inRuns ? ", in runs" : "");
        }
    }
}

TEST (Cabinet, UnitImpulseWithoutRoomIsTheCutsAlone)
{
    ColourEngine engine (53);
    engine.prepare (48000.0);
    engine.setCabinetImpulse ({});
    auto values = defaultsOf (53);
    values[2] = 0.0f;  // room
    std::vector<float> left, right;
    vykreference::makeColourMaterial (left, right, 48000.0, 1.0);
    const auto out = run (engine, left, right, values.data());

    float s0 = 0.0f, s2 = 0.0f;
    const auto low = static_cast<float> (1.0 - std::exp (-2.0 * M_PI * 70.0 / 48000.0));
    const auto high = static_cast<float> (1.0 - std::exp (-2.0 * M_PI * 8000.0 / 48000.0));
    for (std::size_t n = 0; n < left.size(); ++n)
    {
        s0 = s0 + low * (left[n] - s0);
        if (std::abs (s0) < 1e-20f)
            s0 = 0.0f;
        s2 = s2 + high * ((left[n] - s0) - s2);
        if (std::abs (s2) < 1e-20f)
            s2 = 0.0f;
        ASSERT_NEAR (out.left[n], s2, 1.0e-7f) << n;  // the output stage's (w − d) + d rounds once more
    }
}

TEST (Cabinet, EarlyReflectionsArriveAt23And31And47Milliseconds)
{
    // A click through a unit impulse with both cuts wide open: the direct sound, then the
    // first reflection (0.4·room) at 23 ms on the left and 31 ms on the right, and the
    // second (0.2·room) at 47 ms on both.
    ColourEngine engine (53);
    engine.prepare (48000.0);
    engine.setCabinetImpulse ({ 1.0f });
    auto values = defaultsOf (53);
    values[0] = 20.0f;
    values[1] = 18000.0f;
    values[2] = 1.0f;
    std::vector<float> click (3000, 0.0f);
    click[0] = 1.0f;
    const auto out = run (engine, click, click, values.data());

    const auto strongestAfter = [] (const std::vector<float>& y, std::size_t from)
    {
        std::size_t at = from;
        for (std::size_t n = from; n < from + 200; ++n)
            if (std::abs (y[n]) > std::abs (y[at]))
                at = n;
        return at;
    };
    EXPECT_EQ (strongestAfter (out.left, 1000), 1104u);   // 23 ms
    EXPECT_EQ (strongestAfter (out.right, 1400), 1488u);  // 31 ms
    EXPECT_EQ (strongestAfter (out.left, 2200), 2256u);   // 47 ms
    EXPECT_EQ (strongestAfter (out.right, 2200), 2256u);
    EXPECT_NEAR (out.left[1104] / out.left[2256], 2.0, 0.1);
}

// The analyser: its transform against the literal discrete Fourier transform, its
// calibration in dBFS, the fall of the display, and how it takes audio from the FIFO.
#include "SpectrumTestSupport.h"

#include "spectrum/Analyser.h"
#include "engines/Fft.h"

#include <complex>

using namespace vykspectrumtest;
using vykspectrum::Analyser;

namespace
{
/** X[k] = sum over j of x[j] e^(-2 pi i j k / n), term by term in double precision. */
std::vector<std::complex<double>> literalDft (const std::vector<float>& re, const std::vector<float>& im)
{
    const auto n = re.size();
    std::vector<std::complex<double>> out (n);
    for (std::size_t k = 0; k < n; ++k)
    {
        std::complex<double> sum;
        for (std::size_t j = 0; j < n; ++j)
            sum += std::complex<double> (re[j], im[j]) * std::polar (1.0, -6.283185307179586 * static_cast<double> ((j * k) % n) / static_cast<double> (n));
        out[k] = sum;
    }
    return out;
}

/** A processor of an equaliser product whose FIFO a test fills by hand. */
struct FedAnalyser
{
    explicit FedAnalyser (double rate) { processor.publishedSampleRate = rate; }

    Processor processor { 15 };
    Analyser analyser;
    int analyse() { return analyser.analyse (fifoOf (processor)); }
    float level (int bin) const { return analyser.levels()[static_cast<std::size_t> (bin)]; }
};
} // namespace

TEST (Analyser, TransformAgreesWithTheLiteralOneWithinAMillionthPerSample)
{
    for (const int size : { 2, 16, 2048 })
    {
        juce::Random random (size);
        std::vector<float> re (static_cast<std::size_t> (size)), im (re.size());
        for (std::size_t i = 0; i < re.size(); ++i)
        {
            re[i] = random.nextFloat() * 2.0f - 1.0f;
            im[i] = random.nextFloat() * 2.0f - 1.0f;
        }
        const auto expected = literalDft (re, im);

        vyksuite::Fft<float> fft (size);
        fft.forward (re.data(), im.data());
        for (std::size_t k = 0; k < re.size(); ++k)
        {
            // Normalised by the size, the spectrum of a signal within +-1 lies within +-1 too.
            const auto error = std::abs (std::complex<double> (re[k], im[k]) - expected[k]) / size;
            ASSERT_LT (error, 1.0e-6) << "size " << size << " bin " << k;
        }
    }
}

TEST (Analyser, SineOnBothChannelsReadsItsLevelInDbfs)
{
    // At 32 and 64 kHz 1 kHz falls on the centre of a bin and reads its level; at 48 and
    // 44.1 kHz it lies 0.33 and 0.44 of a bin off, where the Hann window reads it lower by
    // its scalloping loss, sinc (d) / (1 - d^2).
    const auto scallopingDb = [] (double d)
    { return d == 0.0 ? 0.0 : 20.0 * std::log10 (std::sin (3.141592653589793 * d) / (3.141592653589793 * d) / (1.0 - d * d)); };

    for (const double rate : { 32000.0, 64000.0, 48000.0, 44100.0 })
    {
        for (const double amplitudeDb : { 0.0, -20.0 })
        {
            FedAnalyser fed (rate);
            feedSine (fed.processor, 1000.0, std::pow (10.0, amplitudeDb / 20.0), 1);
            ASSERT_EQ (fed.analyse(), 1);

            const double exactBin = 1000.0 * 2048.0 / rate;
            const int nearest = static_cast<int> (std::lround (exactBin));
            const double expected = amplitudeDb + scallopingDb (std::abs (exactBin - nearest));
            EXPECT_NEAR (fed.level (nearest), expected, 0.05) << rate << " Hz, " << amplitudeDb << " dBFS";
            if (exactBin == nearest)
            {
                EXPECT_NEAR (fed.level (nearest), amplitudeDb, 0.5) << rate;
            }

            // Far from the tone the window's side lobes are down in the floor.
            EXPECT_EQ (fed.level (nearest * 4), -100.0f) << rate;
        }
    }
}

TEST (Analyser, DisplayFallsFourDbPerBlockAndOneAndAHalfPerIdleCallToTheFloor)
{
    FedAnalyser fed (32000);
    feedSine (fed.processor, 1000.0, 1.0, 1);
    fed.analyse();
    const float peak = fed.level (64);
    ASSERT_NEAR (peak, 0.0f, 0.5f);

    // A louder block is taken at once; a quieter one only as fast as the fall allows.
    feed (fed.processor, std::vector<float> (2048), std::vector<float> (2048));
    ASSERT_EQ (fed.analyse(), 1);
    EXPECT_FLOAT_EQ (fed.level (64), peak - 4.0f);

    // No block: 1.5 dB per call, down to -100 and no further.
    ASSERT_EQ (fed.analyse(), 0);
    EXPECT_FLOAT_EQ (fed.level (64), peak - 5.5f);
    for (int call = 0; call < 100; ++call)
        fed.analyse();
    for (const float level : fed.analyser.levels())
        ASSERT_EQ (level, -100.0f);
}

TEST (Analyser, TakesOnlyWholeBlocksAcrossTheCountersWrap)
{
    FedAnalyser fed (48000);
    // Counters just short of 2^32, as after a day of audio.
    fed.processor.fifoWrite = 0xfffff000u;
    fed.processor.fifoRead = 0xfffff000u;

    feedSine (fed.processor, 1000.0, 0.5, 1);
    const auto pending = std::vector<float> (2047, 0.25f);
    feed (fed.processor, pending, pending);
    EXPECT_EQ (fed.analyse(), 1);
    EXPECT_EQ (fed.processor.fifoRead.load(), 0xfffff800u);  // the partial block waits

    // The FIFO's whole capacity, eight blocks, in one call; then the producer has room again.
    const auto more = std::vector<float> (16384, 0.25f);
    feed (fed.processor, more, more);
    EXPECT_EQ (fed.processor.fifoWrite.load() - fed.processor.fifoRead.load(), 16384u);
    EXPECT_EQ (fed.analyse(), 8);
    EXPECT_EQ (fed.processor.fifoWrite.load() - fed.processor.fifoRead.load(), 0u);
    EXPECT_EQ (fed.processor.fifoRead.load(), 0xfffff800u + 16384u);
}

TEST (Analyser, AudioBeyondFloatRangeDoesNotPinTheDisplay)
{
    // Samples of 1e25 overflow the float power; the display must still come down.
    FedAnalyser fed (48000);
    const auto huge = std::vector<float> (2048, 1.0e25f);
    feed (fed.processor, huge, huge);
    fed.analyse();
    for (const float level : fed.analyser.levels())
        ASSERT_TRUE (std::isfinite (level));
    for (int call = 0; call < 120; ++call)
        fed.analyse();
    EXPECT_EQ (fed.level (10), -100.0f);
}

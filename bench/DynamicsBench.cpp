// Every product of the dynamics family inside the whole processing cycle (the real
// Processor, as a host drives it), at block 512 and 48 kHz over the example speech, with the
// literal reference of the cycle and the product's arithmetic beside it. Prints ns per
// stereo frame and the speed as a multiple of real time at 48 kHz.
//
//   vyk_dynamics_bench --benchmark_filter='cycle/9'     one product
//   vyk_dynamics_bench --benchmark_filter=ladderTracking the ladder (19) with its cut-off
//                                                        following the envelope by 2 octaves
//                                                        up or down (moving on every frame)
//   vyk_dynamics_bench --benchmark_filter=limiterWindow  the limiter's search for its window's
//                                                        largest peak alone (ring of 10 ms at
//                                                        48 or 384 kHz; window held, or moving
//                                                        on every frame)
#include "CycleBench.h"
#include "engines/dynamics/WindowPeaks.h"
#include "reference/LiteralCycle.h"
#include "reference/LiteralDynamics.h"
#include "reference/TestSignals.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

/** The example recording at 48 kHz on both channels (linear interpolation is good enough
    for timing); synthetic speech if the file cannot be read. */
const std::vector<float>& speech()
{
    static const std::vector<float> samples = [] {
        std::vector<float> out;
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (VYK_EXAMPLE_SPEECH)));
        if (reader == nullptr)
        {
            std::vector<float> right;
            vykreference::makeSpeechLikeMaterial (out, right, rate, 10.0, 3u);
            return out;
        }
        juce::AudioBuffer<float> audio (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        const double step = reader->sampleRate / rate;
        const auto frames = static_cast<std::size_t> (audio.getNumSamples() / step);
        out.resize (frames);
        for (std::size_t n = 0; n < frames; ++n)
        {
            const double position = static_cast<double> (n) * step;
            const int i = static_cast<int> (position);
            const auto fraction = static_cast<float> (position - i);
            const int next = std::min (i + 1, audio.getNumSamples() - 1);
            out[n] = audio.getSample (0, i) + (audio.getSample (0, next) - audio.getSample (0, i)) * fraction;
        }
        return out;
    }();
    return samples;
}

void cycle (benchmark::State& state)
{
    const int id = static_cast<int> (state.range (0));
    const auto owned = vykbench::makeProcessor (id);
    auto& p = *owned;
    vykbench::prepareStereo (p, rate, blockSize);
    vykbench::runProcessorCycle (state, p, speech(), speech(), blockSize);
    state.SetLabel (p.descriptor.name);
}

/** Product 19 with its envelope tracking at range(0) octaves, the rest at the defaults. */
void ladderTracking (benchmark::State& state)
{
    const auto owned = vykbench::makeProcessor (19);
    auto& p = *owned;
    auto* tracking = p.parameterState.getParameter ("tracking");
    tracking->setValueNotifyingHost (tracking->convertTo0to1 (static_cast<float> (state.range (0))));
    vykbench::prepareStereo (p, rate, blockSize);
    vykbench::runProcessorCycle (state, p, speech(), speech(), blockSize);
}

void literalCycle (benchmark::State& state)
{
    const int id = static_cast<int> (state.range (0));
    const auto& input = speech();

    const auto d = vyksuite::dynamicsCatalog (id);
    float defaults[32] {};
    for (int i = 0; i < d.parameterCount; ++i)
        defaults[i] = d.parameters[i].defaultValue;
    vykreference::LiteralCycle<vykreference::LiteralDynamicsEngine> p (d.parameterCount, defaults, false, id);
    p.prepare (rate, defaults, false);
    std::vector<float> left (blockSize), right (blockSize);
    vykbench::forEachBlock (state, input, input, blockSize, [&] (const float* in, const float*)
    {
        std::copy_n (in, blockSize, left.data());
        std::copy_n (in, blockSize, right.data());
        p.processBlock (left.data(), right.data(), blockSize, defaults, false);
        benchmark::DoNotOptimize (left.data());
    });
    vykbench::addFrameCounters (state, blockSize);
    state.SetLabel (d.name);
}
} // namespace

/** The limiter's window search alone over the speech's peaks: range(0) the rate, range(1)
    1 for a window length that changes on every frame (the look-ahead time automated). */
void limiterWindow (benchmark::State& state)
{
    const auto sampleRate = static_cast<double> (state.range (0));
    const bool moving = state.range (1) != 0;
    const auto places = static_cast<std::size_t> (std::ceil (0.01 * sampleRate)) + 1;
    vyksuite::WindowPeaks peaks;
    peaks.prepare (places);
    const auto& x = speech();
    std::size_t n = 0;
    for (auto _ : state)
    {
        float found = 0.0f;
        for (int k = 0; k < blockSize; ++k, ++n)
        {
            const std::size_t count = moving ? places / 2 + (n % 64) * (places / 200) : places / 2;
            found += peaks.writeAndFind (n % places, std::abs (x[n % x.size()]), count);
        }
        benchmark::DoNotOptimize (found);
    }
    vykbench::addFrameCounters (state, blockSize);
}

BENCHMARK (cycle)->DenseRange (0, 20);
BENCHMARK (ladderTracking)->Arg (0)->Arg (2)->Arg (-2);
BENCHMARK (limiterWindow)->ArgsProduct ({ { 48000, 384000 }, { 0, 1 } });
BENCHMARK (literalCycle)->DenseRange (2, 20);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

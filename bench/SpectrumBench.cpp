// One timer tick of the equalisers' spectrum view, as the window runs it 30 times a second:
// the analysis of up to eight FIFO blocks (two 2048-point transforms each) and a paint of the
// view at 990 x 240, separately and together, for the products with the most curve stages.
#include "plugin/Processor.h"
#include "spectrum/View.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
/** A view of a product at its design size over a FIFO holding noise; every setting moved
    away from flat, so the curves have something to show. */
struct Bench
{
    explicit Bench (int product) : processor (product)
    {
        processor.publishedSampleRate = 48000.0;
        juce::Random random (product);
        for (auto& frame : processor.spectrumFifo)
            frame = { random.nextFloat() - 0.5f, random.nextFloat() - 0.5f };
        for (int i = 0; i < processor.descriptor.parameterCount; ++i)
            processor.getParameters()[i]->setValueNotifyingHost (random.nextFloat());

        const vykspectrum::SpectrumFifo fifo { processor.spectrumFifo.data(), &processor.fifoWrite, &processor.fifoRead,
                                               &processor.publishedSampleRate };
        view = std::make_unique<vykspectrum::View> (product, processor.descriptor, fifo, &processor.bandGains,
                                                    processor.parameterState);
        view->setSize (990, 240);
    }

    /** The FIFO full again, as after a tick in which the audio thread kept up. */
    void refill() { processor.fifoWrite = processor.fifoRead.load() + vykplugin::Processor::spectrumFifoSize; }

    void paint()
    {
        juce::Graphics g (image);
        view->paint (g);
    }

    vykplugin::Processor processor;
    std::unique_ptr<vykspectrum::View> view;
    juce::Image image { juce::Image::ARGB, 990, 240, true };
};

void analyseEightBlocks (benchmark::State& state)
{
    Bench bench (static_cast<int> (state.range (0)));
    for (auto _ : state)
    {
        bench.refill();
        bench.view->analyse();
        benchmark::DoNotOptimize (bench.view->getSpectrumLevels().data());
    }
}

void paintView (benchmark::State& state)
{
    Bench bench (static_cast<int> (state.range (0)));
    for (auto _ : state)
        bench.paint();
}

void wholeTick (benchmark::State& state)
{
    Bench bench (static_cast<int> (state.range (0)));
    for (auto _ : state)
    {
        bench.refill();
        bench.view->timerCallback();
        bench.paint();
    }
}

void products (benchmark::internal::Benchmark* b)
{
    for (const int product : { 12, 15, 16, 17, 18 })
        b->Arg (product);
    b->Unit (benchmark::kMicrosecond);
}

BENCHMARK (analyseEightBlocks)->Arg (16)->Unit (benchmark::kMicrosecond);
BENCHMARK (paintView)->Apply (products);
BENCHMARK (wholeTick)->Apply (products);
} // namespace

int main (int argc, char** argv)
{
    // Fonts and images need the framework's machinery, as in a host.
    juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

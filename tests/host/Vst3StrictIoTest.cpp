// A mono track in a strict-I/O host: the host first agrees on stereo in and stereo out, then
// asks for stereo in and mono out, and calls process with two inputs and two outputs whatever
// the answer. The plug-in must refuse the mono output and keep the stereo layout, so that the
// wrapper's buffer check passes and the track gets processed audio instead of silence.
#include "plugin/Processor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
const juce::File bundle { VYK_VST3_BUNDLE };

std::unique_ptr<juce::AudioPluginInstance> loadInstance()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());
    if (types.size() != 1)
        return {};
    juce::String error;
    return format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
}
} // namespace

TEST (Vst3StrictIo, MonoTrackGetsProcessedAudio)
{
    using namespace Steinberg;
    auto instance = loadInstance();
    ASSERT_NE (instance, nullptr);
    instance->releaseResources();

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    auto* component = static_cast<Vst::IComponent*> (instance->getPlatformSpecificData());
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    ASSERT_NE (component, nullptr);
    Vst::IAudioProcessor* processor = nullptr;
    ASSERT_EQ (component->queryInterface (Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor)), kResultOk);
    component->setActive (false);

    Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo, mono = Vst::SpeakerArr::kMono;
    EXPECT_EQ (processor->setBusArrangements (&stereo, 1, &stereo, 1), kResultTrue);
    EXPECT_EQ (processor->setBusArrangements (&stereo, 1, &mono, 1), kResultFalse);
    Vst::SpeakerArrangement kept = 0;
    ASSERT_EQ (processor->getBusArrangement (Vst::kOutput, 0, kept), kResultTrue);
    EXPECT_EQ (kept, Vst::SpeakerArr::kStereo);
    ASSERT_EQ (processor->getBusArrangement (Vst::kInput, 0, kept), kResultTrue);
    EXPECT_EQ (kept, Vst::SpeakerArr::kStereo);

    const int frames = 4096;
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, frames, 48000.0 };
    ASSERT_EQ (processor->setupProcessing (setup), kResultOk);
    component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
    component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
    ASSERT_EQ (component->setActive (true), kResultOk);
    processor->setProcessing (true);

    // The track's signal on the first input; the host leaves the second one silent.
    std::vector<float> inL (frames), inR (frames, 0.0f), outL (frames, 0.0f), outR (frames, 0.0f);
    for (int n = 0; n < frames; ++n)
        inL[static_cast<size_t> (n)] = 0.5f * std::sin (2.0f * 3.14159265f * 6500.0f * static_cast<float> (n) / 48000.0f);
    float* inputs[] = { inL.data(), inR.data() };
    float* outputs[] = { outL.data(), outR.data() };
    Vst::AudioBusBuffers inBus {}, outBus {};
    inBus.numChannels = 2;
    inBus.channelBuffers32 = inputs;
    outBus.numChannels = 2;
    outBus.channelBuffers32 = outputs;
    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = frames;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    ASSERT_EQ (processor->process (data), kResultOk);

    processor->setProcessing (false);
    component->setActive (false);
    processor->release();

    // The same signal through the processor as a mono buffer: the first output channel must
    // be exactly that (the second input is silent, so the detector hears only the track).
    vykplugin::Processor reference (8);
    reference.setPlayConfigDetails (1, 1, 48000.0, frames);
    reference.prepareToPlay (48000.0, frames);
    juce::AudioBuffer<float> monoBuffer (1, frames);
    monoBuffer.copyFrom (0, 0, inL.data(), frames);
    juce::MidiBuffer midi;
    reference.processBlock (monoBuffer, midi);

    float peak = 0.0f;
    for (int n = 0; n < frames; ++n)
    {
        peak = std::max (peak, std::abs (outL[static_cast<size_t> (n)]));
        ASSERT_NEAR (outL[static_cast<size_t> (n)], monoBuffer.getSample (0, n), 1.0e-6f) << n;
    }
    EXPECT_GT (peak, 0.05f);
}

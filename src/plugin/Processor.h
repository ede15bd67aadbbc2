#pragma once

#include "../catalog/Catalog.h"
#include "../engines/Engine.h"
#include "KeyboardBridge.h"
#include "UserMessage.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vyksuite
{
class DynamicsEngine;
}

namespace vykplugin
{
template <typename E>
class Model;

using vyksuite::ProductDescriptor;
using vyksuite::ProductId;

/** The host-facing audio processor. One class serves every product of the suite: the
    product id selects the catalog record, the engine, the buses and the host parameters. */
class Processor : public juce::AudioProcessor
{
public:
    static constexpr int maxParameters = ProductDescriptor::maxParameters;
    static constexpr std::uint32_t spectrumFifoSize = 16384;
    static constexpr std::uint32_t waveformSize = 256;

    explicit Processor (ProductId id);

    /** Runs the given engine instead of the product's own; lets tests watch what the
        processing cycle hands to an engine. */
    Processor (ProductId id, std::unique_ptr<Engine> engineToUse);

    ~Processor() override;

    const juce::String getName() const override;

    void prepareToPlay (double newSampleRate, int maximumBlockSize) override;
    void releaseResources() override;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Preset files hold the same bytes as the state chunk; the largest real one is about
        12 KB, so anything above this is refused unread. */
    static constexpr std::int64_t maxPresetFileBytes = 1024 * 1024;

    /** The file a preset chosen as `chosen` is written to: its extension becomes ".vykpreset". */
    static juce::File presetFileFor (const juce::File& chosen);

    /** Writes the state to presetFileFor (chosen), replacing any file there only once the new
        one is complete. On failure shows "Save failed", sets whyNot (when given) to the
        reason and returns false; the file there before is untouched. */
    bool savePresetFile (const juce::File& chosen, juce::String* whyNot = nullptr);

    /** How loading a preset file ended. Only `loaded` changed anything; `tooLarge` and
        `wrongPreset` have shown "Wrong preset", `unreadable` (missing, a folder, a FIFO or a
        device, no permission, a read error) has shown nothing. */
    enum class PresetLoad { loaded, unreadable, tooLarge, wrongPreset };

    /** Restores a preset file of this product, whatever its extension; whyNot (when given)
        says why it was not loaded, as one clause. */
    PresetLoad loadPresetFile (const juce::File& chosen, juce::String* whyNot = nullptr);

    /** Sets every catalog parameter to its default, one host gesture each; bypass stays. */
    void resetToDefaults();

    /** The cabinet product's LOAD IR: reads an audio file (the first 65536 frames of its
        first two channels), mixes it down to mono at the current sample rate (at most 2048
        samples) and puts it in place of the cabinet with processing suspended; the name
        becomes the file's name. On failure shows "IR load failed", sets whyNot (when given)
        to the reason as one clause and returns false; the cabinet stays as it was. */
    bool loadCabinetFile (const juce::File& chosen, juce::String* whyNot = nullptr);

    /** Hands the engine the cabinet impulse resampled from cabinetRate to the current rate;
        nothing while no impulse is loaded (the engine keeps its procedural cabinet). */
    void resampleCabinet();

    /** Shows the user a failure of the preset functions; tests and command-line tools
        replace it to see or print the message. */
    UserMessage userMessage { showWarningBox };

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** The complete user state: every host parameter, the product id and, for the cabinet
        product, a loaded impulse with its name and rate. */
    juce::ValueTree buildStateTree();

    /** Smoothed value handed to the engine for catalog parameter i. */
    float getSmoothedValue (int index) const { return smoothedValues[static_cast<size_t> (index)]; }

    /** Smoothed wet amount of the bypass crossfade: 1 fully processed, 0 fully dry. */
    float getWetMix() const { return wetMix; }

    double getCurrentSampleRate() const { return sampleRate; }

    /** Whether blocks in which nothing moves go through the block path (the default) or frame
        by frame like every other block; tests and benchmarks compare the two. */
    bool blockPathEnabled = true;

private:
    static BusesProperties busesFor (ProductId id);
    /** What one block's frame loop needs to know, and the peaks it leaves. */
    struct FrameContext
    {
        float* left;
        float* right;  ///< null for a mono buffer
        int numFrames;
        bool instrument, settling, spectrum;
        float wetTarget;
        int count;
        const float* snapshot;
        juce::MidiBufferIterator nextEvent, endEvent;
        float peakIn = 0.0f, peakOut = 0.0f;
    };

    void processCycle (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool forcedBypass);

    template <typename EngineType>
    void runFrames (EngineType& eng, FrameContext& context);

    /** The block path: the same cycle for a block that starts with every smoothed value on
        its target and the bypass crossfade at exactly 0 or 1, so nothing moves within it;
        the engine gets whole runs of frames between MIDI events. */
    void runSettled (FrameContext& context);
    void runSettledFrames (FrameContext& context, int start, int frames, int latency);

    /** One MIDI event from the host (shown on the on-screen keyboard) or from the keyboard. */
    void handleMidiEvent (const juce::MidiMessageMetadata& event, bool fromHost = true);
    void takeParameterSnapshot (std::array<float, maxParameters>& snapshot) const;

    /** Replaces the cabinet impulse, its rate and name and the engine's copy while
        processing is suspended and the callback lock is held. */
    void exchangeCabinet (std::vector<float> impulse, double rate, const juce::String& name);

    /** The cabinet's entries of a state: written by buildStateTree, read before the
        parameters on a restore. */
    void addCabinetTo (juce::ValueTree& state) const;
    void restoreCabinet (const juce::ValueTree& stored);

    std::unique_ptr<Engine> engine;
    Model<vyksuite::DynamicsEngine>* dynamicsEngine = nullptr;  ///< the engine, when it is the dynamics family's
    std::array<std::atomic<float>*, maxParameters> rawValues {};
    std::array<float, maxParameters> smoothedValues {};
    std::atomic<float>* bypassValue = nullptr;
    float smoothingCoefficient = 0.001f;
    float wetMix = 1.0f;
    std::vector<float> dryDelayLeft, dryDelayRight;
    std::size_t dryWriteIndex = 0;
    /** The block path's working buffers: the engine's samples and the dry ones, sized at
        prepare-to-play. */
    std::vector<float> runLeft, runRight, runDryLeft, runDryRight;
    std::array<bool, 128> noteHeld {};
    std::array<bool, 128> noteSustained {};
    bool sustainPedal = false;
    double sampleRate = 48000.0;

public:
    /** The cabinet product's loaded impulse response (mono, empty while the engine plays its
        procedural cabinet) and the rate it was sampled at. Changed only on the message
        thread, with processing suspended. */
    double cabinetRate = 48000.0;
    std::vector<float> cabinetImpulse;

    /** Output frames for the spectrum view: written by the audio thread, consumed by the
        view, which advances fifoRead. Frames are dropped, never overwritten, when full. */
    std::array<std::array<float, 2>, spectrumFifoSize> spectrumFifo {};
    std::atomic<std::uint32_t> fifoWrite { 0 };
    std::atomic<std::uint32_t> fifoRead { 0 };
    std::atomic<double> publishedSampleRate { 48000.0 };
    std::array<std::atomic<float>, 4> bandGains {};

    const ProductId productId;
    const ProductDescriptor descriptor;
    juce::AudioProcessorValueTreeState parameterState;
    juce::MidiKeyboardState keyboardState;

    /** Message thread: shows the notes the host played on the on-screen keyboard; the window
        calls it on every tick. */
    void updateKeyboardDisplay();

    /** Published once per block for the meters (linear peaks, reduction in dB). */
    std::atomic<float> inputPeak { 0.0f };
    std::atomic<float> outputPeak { 0.0f };
    std::atomic<float> gainReduction { 0.0f };

    /** Every 8th left output sample; the oldest sits at waveformWrite modulo 256. */
    std::array<std::atomic<float>, waveformSize> waveform {};
    std::atomic<std::uint32_t> waveformWrite { 0 };

private:
    std::uint32_t sampleCounter = 0;
    std::unique_ptr<KeyboardBridge> keyboardBridge;  ///< instruments only

public:
    /** Shown under the cabinet product's panel: the loaded file's name or the stored one. */
    juce::String cabinetName { "Original procedural cabinet" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};

/** One float host parameter per catalog parameter, then "bypass". */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (ProductId id);
} // namespace vykplugin

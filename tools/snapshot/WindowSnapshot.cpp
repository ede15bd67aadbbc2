#include "WindowSnapshot.h"

#include "editor/Editor.h"
#include "plugin/AudioFileReader.h"

#include <cmath>
#include <memory>
#include <utility>

namespace vyksnapshot
{
namespace
{
constexpr int blockSize = 512;

/** Checks the input file as vyk-render does and opens it; null with error set otherwise. */
std::unique_ptr<vykplugin::AudioFileReader> openInput (const SnapshotOptions& options, juce::String& error)
{
    const auto name = "'" + options.input.getFullPathName() + "'";
    if (vyksuite::isInstrument (options.productId))
    {
        error = "product " + juce::String (options.productId) + " is an instrument and has no audio input";
        return nullptr;
    }
    juce::String reason;
    auto reader = vykplugin::AudioFileReader::open (options.input, reason);
    if (reader == nullptr)
    {
        error = "cannot read " + name + ": " + reason;
        return nullptr;
    }
    if (reader->channels() > 2)
    {
        error = name + " has " + juce::String (reader->channels()) + " channels; only mono and stereo files are supported";
        return nullptr;
    }
    const double rate = reader->sampleRate();
    if (! (rate >= 8000.0 && rate <= 768000.0))
    {
        error = name + " has an unsupported sample rate of " + juce::String (rate) + " Hz (8000 to 768000 are)";
        return nullptr;
    }
    if (reader->promisedFrames() <= 0)
    {
        error = "cannot read " + name + ": it holds no audio";
        return nullptr;
    }
    return reader;
}

/** Plays the file through the processor block by block, and gives the window (and its
    spectrum view) one timer tick per thirtieth of a second of audio, as a host playing the
    file in real time would. */
bool play (vykplugin::AudioFileReader& reader, vykplugin::Processor& processor, vykplugin::Editor& editor,
           const juce::File& input, juce::String& error)
{
    const int channels = reader.channels();
    const double rate = reader.sampleRate();
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    const double framesPerTick = rate / 30.0;
    double untilTick = framesPerTick;

    for (;;)
    {
        buffer.setSize (channels, blockSize, false, false, true);
        buffer.clear();
        juce::String reason;
        const int frames = reader.read (buffer.getArrayOfWritePointers(), blockSize, reason);
        if (frames < 0)
        {
            error = "cannot read '" + input.getFullPathName() + "': " + reason;
            return false;
        }
        if (frames == 0)
            return true;
        buffer.setSize (channels, frames, true, false, true);
        processor.processBlock (buffer, midi);
        midi.clear();

        for (untilTick -= frames; untilTick <= 0.0; untilTick += framesPerTick)
        {
            editor.timerCallback();
            if (auto* view = editor.getSpectrumView())
                view->timerCallback();
        }
    }
}
/** Loads the cabinet impulse response as LOAD IR does, into the processor as it will play:
    at the input file's rate, or at 48 kHz without one. */
bool loadImpulse (vykplugin::Processor& processor, const juce::File& impulse, bool prepared, juce::String& error)
{
    if (! prepared)
    {
        processor.setPlayConfigDetails (2, 2, 48000.0, blockSize);
        processor.prepareToPlay (48000.0, blockSize);
    }
    // The window's sentence is no line for a terminal: the reason is.
    const auto shown = std::exchange (processor.userMessage, [] (const juce::String&, const juce::String&) {});
    juce::String reason;
    const bool loaded = processor.loadCabinetFile (impulse, &reason);
    processor.userMessage = shown;
    if (! loaded)
        error = "cannot load the impulse response '" + impulse.getFullPathName() + "': " + reason;
    return loaded;
}
} // namespace

float peakForDb (float db) noexcept
{
    return db <= -90.0f ? 0.0f : std::pow (10.0f, db / 20.0f);
}

juce::Image renderWindow (const SnapshotOptions& options, juce::String& error)
{
    std::unique_ptr<vykplugin::AudioFileReader> reader;
    if (options.input != juce::File())
    {
        reader = openInput (options, error);
        if (reader == nullptr)
            return {};
    }

    vykplugin::Processor processor (options.productId);
    if (reader != nullptr)
    {
        const int channels = reader->channels();
        const auto layout = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses.add (layout);
        buses.outputBuses.add (layout);
        if (! processor.setBusesLayout (buses))
        {
            error = processor.getName() + " cannot process " + juce::String (channels) + "-channel audio";
            return {};
        }
        processor.setPlayConfigDetails (channels, channels, reader->sampleRate(), blockSize);
        processor.prepareToPlay (reader->sampleRate(), blockSize);
    }

    if (options.impulse != juce::File() && ! loadImpulse (processor, options.impulse, reader != nullptr, error))
        return {};

    // Opened as a host opens it, so the processor knows its window.
    std::unique_ptr<juce::AudioProcessorEditor> window (processor.createEditorIfNeeded());
    auto* editor = dynamic_cast<vykplugin::Editor*> (window.get());
    jassert (editor != nullptr);

    bool played = true;
    if (reader != nullptr)
        played = play (*reader, processor, *editor, options.input, error);

    juce::Image image;
    if (played)
    {
        // Given values take the place of what the file left; without a file, silence.
        if (options.inputDb || reader == nullptr)
            processor.inputPeak = peakForDb (options.inputDb.value_or (-90.0f));
        if (options.outputDb || reader == nullptr)
            processor.outputPeak = peakForDb (options.outputDb.value_or (-90.0f));
        // No timer tick runs after this: a given reduction is shown as given.
        if (options.reductionDb || reader == nullptr)
            editor->setDisplayedReduction (options.reductionDb.value_or (0.0f));

        if (options.width > 0 && options.height > 0)
            editor->setSize (options.width, options.height);
        image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    }

    processor.editorBeingDeleted (window.get());
    window.reset();
    return image;
}
} // namespace vyksnapshot

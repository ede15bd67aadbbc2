/*
 * Turns command-line options into a configured Processor and runs it as a host would, to list its
 * parameters, to save a preset without audio, or to render a file. renderFile opens the source (an
 * audio file, or a MIDI score for an instrument) and plans the outputs. It then sets the bus
 * layout, applies the preset, settings and bypass through configureProcessor, and may load an
 * impulse response. Blocks are then processed until TailWatch ends the output or no more frames
 * are needed, while each block's meters feed the RenderSummary and the optional CSV log. All
 * outputs are put in place by outputs.commit only after the loop and the preset have succeeded.
 */
#include "Renderer.h"

#include "MidiScore.h"
#include "OutputSet.h"
#include "TailWatch.h"
#include "ToolSupport.h"

#include "plugin/AudioFileReader.h"
#include "plugin/Processor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <utility>

namespace vykrender
{
namespace
{
// Prints three decimals, then drops trailing zeros and a bare point: 2.5 gives "2.500" then "2.5",
// and 10 gives "10.000", "10." then "10".
juce::String formatNumber (float value)
{
    return juce::String (value, 3).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
}

/** Applies one --set to the processor's host parameter, in display units. */
bool applySetting (vykplugin::Processor& processor, const ParameterSetting& setting, juce::String& error)
{
    // On an unknown id, the error lists the id of every ranged parameter, so the user can pick a
    // valid one.
    auto* parameter = processor.parameterState.getParameter (setting.id);
    if (parameter == nullptr)
    {
        juce::StringArray ids;
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                ids.add (ranged->getParameterID());
        error = "unknown parameter '" + setting.id + "'; valid ids: " + ids.joinIntoString (", ");
        return false;
    }

    const auto& range = parameter->getNormalisableRange();
    const auto value = static_cast<float> (setting.value);
    // The value is checked in display units against the range's own bounds before it is
    // normalised, so an out-of-range value fails with an error line.
    if (value < range.start || value > range.end)
    {
        error = "--set " + setting.id + "=" + juce::String (setting.value) + " is outside the range "
                + formatNumber (range.start) + " to " + formatNumber (range.end);
        return false;
    }

    // The gesture brackets the change as a host edit would, and setValueNotifyingHost takes the
    // normalised value: on a linear 0 to 10 range, 5 becomes 0.5.
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    parameter->endChangeGesture();
    return true;
}

/** Keeps the processor's messages for the error line while it lives, instead of showing
    them in a window. */
class CapturedMessages
{
public:
    // Installs a callback that stores "title: text" in last, and keeps the processor's previous
    // callback so the destructor can restore it.
    explicit CapturedMessages (vykplugin::Processor& p)
        : processor (p),
          previous (std::exchange (p.userMessage, [this] (const juce::String& title, const juce::String& text) { last = title + ": " + text; }))
    {
    }

    ~CapturedMessages() { processor.userMessage = previous; }

    // Copying is disabled because the installed lambda captures this, and a copy would restore the
    // callback a second time.
    CapturedMessages (const CapturedMessages&) = delete;
    CapturedMessages& operator= (const CapturedMessages&) = delete;

    juce::String last;

private:
    vykplugin::Processor& processor;
    vykplugin::UserMessage previous;
};

/** Loads the --preset file into the processor; the reason becomes the error line. */
bool applyPreset (vykplugin::Processor& processor, const juce::File& preset, juce::String& error)
{
    const CapturedMessages messages (processor);  // the window's sentence is no line for a terminal
    juce::String reason;
    // Only PresetLoad::loaded counts as success; every other outcome fails with the reason the
    // processor filled in.
    if (processor.loadPresetFile (preset, &reason) == vykplugin::Processor::PresetLoad::loaded)
        return true;
    error = "cannot load the preset '" + preset.getFullPathName() + "': " + reason;
    return false;
}

/** Loads the --ir file into the prepared processor as the LOAD IR button does; the reason
    becomes the error line. */
bool applyImpulse (vykplugin::Processor& processor, const juce::File& impulse, juce::String& error)
{
    // A default File means no impulse was asked for, which is not an error.
    if (impulse == juce::File())
        return true;
    const CapturedMessages messages (processor);
    juce::String reason;
    if (processor.loadCabinetFile (impulse, &reason))
        return true;
    error = "cannot load the impulse response '" + impulse.getFullPathName() + "': " + reason;
    return false;
}
} // namespace

bool configureProcessor (vykplugin::Processor& processor, const RenderOptions& options, juce::String& error)
{
    // The preset goes first so that each setting, and then bypass, overrides what it loaded; the
    // first failure stops the rest and keeps its error.
    if (options.preset != juce::File() && ! applyPreset (processor, options.preset, error))
        return false;
    for (const auto& setting : options.settings)
        if (! applySetting (processor, setting, error))
            return false;
    // Bypass is set straight to the top of its normalised range, without a gesture.
    if (options.bypass)
        processor.parameterState.getParameter ("bypass")->setValueNotifyingHost (1.0f);
    return true;
}

bool savePreset (vykplugin::Processor& processor, const juce::File& target, juce::String& error)
{
    const CapturedMessages messages (processor);
    juce::String reason;
    if (processor.savePresetFile (target, &reason))
        return true;
    // The error names presetFileFor(target), the path that is actually written, which may differ
    // from target in its extension.
    error = "cannot write the preset '" + vykplugin::Processor::presetFileFor (target).getFullPathName() + "': " + reason;
    return false;
}

bool savePresetOnly (const RenderOptions& options, juce::File& written, juce::String& error)
{
    // No buses, rate or blocks are set up here: the processor is only configured and its state
    // written.
    vykplugin::Processor processor (options.productId);
    if (! configureProcessor (processor, options, error) || ! applyImpulse (processor, options.impulse, error)
        || ! savePreset (processor, options.savePreset, error))
        return false;
    // Reports the file name derived from the target, not the name that was given.
    written = vykplugin::Processor::presetFileFor (options.savePreset);
    return true;
}

juce::String describeParameters (int productId)
{
    vykplugin::Processor processor (productId);
    juce::String text;
    text << "Parameters of " << processor.getName() << " (product " << productId << "):\n";
    // Columns at least 12 wide, wider when a name needs it.
    int idWidth = 12, nameWidth = 12;
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            // First pass: each column grows to its longest entry plus one space, so a 15-character
            // id makes idWidth 16 and shorter ids leave it at 12.
            idWidth = std::max (idWidth, ranged->getParameterID().length() + 1);
            nameWidth = std::max (nameWidth, ranged->getName (64).length() + 1);
        }
    // Both passes skip parameters that are not ranged, so the widths fit exactly the rows written
    // here.
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr)
            continue;
        const auto& range = ranged->getNormalisableRange();
        const int index = p->getParameterIndex();
        // The unit comes from the descriptor entry at the parameter's index; past parameterCount
        // it is empty.
        const char* unit = index < processor.descriptor.parameterCount ? processor.descriptor.parameters[index].unit : "";
        text << "  " << ranged->getParameterID().paddedRight (' ', idWidth) << ranged->getName (64).paddedRight (' ', nameWidth)
             << formatNumber (range.start) << " to " << formatNumber (range.end)
             << ", default " << formatNumber (range.convertFrom0to1 (ranged->getDefaultValue()));
        if (juce::String (unit).isNotEmpty())
            text << " " << unit;
        text << "\n";
    }
    return text;
}

namespace
{
/** Where the audio of a render comes from: an audio file, or silence under a MIDI score. */
struct RenderSource
{
    // On success openSource sets only reader for an audio file and only score for an instrument;
    // the render tells the two cases apart by which one is non-null.
    std::unique_ptr<vykplugin::AudioFileReader> reader;
    std::unique_ptr<MidiScore> score;
    juce::String name;
    int channels = 0;
    double rate = 0.0;
};

bool openSource (const RenderOptions& options, RenderSource& source, juce::String& error)
{
    // An instrument renders silence under the score, at the rate and channel count the options
    // give.
    if (vyksuite::isInstrument (options.productId))
    {
        if (options.midi == juce::File())
        {
            error = "product " + juce::String (options.productId) + " is an instrument and has no audio input: give it a MIDI file with --midi";
            return false;
        }
        source.name = options.midi.getFileName();
        source.rate = options.midiRate;
        source.channels = options.midiChannels;
        // MidiScore::load fills in error itself, so a null score just passes the failure up.
        source.score = MidiScore::load (options.midi, source.rate, error);
        return source.score != nullptr;
    }

    const auto inputName = "'" + options.input.getFullPathName() + "'";
    juce::String reason;
    source.name = options.input.getFileName();
    source.reader = vykplugin::AudioFileReader::open (options.input, reason);
    if (source.reader == nullptr)
    {
        error = "cannot read " + inputName + ": " + reason;
        return false;
    }
    source.channels = source.reader->channels();
    if (source.channels > 2)
    {
        error = inputName + " has " + juce::String (source.channels) + " channels; only mono and stereo files are supported";
        return false;
    }
    source.rate = source.reader->sampleRate();
    // Written as a negated range test, so a NaN rate fails too.
    if (! (source.rate >= 8000.0 && source.rate <= 768000.0))
    {
        error = inputName + " has an unsupported sample rate of " + juce::String (source.rate) + " Hz (8000 to 768000 are)";
        return false;
    }
    // promisedFrames is only what the file claims; the loop finds the true end when a read comes
    // back short.
    if (source.reader->promisedFrames() <= 0)
    {
        error = "cannot read " + inputName + ": it holds no audio";
        return false;
    }
    return true;
}
} // namespace

bool renderFile (const RenderOptions& options, RenderSummary& summary, juce::String& error,
                 const std::function<void (double)>& progress)
{
    RenderSource source;
    if (! openSource (options, source, error))
        return false;
    const int channels = source.channels;
    const double rate = source.rate;
    const auto inputName = "'" + (source.score != nullptr ? options.midi : options.input).getFullPathName() + "'";

    OutputSet outputs;
    if (! outputs.plan (options, error))
        return false;

    vykplugin::Processor processor (options.productId);
    const auto layout = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout buses;
    // Instruments get no input bus; both buses use the source's layout.
    if (vyksuite::hasInputBus (options.productId))
        buses.inputBuses.add (layout);
    buses.outputBuses.add (layout);
    if (! processor.setBusesLayout (buses))
    {
        error = processor.getName() + " cannot process " + juce::String (channels) + "-channel audio";
        return false;
    }

    if (! configureProcessor (processor, options, error))
        return false;

    // An impulse response is loaded into the running processor, at the rate it will play at,
    // as a host's LOAD IR would; the prepare below hands the engine the very same copy.
    const int blockSize = options.blockSize;
    // An instrument is given zero input channels.
    processor.setPlayConfigDetails (source.reader != nullptr ? channels : 0, channels, rate, blockSize);
    if (options.impulse != juce::File())
    {
        processor.prepareToPlay (rate, blockSize);
        if (! applyImpulse (processor, options.impulse, error))
            return false;
        summary.cabinet = processor.cabinetName + " (" + juce::String (processor.cabinetImpulse.size()) + " samples at "
                          + juce::String (rate, 0) + " Hz)";
    }

    // Every output is written beside its target and only put in place once all of them are
    // complete, so a failure leaves the user's files as they were.
    if (! outputs.create (error))
        return false;
    // The writer takes ownership of the stream only when it is created, so on failure the stream
    // is deleted here.
    vyktools::ForwardingStream* wavStream = new vyktools::ForwardingStream (outputs.audio->stream());
    std::unique_ptr<juce::AudioFormatWriter> writer (
        juce::WavAudioFormat().createWriterFor (wavStream, rate, static_cast<unsigned int> (channels), 32, {}, 0));
    if (writer == nullptr)
    {
        delete wavStream;
        error = "cannot write '" + options.output.getFullPathName() + "'";
        return false;
    }
    // One CSV row per processed block follows this header.
    if (outputs.log != nullptr)
        outputs.log->stream() << "block,time_s,input_peak,output_peak,gain_reduction_db\n";

    processor.prepareToPlay (rate, blockSize);

    // A product with latency is run that many frames longer, and its first frames are
    // dropped, so the output lines up with the input (unless the user keeps the latency).
    summary.latencySamples = std::max (0, processor.getLatencySamples());
    summary.latencyKept = options.keepLatency;
    // With keepLatency nothing is dropped, though latencySamples still reports the product's
    // latency.
    const juce::int64 latency = options.keepLatency ? 0 : summary.latencySamples;
    summary.tailLimitSeconds = options.tailSeconds.value_or (processor.getTailLengthSeconds());
    // A tail length from the options overrides the product's own: 2 s at 48 kHz gives 96000 tail
    // frames.
    const auto tailFrames = static_cast<juce::int64> (std::llround (summary.tailLimitSeconds * rate));

    // The output ends tailFrames after the input (or the last MIDI event) at the latest,
    // sooner once it has gone quiet.
    TailWatch tail (rate);
    // -1 means the input's end is not known yet; the file is read only while it stays negative.
    juce::int64 inputFrames = -1;
    if (source.score != nullptr)
    {
        inputFrames = source.score->lastEventFrame();
        // A score's tail may start at frame 0, but quiet can end it only once the score has
        // finished.
        tail.limit (0, inputFrames + tailFrames);
    }

    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    double reductionSum = 0.0;
    juce::int64 readPosition = 0, written = 0;
    const auto started = juce::Time::getMillisecondCounterHiRes();

    for (int block = 0; ! tail.hasEnded(); ++block)
    {
        // Restores a full block without reallocating, because the last short block may have shrunk
        // the buffer.
        buffer.setSize (channels, blockSize, false, false, true);
        buffer.clear();
        int frames = blockSize;
        if (source.reader != nullptr && inputFrames < 0)
        {
            juce::String reason;
            const int read = source.reader->read (buffer.getArrayOfWritePointers(), blockSize, reason);
            if (read < 0)
            {
                error = "cannot read " + inputName + ": " + reason;
                return false;
            }
            // A short read marks the end: at readPosition 1024, a read of 100 sets inputFrames to
            // 1124, and the tail ends at the latest tailFrames later. A read of 0 keeps a full
            // silent block.
            if (read < blockSize)
            {
                inputFrames = readPosition + read;
                tail.limit (inputFrames, inputFrames + tailFrames);
                // The input's last block is processed as it is, as a host would.
                frames = read > 0 ? read : frames;
            }
        }
        // No more than the longest output can still use.
        if (tail.isLimited() && readPosition >= inputFrames)
        {
            // Counts the input frames still worth feeding: the output's end, plus the dropped
            // latency, minus what was fed. With an end of 1000, a latency of 64 and 1000 frames
            // fed, 64 remain.
            const auto needed = tail.end() + latency - readPosition;
            if (needed <= 0)
                break;
            frames = static_cast<int> (std::min<juce::int64> (frames, needed));
        }
        // Shrinks the buffer to frames, keeping the samples already read.
        buffer.setSize (channels, frames, true, false, true);
        if (source.score != nullptr)
            source.score->fill (midi, readPosition, frames);

        processor.processBlock (buffer, midi);
        midi.clear();

        const float inPeak = processor.inputPeak.load();
        const float outPeak = processor.outputPeak.load();
        const float reduction = processor.gainReduction.load();
        summary.inputPeak = std::max (summary.inputPeak, inPeak);
        summary.maxReductionDb = std::max (summary.maxReductionDb, static_cast<double> (reduction));
        // Weighting by frames makes the mean a per-frame mean: 512 frames at 3 dB and 512 at 1 dB
        // average 2 dB.
        reductionSum += static_cast<double> (reduction) * frames;

        if (outputs.log != nullptr)
            outputs.log->stream() << block << "," << juce::String (static_cast<double> (readPosition) / rate, 6) << ","
                                  << juce::String (inPeak, 7) << "," << juce::String (outPeak, 7) << ","
                                  << juce::String (reduction, 4) << "\n";

        // The first frames of a block may still be latency; what follows is output frame
        // `written` on.
        const auto skip = static_cast<int> (std::clamp<juce::int64> (latency - readPosition, 0, frames));
        const bool armed = source.score == nullptr || source.score->finished();
        // Counted in output frames from written. With a latency of 700 and blocks of 512, the
        // first block skips all its frames and the second skips 188.
        const int toWrite = tail.framesToKeep (buffer.getArrayOfReadPointers(), channels, skip, frames - skip, written, armed);
        for (int c = 0; c < channels; ++c)
            summary.outputPeak = std::max (summary.outputPeak, buffer.getMagnitude (c, skip, toWrite));
        if (toWrite > 0 && ! writer->writeFromAudioSampleBuffer (buffer, skip, toWrite))
        {
            juce::String reason;
            // finish is called to obtain the stream's reason; nothing has been committed, so the
            // targets stay as they were.
            outputs.audio->finish (reason);
            error = "cannot write '" + options.output.getFullPathName() + "': " + reason;
            return false;
        }
        written += toWrite;
        readPosition += frames;

        // For a score, the total is the last event's frame plus one, so an event at frame 0 still
        // gives a positive total.
        const auto expected = source.reader != nullptr ? source.reader->promisedFrames() : inputFrames + 1;
        if (progress && block % 64 == 0 && expected > 0)
            progress (std::min (1.0, static_cast<double> (written) / static_cast<double> (expected)));
    }
    if (progress)
        progress (1.0);
    processor.releaseResources();

    summary.processingSeconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    summary.durationSeconds = static_cast<double> (written) / rate;
    summary.inputSeconds = static_cast<double> (inputFrames) / rate;
    summary.tailSeconds = static_cast<double> (std::max<juce::int64> (0, written - inputFrames)) / rate;
    // Divided by every frame fed, to match how reductionSum was weighted.
    summary.meanReductionDb = readPosition > 0 ? reductionSum / static_cast<double> (readPosition) : 0.0;
    summary.channels = channels;
    summary.sampleRate = rate;
    summary.midiEvents = source.score != nullptr ? source.score->eventCount() : 0;
    summary.note = source.reader != nullptr ? source.reader->note() : juce::String();

    writer.reset();  // writes the header's lengths
    juce::MemoryBlock presetBytes;
    if (outputs.preset != nullptr)
    {
        // The state is taken after the render, so the preset holds what the processor ended with.
        processor.getStateInformation (presetBytes);
        outputs.preset->stream().write (presetBytes.getData(), presetBytes.getSize());
    }
    return outputs.commit (error);
}
} // namespace vykrender

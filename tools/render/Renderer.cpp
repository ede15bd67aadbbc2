#include "Renderer.h"

#include "plugin/Processor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <filesystem>
#include <utility>

namespace vykrender
{
namespace
{
juce::String formatNumber (float value)
{
    return juce::String (value, 3).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
}

/** Applies one --set to the processor's host parameter, in display units. */
bool applySetting (vykplugin::Processor& processor, const ParameterSetting& setting, juce::String& error)
{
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
    if (value < range.start || value > range.end)
    {
        error = "--set " + setting.id + "=" + juce::String (setting.value) + " is outside the range "
                + formatNumber (range.start) + " to " + formatNumber (range.end);
        return false;
    }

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
    explicit CapturedMessages (vykplugin::Processor& p)
        : processor (p),
          previous (std::exchange (p.userMessage, [this] (const juce::String& title, const juce::String& text) { last = title + ": " + text; }))
    {
    }

    ~CapturedMessages() { processor.userMessage = previous; }

    CapturedMessages (const CapturedMessages&) = delete;
    CapturedMessages& operator= (const CapturedMessages&) = delete;

    juce::String last;

private:
    vykplugin::Processor& processor;
    vykplugin::UserMessage previous;
};

/** Loads the --preset file into the processor; its messages become the error line. */
bool applyPreset (vykplugin::Processor& processor, const juce::File& preset, juce::String& error)
{
    if (! preset.existsAsFile())
    {
        error = "cannot read the preset '" + preset.getFullPathName() + "': no such file";
        return false;
    }

    CapturedMessages messages (processor);
    const auto result = processor.loadPresetFile (preset);
    const auto& message = messages.last;

    using Load = vykplugin::Processor::PresetLoad;
    switch (result)
    {
        case Load::loaded: return true;
        case Load::unreadable: error = "cannot read the preset '" + preset.getFullPathName() + "'"; break;
        case Load::tooLarge:
            error = "'" + preset.getFullPathName() + "' is too large to be a preset (over 1 MiB); " + message;
            break;
        case Load::wrongPreset:
            error = "'" + preset.getFullPathName() + "' is not a preset of " + processor.getName() + "; " + message;
            break;
    }
    return false;
}

bool sameFile (const juce::File& a, const juce::File& b)
{
    std::error_code ec;
    if (std::filesystem::equivalent (a.getFullPathName().toStdString(), b.getFullPathName().toStdString(), ec))
        return true;
    return a == b;
}
} // namespace

bool configureProcessor (vykplugin::Processor& processor, const RenderOptions& options, juce::String& error)
{
    if (options.preset != juce::File() && ! applyPreset (processor, options.preset, error))
        return false;
    for (const auto& setting : options.settings)
        if (! applySetting (processor, setting, error))
            return false;
    if (options.bypass)
        processor.parameterState.getParameter ("bypass")->setValueNotifyingHost (1.0f);
    return true;
}

bool savePreset (vykplugin::Processor& processor, const juce::File& target, juce::String& error)
{
    const CapturedMessages messages (processor);
    const bool saved = processor.savePresetFile (target);
    if (! saved)
        error = "cannot write the preset '" + vykplugin::Processor::presetFileFor (target).getFullPathName() + "'";
    return saved;
}

bool savePresetOnly (const RenderOptions& options, juce::File& written, juce::String& error)
{
    vykplugin::Processor processor (options.productId);
    if (! configureProcessor (processor, options, error) || ! savePreset (processor, options.savePreset, error))
        return false;
    written = vykplugin::Processor::presetFileFor (options.savePreset);
    return true;
}

juce::String describeParameters (int productId)
{
    vykplugin::Processor processor (productId);
    juce::String text;
    text << "Parameters of " << processor.getName() << " (product " << productId << "):\n";
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr)
            continue;
        const auto& range = ranged->getNormalisableRange();
        const int index = p->getParameterIndex();
        const char* unit = index < processor.descriptor.parameterCount ? processor.descriptor.parameters[index].unit : "";
        text << "  " << ranged->getParameterID().paddedRight (' ', 12) << ranged->getName (64).paddedRight (' ', 12)
             << formatNumber (range.start) << " to " << formatNumber (range.end)
             << ", default " << formatNumber (range.convertFrom0to1 (ranged->getDefaultValue()));
        if (juce::String (unit).isNotEmpty())
            text << " " << unit;
        text << "\n";
    }
    return text;
}

bool renderFile (const RenderOptions& options, RenderSummary& summary, juce::String& error,
                 const std::function<void (double)>& progress)
{
    if (vyksuite::isInstrument (options.productId))
    {
        error = "product " + juce::String (options.productId) + " is an instrument and has no audio input";
        return false;
    }
    if (! options.input.existsAsFile())
    {
        error = "cannot read '" + options.input.getFullPathName() + "': no such file";
        return false;
    }
    if (sameFile (options.input, options.output))
    {
        error = "refusing to overwrite the input file '" + options.input.getFullPathName() + "'";
        return false;
    }

    juce::AudioFormatManager formats;
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (options.input));
    if (reader == nullptr)
    {
        error = "cannot read '" + options.input.getFullPathName() + "': not a WAV, AIFF or FLAC audio file";
        return false;
    }

    const int channels = static_cast<int> (reader->numChannels);
    if (channels < 1 || channels > 2)
    {
        error = "'" + options.input.getFullPathName() + "' has " + juce::String (channels)
                + " channels; only mono and stereo files are supported";
        return false;
    }
    const double rate = reader->sampleRate;
    if (! (rate >= 8000.0 && rate <= 768000.0))
    {
        error = "'" + options.input.getFullPathName() + "' has an unsupported sample rate of " + juce::String (rate) + " Hz";
        return false;
    }

    vykplugin::Processor processor (options.productId);
    const auto layout = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (layout);
    buses.outputBuses.add (layout);
    if (! processor.setBusesLayout (buses))
    {
        error = processor.getName() + " cannot process " + juce::String (channels) + "-channel audio";
        return false;
    }

    if (! configureProcessor (processor, options, error))
        return false;

    // Everything is written to temporary files first and moved into place at the end, so a
    // failed render leaves nothing behind.
    juce::TemporaryFile outputTemp (options.output);
    std::unique_ptr<juce::AudioFormatWriter> writer;
    {
        auto stream = outputTemp.getFile().createOutputStream();
        if (stream == nullptr || ! options.output.getParentDirectory().isDirectory())
        {
            error = "cannot write '" + options.output.getFullPathName() + "'";
            return false;
        }
        juce::WavAudioFormat wav;
        writer.reset (wav.createWriterFor (stream.get(), rate, static_cast<unsigned int> (channels), 32, {}, 0));
        if (writer == nullptr)
        {
            error = "cannot write '" + options.output.getFullPathName() + "'";
            return false;
        }
        stream.release();  // the writer owns it now
    }

    std::unique_ptr<juce::TemporaryFile> logTemp;
    std::unique_ptr<juce::FileOutputStream> log;
    if (options.meterLog != juce::File())
    {
        logTemp = std::make_unique<juce::TemporaryFile> (options.meterLog);
        log = logTemp->getFile().createOutputStream();
        if (log == nullptr || ! options.meterLog.getParentDirectory().isDirectory())
        {
            error = "cannot write the meter log '" + options.meterLog.getFullPathName() + "'";
            return false;
        }
        *log << "block,time_s,input_peak,output_peak,gain_reduction_db\n";
    }

    const int blockSize = options.blockSize;
    processor.setPlayConfigDetails (channels, channels, rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    // A product with latency gets that many extra frames at the end, and its first frames
    // are dropped, so the output lines up with the input.
    const auto latency = static_cast<juce::int64> (std::max (0, processor.getLatencySamples()));
    const juce::int64 totalFrames = reader->lengthInSamples;
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;

    double reductionSum = 0.0;
    juce::int64 readPosition = 0, written = 0;
    const auto started = juce::Time::getMillisecondCounterHiRes();

    for (int block = 0; written < totalFrames; ++block)
    {
        const int frames = static_cast<int> (std::min<juce::int64> (blockSize, totalFrames + latency - readPosition));
        buffer.setSize (channels, frames, false, false, true);
        buffer.clear();
        const auto toRead = static_cast<int> (std::clamp<juce::int64> (totalFrames - readPosition, 0, frames));
        if (toRead > 0 && ! reader->read (&buffer, 0, toRead, readPosition, true, channels > 1))
        {
            error = "cannot read '" + options.input.getFullPathName() + "': the file is damaged";
            return false;
        }

        processor.processBlock (buffer, midi);
        midi.clear();

        const float inPeak = processor.inputPeak.load();
        const float outPeak = processor.outputPeak.load();
        const float reduction = processor.gainReduction.load();
        summary.inputPeak = std::max (summary.inputPeak, inPeak);
        summary.outputPeak = std::max (summary.outputPeak, outPeak);
        summary.maxReductionDb = std::max (summary.maxReductionDb, static_cast<double> (reduction));
        reductionSum += static_cast<double> (reduction) * frames;

        if (log != nullptr)
            *log << block << "," << juce::String (static_cast<double> (readPosition) / rate, 6) << ","
                 << juce::String (inPeak, 7) << "," << juce::String (outPeak, 7) << "," << juce::String (reduction, 4) << "\n";

        // Skip the latency at the start; never write past the input's length.
        const juce::int64 skip = std::clamp<juce::int64> (latency - readPosition, 0, frames);
        const auto toWrite = static_cast<int> (std::min<juce::int64> (frames - skip, totalFrames - written));
        if (toWrite > 0 && ! writer->writeFromAudioSampleBuffer (buffer, static_cast<int> (skip), toWrite))
        {
            error = "cannot write '" + options.output.getFullPathName() + "'";
            return false;
        }
        written += toWrite;
        readPosition += frames;

        if (progress && (block % 64 == 0 || written == totalFrames))
            progress (totalFrames > 0 ? static_cast<double> (written) / static_cast<double> (totalFrames) : 1.0);
    }
    processor.releaseResources();

    summary.processingSeconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    summary.durationSeconds = static_cast<double> (totalFrames) / rate;
    summary.meanReductionDb = totalFrames > 0 ? reductionSum / static_cast<double> (totalFrames + latency) : 0.0;
    summary.channels = channels;
    summary.sampleRate = rate;

    writer.reset();  // flushes and closes the file
    bool logOk = true;
    if (log != nullptr)
    {
        log->flush();
        logOk = log->getStatus().wasOk();
        log.reset();
    }
    if (! logOk)
    {
        error = "cannot write the meter log '" + options.meterLog.getFullPathName() + "'";
        return false;
    }
    // The preset is written once everything else has worked, so a failed render leaves no
    // preset behind either.
    if (options.savePreset != juce::File() && ! savePreset (processor, options.savePreset, error))
        return false;
    if (! outputTemp.overwriteTargetFileWithTemporary())
    {
        error = "cannot write '" + options.output.getFullPathName() + "'";
        return false;
    }
    if (logTemp != nullptr && ! logTemp->overwriteTargetFileWithTemporary())
    {
        error = "cannot write the meter log '" + options.meterLog.getFullPathName() + "'";
        return false;
    }
    return true;
}
} // namespace vykrender

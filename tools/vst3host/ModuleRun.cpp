#include "ModuleRun.h"

#include "HostReport.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <iostream>
#include <memory>

#if JUCE_LINUX
 #include <dlfcn.h>
#endif

namespace juce
{
// The framework's own message pump step; the public loop helpers need modal loops, which
// the plug-ins are built without.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace vykhost
{
namespace
{
/** The file the framework's hosting loads for a module. Windows hosts accept a bundle
    folder and load its Contents/x86_64-win/NAME.vst3; the framework's Windows hosting only
    takes that file itself, so the bundle is opened here as a Windows host opens it. */
juce::File moduleFile (const juce::File& bundle)
{
#if JUCE_WINDOWS
    if (bundle.isDirectory())
        return bundle.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (bundle.getFileName());
#endif
    return bundle;
}

std::unique_ptr<juce::AudioPluginInstance> loadModule (const RunOptions& options, juce::PluginDescription& description, juce::String& error)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    const auto module = moduleFile (options.bundle);
    format.findAllTypesForFile (types, module.getFullPathName());
    if (types.size() != 1)
    {
        error = "found " + juce::String (types.size()) + " plug-ins in " + module.getFullPathName() + ", expected 1";
        return {};
    }
    description = *types[0];
    auto instance = format.createInstanceFromDescription (description, options.sampleRate, options.blockSize, error);
    if (instance == nullptr && error.isEmpty())
        error = "the module did not create an instance";
    return instance;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (100) == name)
            return p;
    return nullptr;
}

/** Adds the notes' on and off events that fall into the block starting at frame start, at
    their frames within it. */
void addNoteEvents (juce::MidiBuffer& midi, const std::vector<NoteSetting>& notes, double sampleRate, int start, int frames)
{
    const auto inBlock = [&] (double seconds, const juce::MidiMessage& message)
    {
        const auto frame = static_cast<juce::int64> (std::llround (seconds * sampleRate));
        if (frame >= start && frame < static_cast<juce::int64> (start) + frames)
            midi.addEvent (message, static_cast<int> (frame - start));
    };
    for (const auto& note : notes)
    {
        inBlock (note.start, juce::MidiMessage::noteOn (1, note.key, static_cast<juce::uint8> (note.velocity)));
        inBlock (note.start + note.length, juce::MidiMessage::noteOff (1, note.key));
    }
}

/** Runs the processor over the whole file, block by block, into a 32-bit float WAV. */
bool processFile (juce::AudioPluginInstance& plugin, const RunOptions& options, const juce::File& output, juce::String& error)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (options.input));
    if (reader == nullptr)
        return error = "cannot read " + options.input.getFullPathName(), false;
    if (reader->numChannels < 1 || reader->numChannels > 2)
        return error = "the input must be mono or stereo", false;

    const auto length = static_cast<int> (reader->lengthInSamples);
    juce::AudioBuffer<float> signal (2, length);
    reader->read (&signal, 0, length, 0, true, true);
    if (reader->numChannels == 1)
        signal.copyFrom (1, 0, signal, 0, 0, length);

    // The module keeps the stereo layout it was created with (no input for instruments).
    plugin.prepareToPlay (options.sampleRate, options.blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < length; start += options.blockSize)
    {
        const int frames = juce::jmin (options.blockSize, length - start);
        juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, start, frames);
        addNoteEvents (midi, options.notes, options.sampleRate, start, frames);
        plugin.processBlock (block, midi);
        midi.clear();
    }
    plugin.releaseResources();

    output.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream (output.createOutputStream());
    std::unique_ptr<juce::AudioFormatWriter> writer (
        stream == nullptr ? nullptr : wav.createWriterFor (stream.get(), options.sampleRate, 2, 32, {}, 0));
    if (writer == nullptr)
        return error = "cannot write " + output.getFullPathName(), false;
    stream.release(); // the writer owns it now
    if (! writer->writeFromAudioSampleBuffer (signal, 0, length))
        return error = "cannot write " + output.getFullPathName(), false;
    return true;
}

#if JUCE_LINUX
/** A DAW's toolkit keeps going after an X error; Xlib alone would end the process at the
    first one, and a bare virtual display lacks window-manager properties the framework's
    host side asks for. */
void carryOnAfterXErrors()
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);
    if (void* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
        if (auto* set = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
            set ([] (void*, void*) { return 0; });
}
#endif

/** Delivers the window system's and the framework's messages for a while, as a host's
    event loop would between opening a window and closing it. */
void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (5);
}

/** Opens the window on the desktop, lets it show and paint, and closes it. */
juce::String openAndCloseEditor (juce::AudioPluginInstance& plugin)
{
    if (! plugin.hasEditor())
        return "none";
#if JUCE_LINUX
    carryOnAfterXErrors();
#endif
    std::unique_ptr<juce::AudioProcessorEditor> window (plugin.createEditorIfNeeded());
    if (window == nullptr)
        return "failed to open";
    window->addToDesktop (0);
    window->setVisible (true);
    pumpMessages (500);
    const auto size = juce::String (window->getWidth()) + "x" + juce::String (window->getHeight());
    const bool shown = window->getPeer() != nullptr;
    window.reset();
    pumpMessages (100);
    const bool closed = plugin.getActiveEditor() == nullptr;
    return "opened " + size + (shown ? " on the desktop" : " without a desktop window") + (closed ? ", closed" : ", still open");
}
} // namespace

bool runModule (const RunOptions& options, juce::String& error)
{
    juce::PluginDescription description;
    auto plugin = loadModule (options, description, error);
    if (plugin == nullptr)
        return false;
    if (! options.outputFolder.createDirectory())
        return error = "cannot create " + options.outputFolder.getFullPathName(), false;

    if (options.loadState != juce::File())
    {
        juce::MemoryBlock state;
        if (! options.loadState.loadFileAsData (state))
            return error = "cannot read " + options.loadState.getFullPathName(), false;
        plugin->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    }
    for (const auto& setting : options.settings)
    {
        auto* parameter = findParameter (*plugin, setting.name);
        if (parameter == nullptr)
            return error = "the module has no parameter named '" + setting.name + "'", false;
        parameter->setValueNotifyingHost (parameter->getValueForText (setting.text));
    }

    HostReport report;
    describeModule (report, description, *plugin);

    if (options.input != juce::File() && ! processFile (*plugin, options, options.outputFolder.getChildFile ("output.wav"), error))
        return false;

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    if (! options.outputFolder.getChildFile ("state.bin").replaceWithData (state.getData(), state.getSize()))
        return error = "cannot write state.bin", false;

    // A second instance restores the state and must store the same bytes and show the same
    // values: what a host relies on when it reopens a session.
    juce::PluginDescription unused;
    auto restored = loadModule (options, unused, error);
    if (restored == nullptr)
        return false;
    restored->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    juce::MemoryBlock restoredState;
    restored->getStateInformation (restoredState);
    const bool sameBytes = restoredState == state;
    const bool sameValues = describeValues (*restored) == describeValues (*plugin);
    report.add ("state", juce::String (state.getSize()) + " bytes");
    report.add ("state restored", juce::String (sameBytes ? "same bytes" : "different bytes") + ", "
                                      + (sameValues ? "same values" : "different values"));
    restored.reset();

    bool editorWorked = true;
    if (options.openEditor)
    {
        const auto editor = openAndCloseEditor (*plugin);
        editorWorked = editor == "none" || (editor.startsWith ("opened ") && editor.endsWith (" on the desktop, closed"));
        report.add ("editor", editor);
    }

    std::cout << report.text() << std::flush;
    if (! options.outputFolder.getChildFile ("report.txt").replaceWithText (report.text(), false, false, "\n"))
        return error = "cannot write report.txt", false;
    if (! sameBytes || ! sameValues)
        return error = "the restored state differs from the stored one", false;
    if (! editorWorked)
        return error = "the window did not open and close as it should", false;
    return true;
}
} // namespace vykhost

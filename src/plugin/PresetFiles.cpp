#include "Processor.h"

#include "StoredState.h"

namespace vykplugin
{
namespace
{
void showWrongPreset (const UserMessage& userMessage)
{
    userMessage ("Wrong preset", "Choose a preset for this Vyk product.");
}
} // namespace

juce::File Processor::presetFileFor (const juce::File& chosen)
{
    return chosen.withFileExtension ("vykpreset");
}

bool Processor::savePresetFile (const juce::File& chosen)
{
    juce::MemoryBlock bytes;
    getStateInformation (bytes);

    // Writing no bytes would delete the file rather than fail.
    if (! bytes.isEmpty() && presetFileFor (chosen).replaceWithData (bytes.getData(), bytes.getSize()))
        return true;

    userMessage ("Save failed", "Cannot write this preset.");
    return false;
}

Processor::PresetLoad Processor::loadPresetFile (const juce::File& chosen)
{
    // Refused before reading: a file of any size would otherwise be read whole.
    if (chosen.getSize() > maxPresetFileBytes)
    {
        showWrongPreset (userMessage);
        return PresetLoad::tooLarge;
    }

    if (! chosen.existsAsFile())
        return PresetLoad::unreadable;

    juce::FileInputStream in (chosen);
    if (! in.openedOk())
        return PresetLoad::unreadable;

    // Reads one byte past the limit, so a file that grew since its size was asked for (or a
    // device that reports no size) is still caught.
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, static_cast<juce::pointer_sized_int> (maxPresetFileBytes + 1));
    if (in.getStatus().failed())
        return PresetLoad::unreadable;

    if (static_cast<std::int64_t> (bytes.getSize()) > maxPresetFileBytes)
    {
        showWrongPreset (userMessage);
        return PresetLoad::tooLarge;
    }

    // Unlike a host state, a preset file without "product" belongs to product 0 only.
    const auto stored = readStoredState (bytes.getData(), bytes.getSize());
    if (! stored.isValid() || readStoredProduct (stored, 0) != productId)
    {
        showWrongPreset (userMessage);
        return PresetLoad::wrongPreset;
    }

    setStateInformation (bytes.getData(), static_cast<int> (bytes.getSize()));
    return PresetLoad::loaded;
}

void Processor::resetToDefaults()
{
    // Bypass is no catalog parameter and keeps its position.
    for (int i = 0; i < descriptor.parameterCount; ++i)
    {
        if (auto* parameter = parameterState.getParameter (descriptor.parameters[i].id))
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
            parameter->endChangeGesture();
        }
    }
}
} // namespace vykplugin

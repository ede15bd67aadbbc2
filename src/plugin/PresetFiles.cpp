#include "Processor.h"

#include "FileChecks.h"
#include "FileReplacement.h"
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

bool Processor::savePresetFile (const juce::File& chosen, juce::String* whyNot)
{
    juce::MemoryBlock bytes;
    getStateInformation (bytes);

    // Written beside the target and moved over it only when complete: a full disk or a
    // folder in the way never costs the user the preset that was there.
    juce::String reason = "the state is empty";
    if (! bytes.isEmpty() && replaceFileWith (presetFileFor (chosen), bytes.getData(), bytes.getSize(), reason))
        return true;

    if (whyNot != nullptr)
        *whyNot = reason;
    userMessage ("Save failed", "Cannot write this preset.");
    return false;
}

Processor::PresetLoad Processor::loadPresetFile (const juce::File& chosen, juce::String* whyNot)
{
    // Only a regular file is read, without waiting on a FIFO or a device, and only up to the
    // size a preset can have.
    juce::MemoryBlock bytes;
    juce::String reason;
    const auto read = readSmallFile (chosen, maxPresetFileBytes, bytes, reason);
    if (whyNot != nullptr)
        *whyNot = reason;
    if (read == SmallFileRead::unreadable)
        return PresetLoad::unreadable;
    if (read == SmallFileRead::tooLarge)
    {
        showWrongPreset (userMessage);
        return PresetLoad::tooLarge;
    }

    // Unlike a host state, a preset file without "product" belongs to product 0 only.
    const auto stored = readStoredState (bytes.getData(), bytes.getSize());
    if (! stored.isValid() || readStoredProduct (stored, 0) != productId)
    {
        if (whyNot != nullptr)
            *whyNot = stored.isValid() ? "it is a preset of another product" : "it is not a preset";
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

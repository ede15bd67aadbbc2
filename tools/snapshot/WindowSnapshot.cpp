#include "WindowSnapshot.h"

#include "editor/Editor.h"

#include <cmath>

namespace vyksnapshot
{
float peakForDb (float db) noexcept
{
    return db <= -90.0f ? 0.0f : std::pow (10.0f, db / 20.0f);
}

juce::Image renderWindow (const SnapshotOptions& options)
{
    vykplugin::Processor processor (options.productId);
    processor.inputPeak = peakForDb (options.inputDb);
    processor.outputPeak = peakForDb (options.outputDb);
    processor.gainReduction = options.reductionDb;

    // Opened as a host opens it, so the processor knows its window.
    std::unique_ptr<juce::AudioProcessorEditor> window (processor.createEditorIfNeeded());
    auto* editor = dynamic_cast<vykplugin::Editor*> (window.get());
    jassert (editor != nullptr);

    // No timer tick runs before the picture is taken: the reduction is shown as given.
    editor->setDisplayedReduction (options.reductionDb);
    if (options.width > 0 && options.height > 0)
        editor->setSize (options.width, options.height);

    auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);

    processor.editorBeingDeleted (window.get());
    window.reset();
    return image;
}
} // namespace vyksnapshot

// vyk-snapshot: writes a PNG image of a Vyk product's plug-in window.
#include "WindowSnapshot.h"

#include "plugin/FileReplacement.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
int fail (const juce::String& message, int code = 1)
{
    std::cerr << "vyk-snapshot: error: " << message << std::endl;
    return code;
}

/** Writes the image beside the file and puts it in place only once it is complete. */
bool writePng (const juce::Image& image, const juce::File& file, juce::String& error)
{
    auto target = vykplugin::FileReplacement::create (file, error);
    if (target == nullptr)
        return false;
    if (! juce::PNGImageFormat().writeImageToStream (image, target->stream()))
    {
        if (target->finish (error))
            error = "the image could not be encoded";
        return false;
    }
    return target->commit (error);
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    juce::String error;
    const auto options = vyksnapshot::parseSnapshotArguments (arguments, error);
    if (! options)
        return fail (error + " (see vyk-snapshot --help)", 2);

    if (options->help)
    {
        std::cout << vyksnapshot::usageText();
        return 0;
    }

    // The window's components, fonts and images need the framework's message machinery.
    juce::ScopedJuceInitialiser_GUI framework;
    vykplugin::removeTemporaryFilesOnSignals();

    const auto image = vyksnapshot::renderWindow (*options, error);
    if (! image.isValid())
        return fail (error.isNotEmpty() ? error : juce::String ("could not render the window"));
    if (! writePng (image, options->output, error))
        return fail ("cannot write '" + options->output.getFullPathName() + "': " + error);

    std::cout << "wrote " << image.getWidth() << "x" << image.getHeight() << " window of product "
              << options->productId << " to " << options->output.getFullPathName() << std::endl;
    return 0;
}

// vyk-snapshot: writes a PNG image of a Vyk product's plug-in window.
#include "WindowSnapshot.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
int fail (const juce::String& message, int code = 1)
{
    std::cerr << "vyk-snapshot: error: " << message << std::endl;
    return code;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    juce::TemporaryFile temporary (file);
    {
        auto out = temporary.getFile().createOutputStream();
        if (out == nullptr || ! juce::PNGImageFormat().writeImageToStream (image, *out))
            return false;
        out->flush();
        if (out->getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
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

    const auto image = vyksnapshot::renderWindow (*options);
    if (! image.isValid())
        return fail ("could not render the window");
    if (! writePng (image, options->output))
        return fail ("cannot write " + options->output.getFullPathName());

    std::cout << "wrote " << image.getWidth() << "x" << image.getHeight() << " window of product "
              << options->productId << " to " << options->output.getFullPathName() << std::endl;
    return 0;
}

// vyk-gallery OUTDIR: writes meters-00.png ... meters-62.png and widgets.png into OUTDIR.
#include "GalleryPages.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
constexpr int lastProduct = 62;

void writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    if (! out.openedOk() || ! png.writeImageToStream (image, out))
        juce::ConsoleApplication::fail ("cannot write " + file.getFullPathName());
}

void renderGallery (const juce::ArgumentList& args)
{
    if (args.size() != 1)
        juce::ConsoleApplication::fail ("usage: vyk-gallery OUTDIR");

    const auto folder = args[0].resolveAsFile();
    if (! folder.isDirectory() && ! folder.createDirectory())
        juce::ConsoleApplication::fail ("cannot create the folder " + folder.getFullPathName());

    // Text needs the framework's font machinery, which wants it initialised; no window
    // is opened.
    juce::ScopedJuceInitialiser_GUI framework;

    for (int product = 0; product <= lastProduct; ++product)
        writePng (vykgallery::renderMetersPage (product),
                  folder.getChildFile ("meters-" + juce::String (product).paddedLeft ('0', 2) + ".png"));

    writePng (vykgallery::renderWidgetSheet(), folder.getChildFile ("widgets.png"));
    std::cout << "wrote " << (lastProduct + 2) << " images to " << folder.getFullPathName() << std::endl;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ConsoleApplication app;
    app.addHelpCommand ("--help|-h", "Usage: vyk-gallery OUTDIR\n"
                                     "Writes meters-00.png ... meters-62.png (each product's meters panel) "
                                     "and widgets.png (knobs, fader, buttons, switch) into OUTDIR.",
                        false);
    app.addDefaultCommand ({ "", "OUTDIR", "Renders the gallery into OUTDIR", "", renderGallery });
    return app.findAndRunCommand (argc, argv);
}

// vyk-gallery OUTDIR: writes meters-00.png ... meters-62.png and widgets.png into OUTDIR.
#include "GalleryPages.h"

#include "catalog/Catalog.h"
#include "plugin/FileReplacement.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <memory>
#include <vector>

namespace
{
// --help and -h print this text to standard output and exit with 0; every other usage error exits
// with 2.
const char* const usage = "Usage: vyk-gallery OUTDIR\n"
                          "Writes meters-00.png ... meters-62.png (each product's meters panel) and widgets.png\n"
                          "(knobs, fader, buttons, switch) into OUTDIR, which is created if needed.\n";

// Prints one prefixed line to standard error and returns the exit code for main. The code is 1 for
// file problems unless the caller passes 2.
int fail (const juce::String& message, int code = 1)
{
    std::cerr << "vyk-gallery: error: " << message << std::endl;
    return code;
}

/** One image being written beside its place in the folder. */
std::unique_ptr<vykplugin::FileReplacement> startPng (const juce::Image& image, const juce::File& file, juce::String& error)
{
    auto target = vykplugin::FileReplacement::create (file, error);
    if (target == nullptr)
        return nullptr;
    if (! juce::PNGImageFormat().writeImageToStream (image, target->stream()) || ! target->finish (error))
    {
        if (error.isEmpty())
            error = "the image could not be encoded";
        return nullptr;
    }
    return target;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    if (arguments.contains ("--help") || arguments.contains ("-h"))
    {
        std::cout << usage;
        return 0;
    }
    // Only --help and -h are known, so any other argument that starts with a dash and is longer
    // than one character is refused. A lone "-" is taken as a folder name.
    for (const auto& argument : arguments)
        if (argument.startsWith ("-") && argument.length() > 1)
            return fail ("unknown option " + argument + " (see vyk-gallery --help)", 2);
    if (arguments.size() != 1)
        return fail ("needs exactly one OUTDIR (see vyk-gallery --help)", 2);

    // A relative OUTDIR is resolved against the working directory; an absolute one is used as
    // given.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[0]);
    if (folder.exists() && ! folder.isDirectory())
        return fail ("'" + folder.getFullPathName() + "' is not a folder");
    if (! folder.isDirectory() && ! folder.createDirectory())
        return fail ("cannot create the folder '" + folder.getFullPathName() + "'");

    // Text needs the framework's font machinery, which wants it initialised; no window is
    // opened.
    juce::ScopedJuceInitialiser_GUI framework;
    vykplugin::removeTemporaryFilesOnSignals();

    // Every image is complete before any is put in place: a failure leaves the folder as it
    // was.
    std::vector<std::unique_ptr<vykplugin::FileReplacement>> images;
    // Returns 0 when the image was written, or fail's exit code otherwise. The pointer is pushed
    // even when null, and the check reads it back from the vector.
    auto add = [&] (const juce::Image& image, const juce::String& name)
    {
        juce::String error;
        const auto file = folder.getChildFile (name);
        images.push_back (startPng (image, file, error));
        if (images.back() == nullptr)
            return fail ("cannot write '" + file.getFullPathName() + "': " + error);
        return 0;
    };

    // Every id from firstCatalogId to lastCatalogId gets a page, not only catalog products. The
    // number is padded to two digits, so product 5 becomes meters-05.png.
    for (int product = vyksuite::firstCatalogId; product <= vyksuite::lastCatalogId; ++product)
        if (const int failed = add (vykgallery::renderMetersPage (product), "meters-" + juce::String (product).paddedLeft ('0', 2) + ".png"))
            return failed;
    if (const int failed = add (vykgallery::renderWidgetSheet(), "widgets.png"))
        return failed;

    // Only after every image is encoded and finished do the files replace their targets, in the
    // order they were made.
    for (auto& image : images)
    {
        juce::String error;
        if (! image->putInPlace (error))
            return fail ("cannot write '" + image->target().getFullPathName() + "': " + error);
    }
    // The count covers every meters page plus the widget sheet.
    std::cout << "wrote " << images.size() << " images to " << folder.getFullPathName() << std::endl;
    return 0;
}

/*
 * Provides the pixel assertions and the reference-image check that the hardware drawing tests use.
 * panelFont reads one typeface from a fixed font file on first use and keeps it in a
 * function-local static, which a global gtest environment clears at teardown. The assertions
 * return gtest AssertionResults that name the first differing pixel and its colours. showsText
 * builds its expected image by drawing the same text onto a blank copy and hands both to
 * samePixels. expectMatchesReference either rewrites a reference PNG or compares against it within
 * a per-channel tolerance and a pixel budget, and writes the actual and an amplified difference
 * image when it fails.
 */
#include "RenderFixtures.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vyktest
{
namespace
{
// A function-local static is created on first call, whatever order the test files' statics are
// initialised in.
juce::Typeface::Ptr& loadedFace()
{
    static juce::Typeface::Ptr face;
    return face;
}

/** Releases the typeface while the framework is still running. */
class FontEnvironment : public testing::Environment
{
public:
    // Clearing the static that panelFont shares releases this code's reference to the typeface.
    void TearDown() override { loadedFace() = nullptr; }
};

// A namespace-scope initialiser registers the environment before main runs, and gtest takes
// ownership of the object.
[[maybe_unused]] const auto* fontEnvironment = testing::AddGlobalTestEnvironment (new FontEnvironment);

juce::String describe (juce::Colour c)
{
    return c.toDisplayString (true);
}

// The largest absolute difference over the four channels, so a tolerance t holds only if every
// channel is within t; for example (10, 20, 30) against (12, 20, 25) gives 5.
int channelDifference (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()) });
}

// The folder is created and any old file deleted first, because a JUCE FileOutputStream on an
// existing file writes at its end instead of replacing it.
void writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace

juce::Font panelFont (float height)
{
    auto& face = loadedFace();
    // Only the first call reads the file; later calls reuse the cached typeface.
    if (face == nullptr)
    {
        juce::MemoryBlock data;
        if (! juce::File (VYK_TEST_FONT_FILE).loadFileAsData (data))
        {
            // A missing file marks the test failed but still returns a bold font of the requested
            // height, so the drawing goes on.
            ADD_FAILURE() << "cannot read " << VYK_TEST_FONT_FILE << " (Debian package fonts-dejavu-core)";
            return { height, juce::Font::bold };
        }
        face = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    }
    return juce::Font (face).withHeight (height);
}

juce::Image blankImage (int width, int height, juce::Colour background)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    image.clear (image.getBounds(), background);
    return image;
}

testing::AssertionResult colourAt (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance)
{
    const auto actual = image.getPixelAt (x, y);
    if (channelDifference (actual, expected) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << describe (actual)
                                       << ", expected " << describe (expected) << " within " << tolerance;
}

testing::AssertionResult notColourAt (const juce::Image& image, int x, int y, juce::Colour unexpected)
{
    const auto actual = image.getPixelAt (x, y);
    if (actual != unexpected)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << describe (actual);
}

testing::AssertionResult showsText (const juce::Image& image, juce::Rectangle<int> box, juce::Colour ink,
                                    float height, const juce::String& text, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        area = box;

    // The expected image has the full size of the input, so coordinates line up, and is filled
    // with the input's colour at the top-left of area; the comparison therefore holds only where
    // area has one background colour.
    auto expected = blankImage (image.getWidth(), image.getHeight(), image.getPixelAt (area.getX(), area.getY()));
    {
        juce::Graphics g (expected);
        g.setColour (ink);
        g.setFont (panelFont (height));
        // Ink, font, box and justification match the drawing under test, so matching text gives
        // identical pixels.
        g.drawFittedText (text, box, juce::Justification::centred, 2);
    }

    // Only pixels inside area are compared, so anything drawn outside it does not count.
    if (auto same = samePixels (image, expected, area); ! same)
        return testing::AssertionFailure() << "\"" << text << "\" is not shown in " << box.toString() << ": "
                                           << same.message();
    return testing::AssertionSuccess();
}

testing::AssertionResult samePixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    // Every differing pixel is counted, but only the first in row order is recorded: the
    // post-increment makes differing++ == 0 true for the first mismatch alone.
    int differing = 0;
    juce::Point<int> first;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y) && differing++ == 0)
                first = { x, y };

    if (differing == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << differing << " pixels differ, the first at " << first.toString()
                                       << ": " << describe (a.getPixelAt (first.x, first.y)) << " against "
                                       << describe (b.getPixelAt (first.x, first.y));
}

void expectMatchesReference (const juce::Image& actual, const juce::String& name)
{
    const auto referenceFile = juce::File (VYK_REFERENCE_IMAGE_DIR).getChildFile (name + ".png");
    // Only the exact value "1" switches to rewriting; then nothing is compared and the test
    // passes.
    if (const char* update = std::getenv ("VYK_UPDATE_REFERENCES"); update != nullptr && std::strcmp (update, "1") == 0)
    {
        writePng (actual, referenceFile);
        return;
    }

    const juce::File folder (VYK_RENDER_FAILURE_DIR);
    const auto reference = juce::ImageFileFormat::loadFrom (referenceFile);
    // A reference that cannot be loaded and one of a different size are handled alike: the actual
    // image is written so it can be inspected or copied into place.
    if (! reference.isValid() || reference.getBounds() != actual.getBounds())
    {
        writePng (actual, folder.getChildFile (name + "-actual.png"));
        ADD_FAILURE() << "missing reference image, or one of another size: " << referenceFile.getFullPathName()
                      << "; wrote " << name << "-actual.png into " << folder.getFullPathName();
        return;
    }

    constexpr int tolerance = 2;
    juce::Image difference (juce::Image::RGB, actual.getWidth(), actual.getHeight(), true);
    int outliers = 0;
    for (int y = 0; y < actual.getHeight(); ++y)
        for (int x = 0; x < actual.getWidth(); ++x)
        {
            const auto a = actual.getPixelAt (x, y);
            const auto r = reference.getPixelAt (x, y);
            // Both colours are made opaque first, so a difference in alpha alone never counts as
            // an outlier.
            const int d = channelDifference (a.withAlpha (1.0f), r.withAlpha (1.0f));
            // A pixel counts as an outlier above 2 per channel; in the difference image d is
            // scaled by 16, so d = 4 gives grey 64/255 and any d of 16 or more is white.
            if (d > tolerance)
                ++outliers;
            // Amplified so that small drifts show up when a person looks at it.
            difference.setPixelAt (x, y, juce::Colour::greyLevel (std::min (1.0f, (float) d * 16.0f / 255.0f)));
        }

    // Integer division allows one outlier per thousand pixels: a 1100 by 649 image allows 713, a
    // 160 by 80 texture 12, and an image of fewer than 1000 pixels none.
    const int allowed = actual.getWidth() * actual.getHeight() / 1000;
    if (outliers > allowed)
    {
        // Both images are written only when the budget is exceeded, into the failure folder and
        // not beside the reference.
        writePng (actual, folder.getChildFile (name + "-actual.png"));
        writePng (difference, folder.getChildFile (name + "-diff.png"));
        ADD_FAILURE() << name << ": " << outliers << " pixels differ by more than " << tolerance
                      << " (allowed " << allowed << "); wrote " << name << "-actual.png and " << name
                      << "-diff.png into " << folder.getFullPathName();
    }
}
} // namespace vyktest

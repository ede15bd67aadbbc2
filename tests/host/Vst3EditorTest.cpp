// The built VST3 module's window, opened, resized and closed through the framework's VST3
// hosting as a DAW does it, on a (virtual) display.
#include "../DisplaySupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>

#ifndef VYK_VST3_BUNDLE
 #error "VYK_VST3_BUNDLE must name the built VST3 bundle"
#endif

namespace
{
std::unique_ptr<juce::AudioPluginInstance> loadPlugin()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, VYK_VST3_BUNDLE);
    if (types.size() != 1)
        return {};

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

using vyktestdisplay::carryOnAfterXErrors;

void processOneBlock (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    buffer.setSample (0, 0, 0.5f);
    juce::MidiBuffer midi;
    plugin.processBlock (buffer, midi);
}
} // namespace

TEST (Vst3Editor, OpensResizesAndCloses)
{
    carryOnAfterXErrors();
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());
    plugin->prepareToPlay (48000.0, 512);

    for (int opening = 0; opening < 2; ++opening)
    {
        std::unique_ptr<juce::AudioProcessorEditor> window (plugin->createEditorIfNeeded());
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getWidth(), 1100);
        EXPECT_EQ (window->getHeight(), 649);

        // On the desktop the host embeds the plug-in's own window and asks it about sizes.
        window->addToDesktop (juce::ComponentPeer::windowIsResizable);
        window->setVisible (true);
        ASSERT_NE (window->getPeer(), nullptr);

        // The plug-in answers with its limits (990 to 1650 wide, 584 to 973 high) at its
        // aspect ratio 1100 : 649.
        const struct
        {
            int width, height, expectedWidth;
        } asked[] = { { 1320, 779, 1320 }, { 3000, 2000, 1650 }, { 400, 300, 990 }, { 1100, 800, 1100 } };
        for (const auto& a : asked)
        {
            window->setSize (a.width, a.height);
            const int w = window->getWidth();
            const int h = window->getHeight();
            EXPECT_EQ (w, a.expectedWidth) << a.width << "x" << a.height;
            EXPECT_NEAR (w * 649.0 / 1100.0, h, 1.0) << a.width << "x" << a.height << " gave " << w << "x" << h;
            EXPECT_GE (h, 584);
            EXPECT_LE (h, 973);
        }

        processOneBlock (*plugin);
        window.reset();
        EXPECT_EQ (plugin->getActiveEditor(), nullptr);
    }

    plugin->releaseResources();
}

// Whole drawings compared with stored images, so that an unintended change anywhere in
// them shows up. Rewrite the references with VYK_UPDATE_REFERENCES=1 after an intended one.
#include "catalog/Catalog.h"
#include "hardware/Look.h"
#include "hardware/MeterPanel.h"
#include "hardware/PanelTexture.h"

#include "RenderFixtures.h"

#include <cmath>

// The meter panel of product 8 is painted over a blank of that product's own panel colour, so a
// change in the colour shows up as well as one in the drawing; the next three numbers are passed
// to paintMeterPanel unchanged.
TEST (ReferenceImage, DeEsserMetersPanel)
{
    const auto descriptor = vyksuite::describeProduct (8);
    auto image = vyktest::blankImage (1100, 649, juce::Colour (descriptor.panelColour));
    float wave[vykhardware::waveformPoints];
    // A fixed sine sampled every 0.1 radians, so the waveform input is the same on every run.
    for (int i = 0; i < vykhardware::waveformPoints; ++i)
        wave[i] = std::sin ((float) i * 0.1f);
    {
        // The Graphics lives in its own scope, which ends before the image is compared.
        juce::Graphics g (image);
        g.setFont (vyktest::panelFont (14.0f));
        vykhardware::paintMeterPanel (g, 8, descriptor, 649, -12.3f, -0.4f, 7.5f, wave);
    }
    vyktest::expectMatchesReference (image, "meters-panel-08");
}

TEST (ReferenceImage, Knob)
{
    vykhardware::Look look;
    juce::Slider slider;
    auto image = vyktest::blankImage (128, 100, juce::Colour (0xffe7ddc8));
    {
        juce::Graphics g (image);
        // Position 0.3 of the travel between a start angle of 1.2π and an end angle of 2.8π, in an
        // area 128 by 83 placed 8 pixels down.
        look.drawRotarySlider (g, 0, 8, 128, 83, 0.3f, 1.2f * juce::MathConstants<float>::pi,
                               2.8f * juce::MathConstants<float>::pi, slider);
    }
    vyktest::expectMatchesReference (image, "knob");
}

TEST (ReferenceImage, PanelTextures)
{
    // One light and one dark panel colour, the same pairs of colour and seed that the texture
    // tests use, so both kinds of grain are stored.
    vyktest::expectMatchesReference (vykhardware::makePanelTexture (160, 80, juce::Colour (0xffe7ddc8), 9992),
                                     "texture-light");
    vyktest::expectMatchesReference (vykhardware::makePanelTexture (160, 80, juce::Colour (0xff414748), 26229),
                                     "texture-dark");
}

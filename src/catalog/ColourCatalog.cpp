#include "Catalog.h"
#include "CatalogBuilder.h"

#include <span>

namespace vyksuite
{
namespace
{
// Every colour product ends with "output" (dB) and "mix" (a fraction, not a percentage):
// the engine's output stage reads them by position.
constexpr ParameterSpec multitrackTapeRows[] = {
    { "drive", "Drive", 0.0f, 24.0f, 6.0f, "dB" },
    { "speed", "Speed", 7.5f, 30.0f, 15.0f, "ips" },
    { "bias", "Bias", -1.0f, 1.0f, 0.0f, "" },
    { "wow", "Wow", 0.0f, 1.0f, 0.1f, "" },
    { "tone", "HF trim", -12.0f, 6.0f, -1.0f, "dB" },
    { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" },
    { "mix", "Mix", 0.0f, 1.0f, 1.0f, "" },
};

constexpr ParameterSpec masterTapeRows[] = {
    { "drive", "Drive", 0.0f, 18.0f, 3.0f, "dB" },
    { "bump", "Head bump", 0.0f, 8.0f, 2.0f, "dB" },
    { "air", "High trim", -9.0f, 6.0f, 0.0f, "dB" },
    { "softness", "Softness", 0.5f, 2.0f, 1.0f, "" },
    { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" },
    { "mix", "Mix", 0.0f, 1.0f, 1.0f, "" },
};

constexpr ParameterSpec cassetteRows[] = {
    { "drive", "Drive", 0.0f, 24.0f, 4.0f, "dB" },
    { "age", "Age", 0.0f, 1.0f, 0.3f, "" },
    { "noise", "Noise", 0.0f, 1.0f, 0.05f, "" },
    { "flutter", "Flutter", 0.0f, 1.0f, 0.2f, "" },
    { "bandwidth", "Bandwidth", 2000.0f, 16000.0f, 9000.0f, "Hz" },
    { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" },
    { "mix", "Mix", 0.0f, 1.0f, 1.0f, "" },
};

constexpr ParameterSpec tubeColourRows[] = {
    { "drive", "Drive", 0.0f, 30.0f, 6.0f, "dB" },
    { "bias", "Asymmetry", -0.6f, 0.6f, 0.12f, "" },
    { "tone", "Tone", -1.0f, 1.0f, 0.0f, "" },
    { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" },
    { "mix", "Mix", 0.0f, 1.0f, 1.0f, "" },
};

constexpr ParameterSpec frequencySaturationRows[] = {
    { "drive", "Drive", 0.0f, 30.0f, 6.0f, "dB" },
    { "low", "Low emphasis", 0.0f, 12.0f, 3.0f, "dB" },
    { "damp", "Damping", 1000.0f, 18000.0f, 12000.0f, "Hz" },
    { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" },
    { "mix", "Mix", 0.0f, 1.0f, 1.0f, "" },
};

constexpr ParameterSpec consoleColourRows[] = {
    { "input", "Input", -18.0f, 18.0f, 0.0f, "dB" },
    { "tone", "Tone", -6.0f, 6.0f, 0.0f, "dB" },
    { "drive", "Drive", 0.0f, 24.0f, 3.0f, "dB" },
    { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" },
    { "mix", "Mix", 0.0f, 1.0f, 1.0f, "" },
};

constexpr ParameterSpec diodeClipperRows[] = {
    { "drive", "Drive", 0.0f, 36.0f, 9.0f, "dB" },
    { "symmetry", "Symmetry", 0.1f, 1.0f, 0.6f, "" },
    { "tone", "Tone", 1000.0f, 18000.0f, 10000.0f, "Hz" },
    { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" },
    { "mix", "Mix", 0.0f, 1.0f, 1.0f, "" },
};

constexpr ParameterSpec cascadedFuzzRows[] = {
    { "fuzz", "Fuzz", 0.0f, 36.0f, 12.0f, "dB" },
    { "bias", "Bias", -0.5f, 0.5f, 0.0f, "" },
    { "tone", "Tone", 500.0f, 10000.0f, 4000.0f, "Hz" },
    { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" },
    { "mix", "Mix", 0.0f, 1.0f, 1.0f, "" },
};

constexpr ParameterSpec wavefolderRows[] = {
    { "fold", "Fold", 1.0f, 12.0f, 2.0f, "" },
    { "symmetry", "Symmetry", 0.2f, 1.0f, 1.0f, "" },
    { "offset", "Offset", -0.5f, 0.5f, 0.0f, "" },
    { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" },
    { "mix", "Mix", 0.0f, 1.0f, 1.0f, "" },
};

constexpr ParameterSpec degradationRows[] = {
    { "bits", "Bits", 3.0f, 16.0f, 12.0f, "" },
    { "rate", "Sample rate", 1000.0f, 48000.0f, 18000.0f, "Hz" },
    { "jitter", "Clock jitter", 0.0f, 0.8f, 0.1f, "" },
    { "filter", "Filter", 500.0f, 18000.0f, 10000.0f, "Hz" },
    { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" },
    { "mix", "Mix", 0.0f, 1.0f, 1.0f, "" },
};

constexpr ParameterSpec vocalPresenceRows[] = {
    { "front", "Front", 0.0f, 1.0f, 0.3f, "" },
    { "clarity", "Clarity", 0.0f, 12.0f, 3.0f, "dB" },
    { "weight", "Weight", 0.0f, 9.0f, 2.0f, "dB" },
    { "body", "Body frequency", 100.0f, 400.0f, 180.0f, "Hz" },
    { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" },
    { "mix", "Mix", 0.0f, 1.0f, 1.0f, "" },
};

constexpr ParameterSpec pitchCorrectionRows[] = {
    { "key", "Key C=0", 0.0f, 11.0f, 0.0f, "" },
    { "scale", "Chromatic/Major/Minor", 0.0f, 2.0f, 1.0f, "" },
    { "retune", "Retune", 1.0f, 400.0f, 40.0f, "ms" },
    { "amount", "Amount", 0.0f, 1.0f, 1.0f, "" },
    { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" },
    { "mix", "Mix", 0.0f, 1.0f, 1.0f, "" },
};

constexpr ParameterSpec harmonyRows[] = {
    { "key", "Key C=0", 0.0f, 11.0f, 0.0f, "" },
    { "scale", "Chromatic/Major/Minor", 0.0f, 2.0f, 1.0f, "" },
    { "interval1", "Voice 1", -12.0f, 12.0f, 4.0f, "st" },
    { "interval2", "Voice 2", -12.0f, 12.0f, 7.0f, "st" },
    { "spread", "Spread", 0.0f, 1.0f, 0.7f, "" },
    { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" },
    { "mix", "Mix", 0.0f, 1.0f, 0.5f, "" },
};

constexpr ParameterSpec guitarPreampRows[] = {
    { "gain", "Gain", 0.0f, 42.0f, 16.0f, "dB" },
    { "bass", "Bass", -12.0f, 12.0f, 0.0f, "dB" },
    { "mid", "Mid", -12.0f, 12.0f, 0.0f, "dB" },
    { "treble", "Treble", -12.0f, 12.0f, 0.0f, "dB" },
    { "presence", "Presence", 0.0f, 1.0f, 0.3f, "" },
    { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" },
    { "mix", "Mix", 0.0f, 1.0f, 1.0f, "" },
};

constexpr ParameterSpec cabinetRows[] = {
    { "lowcut", "Low cut", 20.0f, 500.0f, 70.0f, "Hz" },
    { "highcut", "High cut", 1000.0f, 18000.0f, 8000.0f, "Hz" },
    { "room", "Room", 0.0f, 1.0f, 0.15f, "" },
    { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" },
    { "mix", "Mix", 0.0f, 1.0f, 1.0f, "" },
};

constexpr ParameterSpec bassPreampRows[] = {
    { "drive", "Drive", 0.0f, 30.0f, 9.0f, "dB" },
    { "low", "Low", -12.0f, 12.0f, 2.0f, "dB" },
    { "mid", "Mid", -12.0f, 12.0f, 0.0f, "dB" },
    { "high", "High", -12.0f, 12.0f, 0.0f, "dB" },
    { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" },
    { "mix", "Mix", 0.0f, 1.0f, 1.0f, "" },
};

constexpr ParameterSpec fallbackRows[] = {
    { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" },
    { "mix", "Mix", 0.0f, 1.0f, 1.0f, "" },
};

struct ColourProduct
{
    ProductId id;
    const char* name;
    const char* description;
    std::uint32_t panelColour;
    std::span<const ParameterSpec> rows;
};

constexpr ColourProduct products[] = {
    { 21, "Muldane", "MULTITRACK TAPE COLOUR", 0xFF626C51u, multitrackTapeRows },
    { 22, "Sovira", "MASTER TAPE PROCESSOR", 0xFFADB2AEu, masterTapeRows },
    { 23, "Plentor", "CASSETTE / WOW / FLUTTER", 0xFF383D42u, cassetteRows },
    { 24, "Garrowin", "ASYMMETRIC TUBE-STYLE COLOUR", 0xFFBB9862u, tubeColourRows },
    { 25, "Bessolk", "FREQUENCY-DEPENDENT SATURATION", 0xFF647889u, frequencySaturationRows },
    { 26, "Tobrak", "PRE-EMPHASIS CONSOLE COLOUR", 0xFF8B8F8Bu, consoleColourRows },
    { 27, "Ferrasp", "DIODE-STYLE CLIPPER", 0xFFA79752u, diodeClipperRows },
    { 28, "Wrenmark", "CASCADED WRENMARK", 0xFF3C4140u, cascadedFuzzRows },
    { 29, "Ozendril", "SYMMETRIC WAVEFOLD ENGINE", 0xFFA66B43u, wavefolderRows },
    { 30, "Kavrel", "DIGITAL DEGRADATION", 0xFFC0B7A1u, degradationRows },
    { 49, "Tessamor", "PRESENCE / CLARITY / WEIGHT", 0xFFBBA579u, vocalPresenceRows },
    { 50, "Irrelon", "MONOPHONIC PITCH CORRECTION", 0xFF6B7885u, pitchCorrectionRows },
    { 51, "Aldwyne", "KEY-AWARE DUAL HARMONY", 0xFFC8BEA5u, harmonyRows },
    { 52, "Drummelin", "THREE-STAGE GUITAR PREAMP", 0xFF685241u, guitarPreampRows },
    { 53, "Nethrow", "CABINET IR / EARLY REFLECTIONS", 0xFF7B603Du, cabinetRows },
    // Product 54 keeps the family's default colour.
    { 54, "Ulvestra", "BASS PREAMP AND DRIVE", colourDefaultColour, bassPreampRows },
};
} // namespace

ProductDescriptor colourCatalog (ProductId id)
{
    auto d = detail::emptyRecord (colourDefaultColour);

    for (const auto& product : products)
    {
        if (product.id == id)
        {
            d.name = product.name;
            d.description = product.description;
            detail::setParameters (d, product.rows);
            d.panelColour = product.panelColour;
            return d;
        }
    }

    d.name = "Unknown";
    d.description = "UNSUPPORTED";
    detail::setParameters (d, fallbackRows);
    return d;
}
} // namespace vyksuite

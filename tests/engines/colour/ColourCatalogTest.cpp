// The colour family's records against their tables: every product's name, description,
// colour and rows, and the fallback record for ids the family does not know.
#include "catalog/Catalog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace vyksuite;

namespace
{
// Holds one expected parameter as the catalogue should list it. Limits and default are compared
// with exact float equality, so literals such as `7.5f` must match the catalogue's own values.
struct Row
{
    const char* id;
    const char* name;
    float minimum, maximum, defaultValue;
    const char* unit;
};

// Holds one expected product. The id selects the catalogue entry and labels failures; `rows` must
// follow the catalogue's order because rows are matched by index.
struct Record
{
    ProductId id;
    const char* name;
    const char* description;
    std::uint32_t colour;
    std::vector<Row> rows;
};

// These two shared rows end most products' lists and make up the whole fallback record. Product 51
// uses its own mix row, whose default is 0.5 instead of 1.
const Row output { "output", "Output", -24, 12, 0, "dB" };
const Row mix { "mix", "Mix", 0, 1, 1, "" };

// Each entry spells out a colour product in full. A change to any name, unit, range, default or
// row order in the catalogue must be mirrored here.
const std::vector<Record> records = {
    { 21, "Muldane", "MULTITRACK TAPE COLOUR", 0xFF626C51,
      { { "drive", "Drive", 0, 24, 6, "dB" }, { "speed", "Speed", 7.5f, 30, 15, "ips" }, { "bias", "Bias", -1, 1, 0, "" },
        { "wow", "Wow", 0, 1, 0.1f, "" }, { "tone", "HF trim", -12, 6, -1, "dB" }, output, mix } },
    { 22, "Sovira", "MASTER TAPE PROCESSOR", 0xFFADB2AE,
      { { "drive", "Drive", 0, 18, 3, "dB" }, { "bump", "Head bump", 0, 8, 2, "dB" }, { "air", "High trim", -9, 6, 0, "dB" },
        { "softness", "Softness", 0.5f, 2, 1, "" }, output, mix } },
    { 23, "Plentor", "CASSETTE / WOW / FLUTTER", 0xFF383D42,
      { { "drive", "Drive", 0, 24, 4, "dB" }, { "age", "Age", 0, 1, 0.3f, "" }, { "noise", "Noise", 0, 1, 0.05f, "" },
        { "flutter", "Flutter", 0, 1, 0.2f, "" }, { "bandwidth", "Bandwidth", 2000, 16000, 9000, "Hz" }, output, mix } },
    { 24, "Garrowin", "ASYMMETRIC TUBE-STYLE COLOUR", 0xFFBB9862,
      { { "drive", "Drive", 0, 30, 6, "dB" }, { "bias", "Asymmetry", -0.6f, 0.6f, 0.12f, "" }, { "tone", "Tone", -1, 1, 0, "" }, output, mix } },
    { 25, "Bessolk", "FREQUENCY-DEPENDENT SATURATION", 0xFF647889,
      { { "drive", "Drive", 0, 30, 6, "dB" }, { "low", "Low emphasis", 0, 12, 3, "dB" }, { "damp", "Damping", 1000, 18000, 12000, "Hz" }, output, mix } },
    { 26, "Tobrak", "PRE-EMPHASIS CONSOLE COLOUR", 0xFF8B8F8B,
      { { "input", "Input", -18, 18, 0, "dB" }, { "tone", "Tone", -6, 6, 0, "dB" }, { "drive", "Drive", 0, 24, 3, "dB" }, output, mix } },
    { 27, "Ferrasp", "DIODE-STYLE CLIPPER", 0xFFA79752,
      { { "drive", "Drive", 0, 36, 9, "dB" }, { "symmetry", "Symmetry", 0.1f, 1, 0.6f, "" }, { "tone", "Tone", 1000, 18000, 10000, "Hz" }, output, mix } },
    { 28, "Wrenmark", "CASCADED WRENMARK", 0xFF3C4140,
      { { "fuzz", "Fuzz", 0, 36, 12, "dB" }, { "bias", "Bias", -0.5f, 0.5f, 0, "" }, { "tone", "Tone", 500, 10000, 4000, "Hz" }, output, mix } },
    { 29, "Ozendril", "SYMMETRIC WAVEFOLD ENGINE", 0xFFA66B43,
      { { "fold", "Fold", 1, 12, 2, "" }, { "symmetry", "Symmetry", 0.2f, 1, 1, "" }, { "offset", "Offset", -0.5f, 0.5f, 0, "" }, output, mix } },
    { 30, "Kavrel", "DIGITAL DEGRADATION", 0xFFC0B7A1,
      { { "bits", "Bits", 3, 16, 12, "" }, { "rate", "Sample rate", 1000, 48000, 18000, "Hz" }, { "jitter", "Clock jitter", 0, 0.8f, 0.1f, "" },
        { "filter", "Filter", 500, 18000, 10000, "Hz" }, output, mix } },
    { 49, "Tessamor", "PRESENCE / CLARITY / WEIGHT", 0xFFBBA579,
      { { "front", "Front", 0, 1, 0.3f, "" }, { "clarity", "Clarity", 0, 12, 3, "dB" }, { "weight", "Weight", 0, 9, 2, "dB" },
        { "body", "Body frequency", 100, 400, 180, "Hz" }, output, mix } },
    { 50, "Irrelon", "MONOPHONIC PITCH CORRECTION", 0xFF6B7885,
      { { "key", "Key C=0", 0, 11, 0, "" }, { "scale", "Chromatic/Major/Minor", 0, 2, 1, "" }, { "retune", "Retune", 1, 400, 40, "ms" },
        { "amount", "Amount", 0, 1, 1, "" }, output, mix } },
    { 51, "Aldwyne", "KEY-AWARE DUAL HARMONY", 0xFFC8BEA5,
      { { "key", "Key C=0", 0, 11, 0, "" }, { "scale", "Chromatic/Major/Minor", 0, 2, 1, "" }, { "interval1", "Voice 1", -12, 12, 4, "st" },
        { "interval2", "Voice 2", -12, 12, 7, "st" }, { "spread", "Spread", 0, 1, 0.7f, "" }, output, { "mix", "Mix", 0, 1, 0.5f, "" } } },
    { 52, "Drummelin", "THREE-STAGE GUITAR PREAMP", 0xFF685241,
      { { "gain", "Gain", 0, 42, 16, "dB" }, { "bass", "Bass", -12, 12, 0, "dB" }, { "mid", "Mid", -12, 12, 0, "dB" },
        { "treble", "Treble", -12, 12, 0, "dB" }, { "presence", "Presence", 0, 1, 0.3f, "" }, output, mix } },
    { 53, "Nethrow", "CABINET IR / EARLY REFLECTIONS", 0xFF7B603D,
      { { "lowcut", "Low cut", 20, 500, 70, "Hz" }, { "highcut", "High cut", 1000, 18000, 8000, "Hz" }, { "room", "Room", 0, 1, 0.15f, "" }, output, mix } },
    { 54, "Ulvestra", "BASS PREAMP AND DRIVE", 0xFF414748,
      { { "drive", "Drive", 0, 30, 9, "dB" }, { "low", "Low", -12, 12, 2, "dB" }, { "mid", "Mid", -12, 12, 0, "dB" },
        { "high", "High", -12, 12, 0, "dB" }, output, mix } },
};

// Strings are compared by content, not by pointer.
void expectRecord (const ProductDescriptor& d, const Record& r)
{
    EXPECT_STREQ (d.name, r.name) << r.id;
    EXPECT_STREQ (d.description, r.description) << r.id;
    EXPECT_EQ (d.panelColour, r.colour) << r.id;
    // The count is asserted because the row loop indexes `r.rows` by it. On a mismatch the
    // `ASSERT` returns from this helper and the per-row and spare-slot checks are skipped.
    ASSERT_EQ (d.parameterCount, static_cast<int> (r.rows.size())) << r.id;
    for (int i = 0; i < d.parameterCount; ++i)
    {
        const auto& p = d.parameters[i];
        const auto& row = r.rows[static_cast<std::size_t> (i)];
        EXPECT_STREQ (p.id, row.id) << r.id << " row " << i;
        EXPECT_STREQ (p.name, row.name) << r.id << " row " << i;
        EXPECT_EQ (p.minimum, row.minimum) << r.id << " " << row.id;
        EXPECT_EQ (p.maximum, row.maximum) << r.id << " " << row.id;
        EXPECT_EQ (p.defaultValue, row.defaultValue) << r.id << " " << row.id;
        EXPECT_STREQ (p.unit, row.unit) << r.id << " " << row.id;
    }
    // Every slot after the last real parameter, up to `maxParameters`, must stay empty: null id,
    // name and unit, and zero maximum.
    for (int i = d.parameterCount; i < ProductDescriptor::maxParameters; ++i)
    {
        EXPECT_EQ (d.parameters[i].id, nullptr) << r.id << " slot " << i;
        EXPECT_EQ (d.parameters[i].name, nullptr) << r.id << " slot " << i;
        EXPECT_EQ (d.parameters[i].unit, nullptr) << r.id << " slot " << i;
        EXPECT_EQ (d.parameters[i].maximum, 0.0f) << r.id << " slot " << i;
    }
}
} // namespace

// Each record is checked twice: against the table, and against the general `describeProduct`
// dispatch.
TEST (ColourCatalog, EveryProductIsExactlyItsTable)
{
    for (const auto& r : records)
    {
        expectRecord (colourCatalog (r.id), r);
        // The dispatch reaches the same builder, byte for byte.
        const auto direct = colourCatalog (r.id);
        const auto dispatched = describeProduct (r.id);
        // `memcmp` covers every byte of the descriptor, so the dispatched copy must hold the very
        // same string pointers, not merely equal text.
        EXPECT_EQ (std::memcmp (&direct, &dispatched, sizeof direct), 0) << r.id;
    }
}

// Ids absent from the table are covered here, including ones used by other families (31, 55),
// unused numbers and a negative id. Each must get the "Unknown" record with only output and mix,
// in the same panel colour as product 54.
TEST (ColourCatalog, UnknownIdsGetTheFallbackRecord)
{
    for (ProductId id : { 31, 48, 55, 100, 20, -1 })
        expectRecord (colourCatalog (id), { id, "Unknown", "UNSUPPORTED", 0xFF414748, { output, mix } });
}

// The instrument records, row by row, and the family's fallback.
#include "catalog/Catalog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace vyksuite;

namespace
{
// One expected parameter as the test writes it. The strings are compared by content with the
// descriptor's C strings, and the three numbers are compared exactly.
struct Row
{
    std::string id, name;
    // Each value is stored as a float. Integer literals such as -48 or 18000 convert exactly, and
    // fractional ones such as 0.001f must be the same float literal the catalog uses, because
    // EXPECT_EQ allows no tolerance.
    float minimum, maximum, defaultValue;
    std::string unit;
};

// The expected header of one product, plus its parameter rows in slot order.
struct Record
{
    ProductId id;
    std::string name, description;
    // Compared bit for bit with panelColour.
    std::uint32_t colour;
    // Row i must match descriptor slot i, and the row count must equal parameterCount.
    std::vector<Row> rows;
};

/** The five rows every instrument starts with, with the product's defaults. */
std::vector<Row> sharedRows (float attack, float decay, float sustain, float release)
{
    // These five rows fill slots 0 to 4 of every product built from them: output, attack, decay,
    // sustain, release. The Mends test relies on this when it writes values[2] for decay and
    // values[3] for sustain. Only the four envelope defaults vary. Ranges, names, units and the -9
    // dB output default are the same for all.
    return { { "output", "Output", -48, 6, -9, "dB" },
             { "attack", "Attack", 0.001f, 5, attack, "s" },
             { "decay", "Decay", 0.01f, 12, decay, "s" },
             { "sustain", "Sustain", 0, 1, sustain, "" },
             { "release", "Release", 0.005f, 8, release, "s" } };
}

// first is taken by value, so the caller's standard rows are copied and left intact for the next
// product. For example, 5 shared rows joined with Merrow's 10 give 15 rows.
std::vector<Row> join (std::vector<Row> first, const std::vector<Row>& rest)
{
    first.insert (first.end(), rest.begin(), rest.end());
    return first;
}

std::vector<Record> expectedRecords()
{
    // These defaults are shared by Merrow, Quillet, Harmek and Sorbel. The 0.008 s attack is 384
    // frames at 48 kHz (0.008 × 48000), which is the attack length the Mends test expects.
    const auto standard = sharedRows (0.008f, 0.35f, 0.7f, 0.3f);
    // Ids 55 to 62, one record each. Teskin, Lorvath and Pryndle use sharedRows with their own
    // envelope defaults. Lorvath reaches 20 rows. Brannock lists its rows by hand: it has output,
    // attack and decay but no sustain or release, 13 rows in all.
    return {
        { 55, "Merrow", "Polyphonic dual oscillator subtractive", 0xffb48a51u,
          join (standard, { { "shape", "Saw / Pulse", 0, 1, 0.25f, "" },
                            { "detune", "Oscillator Detune", 0, 35, 8, "cent" },
                            { "pulse", "Pulse Width", 0.1f, 0.9f, 0.5f, "" },
                            { "cutoff", "Cutoff", 30, 18000, 4500, "Hz" },
                            { "resonance", "Resonance", 0, 1, 0.18f, "" },
                            { "filterenv", "Filter Envelope", 0, 5, 1.8f, "oct" },
                            { "tracking", "Key Tracking", 0, 1, 0.5f, "" },
                            { "lforate", "Vibrato Rate", 0.05f, 15, 5, "Hz" },
                            { "lfodepth", "Vibrato Depth", 0, 1, 0.02f, "st" },
                            { "spread", "Stereo Spread", 0, 1, 0.6f, "" } }) },
        { 56, "Quillet", "Legato lead and bass circuit", 0xffd9c99bu,
          join (standard, { { "shape", "Saw / Pulse", 0, 1, 0.7f, "" },
                            { "pulse", "Pulse Width", 0.1f, 0.9f, 0.45f, "" },
                            { "sub", "Sub Oscillator", 0, 1, 0.3f, "" },
                            { "cutoff", "Cutoff", 30, 18000, 1800, "Hz" },
                            { "resonance", "Resonance", 0, 1, 0.3f, "" },
                            { "filterenv", "Filter Envelope", 0, 6, 2.5f, "oct" },
                            { "glide", "Glide", 0, 2, 0.08f, "s" },
                            { "drive", "Drive", 0, 6, 1, "" } }) },
        { 57, "Harmek", "Four operator, 2x sampled FM graph", 0xff718e9du,
          join (standard, { { "ratio1", "Operator 1 Ratio", 0.25f, 8, 1, "" },
                            { "ratio2", "Operator 2 Ratio", 0.25f, 12, 2, "" },
                            { "ratio3", "Operator 3 Ratio", 0.25f, 12, 3, "" },
                            { "ratio4", "Operator 4 Ratio", 0.25f, 16, 1, "" },
                            { "index2", "Operator 2 Index", 0, 8, 2, "rad" },
                            { "index3", "Operator 3 Index", 0, 8, 1, "rad" },
                            { "index4", "Operator 4 Index", 0, 8, 0.5f, "rad" },
                            { "feedback", "Operator 4 Feedback", 0, 2, 0.2f, "rad" },
                            { "algorithm", "Chain / Parallel Pairs", 0, 1, 0, "" },
                            { "moddecay", "Modulator Decay", 0.02f, 8, 1.2f, "s" },
                            { "modsustain", "Modulator Sustain", 0, 1, 0.25f, "" } }) },
        { 58, "Sorbel", "Original spectral tables with mip interpolation", 0xff7db7c7u,
          join (standard, { { "table", "Table Family", 0, 2, 0, "" },
                            { "position", "Spectral Position", 0, 1, 0.3f, "" },
                            { "warp", "Spectral Warp", 0, 1, 0.15f, "" },
                            { "cutoff", "Cutoff", 30, 18000, 9000, "Hz" },
                            { "resonance", "Resonance", 0, 1, 0.1f, "" },
                            { "scanrate", "Scan Rate", 0.01f, 12, 0.3f, "Hz" },
                            { "scandepth", "Scan Depth", 0, 0.5f, 0.15f, "" } }) },
        { 59, "Teskin", "Struck tine modes and velocity FM", 0xffc9b98eu,
          join (sharedRows (0.008f, 2.5f, 0, 0.18f), { { "tone", "Tone", 0, 1, 0.6f, "" },
                                                       { "tine", "Tine", 0, 1, 0.45f, "" },
                                                       { "inharmonic", "Inharmonicity", 0, 0.04f, 0.008f, "" },
                                                       { "tremrate", "Tremolo Rate", 0.1f, 12, 4, "Hz" },
                                                       { "tremdepth", "Tremolo Depth", 0, 1, 0.25f, "" },
                                                       { "drive", "Pickup Drive", 0, 5, 0.5f, "" } }) },
        { 60, "Lorvath", "Coherent tonewheels and nine drawbars", 0xffa77c4du,
          join (sharedRows (0.003f, 0.35f, 1, 0.025f), { { "draw16", "16 ft", 0, 8, 8, "" },
                                                         { "draw513", "5 1/3 ft", 0, 8, 5, "" },
                                                         { "draw8", "8 ft", 0, 8, 8, "" },
                                                         { "draw4", "4 ft", 0, 8, 5, "" },
                                                         { "draw223", "2 2/3 ft", 0, 8, 3, "" },
                                                         { "draw2", "2 ft", 0, 8, 2, "" },
                                                         { "draw135", "1 3/5 ft", 0, 8, 0, "" },
                                                         { "draw113", "1 1/3 ft", 0, 8, 0, "" },
                                                         { "draw1", "1 ft", 0, 8, 0, "" },
                                                         { "percussion", "Percussion", 0, 1, 0.35f, "" },
                                                         { "percharm", "Percussion Harmonic", 2, 3, 3, "" },
                                                         { "percdecay", "Percussion Decay", 0.03f, 2, 0.3f, "s" },
                                                         { "leakage", "Leakage", 0, 0.1f, 0.01f, "" },
                                                         { "rotary", "Rotary Rate", 0, 8, 0.8f, "Hz" },
                                                         { "depth", "Rotary Depth", 0, 1, 0.35f, "" } }) },
        { 61, "Brannock", "GM kick, snare, clap, hats, toms and metal", 0xffc87843u,
          { { "output", "Output", -48, 6, -9, "dB" },
            { "attack", "Attack", 0.001f, 5, 0.001f, "s" },
            { "decay", "Decay", 0.01f, 12, 0.6f, "s" },
            { "body", "Body", 0, 1, 0.7f, "" },
            { "tail", "Tail", 0.05f, 2, 0.5f, "" },
            { "pitch", "Kit Pitch", -12, 12, 0, "st" },
            { "tone", "Tone", 0, 1, 0.6f, "" },
            { "kick", "Kick Level", 0, 2, 1, "" },
            { "snare", "Snare Level", 0, 2, 1, "" },
            { "hat", "Hat Level", 0, 2, 0.6f, "" },
            { "clap", "Clap Level", 0, 2, 0.8f, "" },
            { "tom", "Tom Level", 0, 2, 0.8f, "" },
            { "metal", "Cymbal / Bell Level", 0, 2, 0.5f, "" } } },
        { 62, "Pryndle", "Pitch-drop bass with legato glide", 0xffdc884au,
          join (sharedRows (0.008f, 2, 0, 0.2f), { { "pitch", "Tune", -24, 24, 0, "st" },
                                                   { "drop", "Pitch Drop", 0, 36, 12, "st" },
                                                   { "dropdecay", "Pitch Decay", 0.005f, 0.5f, 0.045f, "s" },
                                                   { "glide", "Glide", 0, 2, 0.1f, "s" },
                                                   { "drive", "Drive", 0, 12, 2, "" },
                                                   { "click", "Click", 0, 1, 0.1f, "" } }) },
    };
}

// Checks that every slot from first up to maxParameters - 1 is fully zeroed: null strings and zero
// numbers. If first equals maxParameters, nothing is checked. The streamed index names the failing
// slot.
void expectEmptyFrom (const ProductDescriptor& d, int first)
{
    for (int i = first; i < ProductDescriptor::maxParameters; ++i)
    {
        const auto& p = d.parameters[i];
        // Each pointer is tested against nullptr, not against an empty string.
        EXPECT_TRUE (p.id == nullptr && p.name == nullptr && p.unit == nullptr) << i;
        EXPECT_TRUE (p.minimum == 0.0f && p.maximum == 0.0f && p.defaultValue == 0.0f) << i;
    }
}
} // namespace

// For each record it checks the header, then every row against the catalog and the range rules,
// then that the unused slots are empty, and finally that a second call returns identical bytes.
TEST (InstrumentCatalog, EveryRecordIsExact)
{
    for (const auto& expected : expectedRecords())
    {
        // The product id is attached to every failure inside this iteration.
        SCOPED_TRACE (expected.id);
        const auto d = describeProduct (expected.id);
        EXPECT_EQ (d.name, expected.name);
        EXPECT_EQ (d.description, expected.description);
        EXPECT_EQ (d.panelColour, expected.colour);
        // This is fatal because the row loop below indexes expected.rows up to d.parameterCount.
        // If the counts differed, it would read past the vector.
        ASSERT_EQ (d.parameterCount, static_cast<int> (expected.rows.size()));

        for (int i = 0; i < d.parameterCount; ++i)
        {
            const auto& p = d.parameters[i];
            const auto& row = expected.rows[static_cast<std::size_t> (i)];
            SCOPED_TRACE (row.id);
            // This is fatal because the EXPECT_EQ calls below compare these pointers with
            // std::string. A null const char* there has no valid string to read.
            ASSERT_TRUE (p.id != nullptr && p.name != nullptr && p.unit != nullptr);
            EXPECT_EQ (p.id, row.id);
            EXPECT_EQ (p.name, row.name);
            // An exact comparison of floats, so 0.001f in the catalog passes while 0.001 converted
            // differently would not.
            EXPECT_EQ (p.minimum, row.minimum);
            EXPECT_EQ (p.maximum, row.maximum);
            EXPECT_EQ (p.defaultValue, row.defaultValue);
            EXPECT_EQ (p.unit, row.unit);
            // What the processor and the host rely on.
            EXPECT_LT (p.minimum, p.maximum);
            // The default lies in the closed range. Lorvath's Percussion Harmonic (2 to 3, default
            // 3) sits on the maximum and passes because the test uses <=.
            EXPECT_TRUE (p.defaultValue >= p.minimum && p.defaultValue <= p.maximum);
            // Ids must be unique within one product, so each row is checked against every earlier
            // row by content. The same id may appear in different products, as "cutoff" does.
            for (int j = 0; j < i; ++j)
                EXPECT_STRNE (d.parameters[j].id, p.id);
        }
        // Slots past the count must be empty; this catches leftover data after the last parameter.
        expectEmptyFrom (d, d.parameterCount);

        // memcmp covers the whole struct, pointer values and padding included. So a second call
        // must hand back the same string addresses and the same bytes everywhere, not just equal
        // text.
        const auto again = describeProduct (expected.id);
        EXPECT_EQ (std::memcmp (&d, &again, sizeof d), 0);
    }
}

// Ids on both sides of the family range, including INT_MAX and -1, are all expected to get the
// fallback record.
TEST (InstrumentCatalog, UnknownIdsGetTheFallbackRecord)
{
    // Above 62 through the dispatch; anything the builder does not know when asked directly.
    for (const ProductId id : { 63, 64, 100, 2147483647, 54, 8, -1 })
    {
        // The builder is called directly rather than through describeProduct, so ids below 55
        // reach it as well.
        const auto d = instrumentCatalog (id);
        EXPECT_STREQ (d.name, "Unknown Instrument") << id;
        EXPECT_STREQ (d.description, "Unsupported instrument") << id;
        EXPECT_EQ (d.panelColour, 0xff777777u) << id;
        // The fallback has no parameters, so every slot from 0 must be empty.
        EXPECT_EQ (d.parameterCount, 0) << id;
        expectEmptyFrom (d, 0);
    }
}

// The dynamics family's catalog: every record of ids 0 to 20, row by row, as the tables
// give them, and the fallback record for every id the family does not know.
#include "catalog/Catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

using namespace vyksuite;

namespace
{
// The header values expected from one product's descriptor: its name, description, parameter count
// and panel colour.
struct Record
{
    // Product id. The records below run 0 to 20 in order, one entry each.
    int id;
    const char* name;
    // Compared by string content, not by pointer.
    const char* description;
    // The number of leading entries of the descriptor's parameter array that are in use.
    // Everything from this index up to maxParameters must be zero.
    int parameterCount;
    // A packed 32-bit value compared exactly, never decoded by these tests.
    std::uint32_t panelColour;
};

// One expected parameter row: which product, and which slot of that product's parameter array.
struct Row
{
    // id is the product id and must lie in 0..20, because EveryParameterRowIsExact tallies rows in
    // an array of 21 counters indexed by it. index must be below that product's parameterCount.
    int id, index;
    const char* parameterId;
    const char* name;
    // Written as double literals such as 0.02 and narrowed to float here. The catalog must hold
    // the very same float for the exact comparisons to pass.
    float minimum, maximum, defaultValue;
    // An empty string means a unitless parameter and is compared as a string, unlike the null
    // pointers of unused rows.
    const char* unit;
};

// Ids 0 and 1 expect the same fallback values that UnknownIdsGetTheFallbackRecord expects for ids
// outside the family, with no parameters.
const Record records[] = {
    { 0, "Dynamics / EQ", "Unsupported catalog ID: bypass", 0, 0xFFB7BAC0u },
    { 1, "Dynamics / EQ", "Unsupported catalog ID: bypass", 0, 0xFFB7BAC0u },
    { 2, "Dravik", "Fast feedback compressor", 7, 0xFF404650u },
    { 3, "Telmar", "Linked bus compressor", 8, 0xFFB7BAC0u },
    { 4, "Ostrel", "Program-dependent variable mu", 8, 0xFFC4AA78u },
    { 5, "Gundra", "Aligned parallel destruction", 6, 0xFFA73732u },
    { 6, "Wenlox", "Dual-envelope transient shaping", 6, 0xFFB7BAC0u },
    { 7, "Halvet", "Hysteretic gate and expander", 8, 0xFF414E45u },
    { 8, "Pellan De-Esser", "Split-band sibilance control", 7, 0xFFE7DDC8u },
    { 9, "Tornel", "Lookahead sample-peak limiter", 5, 0xFF30333Au },
    { 10, "Kesmar", "Complementary three-band compression", 8, 0xFFB7BAC0u },
    { 11, "Lundric", "Interacting passive-style curves", 8, 0xFFB8794Bu },
    { 12, "Ambrel", "Console channel equalizer", 8, 0xFFB7BAC0u },
    { 13, "Yestra", "Variable-turnover high shelf", 5, 0xFFDBCCA0u },
    { 14, "Orvane", "Resonant bass foundation", 6, 0xFF485C72u },
    { 15, "Zelbor", "Six independent gain bands", 8, 0xFFB7BAC0u },
    { 16, "Nimrath", "Twelve proportional-Q bands", 13, 0xFF34373Du },
    { 17, "Velquin", "Four independently detected dynamic bells", 8, 0xFFB7BAC0u },
    { 18, "Brenvik", "Normalized mid/side shelves", 8, 0xFFB7BAC0u },
    { 19, "Quorval", "2x nonlinear four-pole ladder", 7, 0xFF4B443Cu },
    { 20, "Sarnic", "Morphing parallel vowel resonators", 8, 0xFFD9C99Du },
};

// Every row but product 8's (its record is checked with the catalog model).
const Row rows[] = {
    { 2, 0, "input", "Input", -12, 36, 12, "dB" },
    { 2, 1, "attack", "Attack", 0.02, 5, 0.2, "ms" },
    { 2, 2, "release", "Release", 20, 1200, 100, "ms" },
    { 2, 3, "ratio", "Ratio", 2, 20, 4, ":1" },
    { 2, 4, "output", "Output", -30, 18, -6, "dB" },
    { 2, 5, "colour", "Iron", 0, 1, 0.25, "" },
    { 2, 6, "mix", "Mix", 0, 100, 100, "%" },
    { 3, 0, "threshold", "Threshold", -48, 0, -18, "dB" },
    { 3, 1, "ratio", "Ratio", 1, 10, 4, ":1" },
    { 3, 2, "attack", "Attack", 0.1, 100, 10, "ms" },
    { 3, 3, "release", "Release", 30, 1500, 200, "ms" },
    { 3, 4, "sc_hpf", "SC HPF", 20, 500, 80, "Hz" },
    { 3, 5, "knee", "Knee", 0, 18, 6, "dB" },
    { 3, 6, "makeup", "Makeup", -12, 24, 0, "dB" },
    { 3, 7, "mix", "Mix", 0, 100, 100, "%" },
    { 4, 0, "drive", "Drive", 0, 24, 6, "dB" },
    { 4, 1, "threshold", "Threshold", -36, 0, -12, "dB" },
    { 4, 2, "recovery", "Recovery", 60, 2000, 400, "ms" },
    { 4, 3, "balance", "Balance", -6, 6, 0, "dB" },
    { 4, 4, "attack", "Attack", 1, 100, 20, "ms" },
    { 4, 5, "warmth", "Warmth", 0, 1, 0.3, "" },
    { 4, 6, "output", "Output", -24, 18, -3, "dB" },
    { 4, 7, "mix", "Mix", 0, 100, 100, "%" },
    { 5, 0, "crush", "Crush", 0, 100, 60, "%" },
    { 5, 1, "attack", "Attack", 0.1, 50, 3, "ms" },
    { 5, 2, "sustain", "Sustain", 30, 1500, 250, "ms" },
    { 5, 3, "blend", "Blend", 0, 100, 50, "%" },
    { 5, 4, "tone", "Tone", 500, 18000, 8000, "Hz" },
    { 5, 5, "output", "Output", -24, 12, 0, "dB" },
    { 6, 0, "attack", "Attack", -18, 18, 3, "dB" },
    { 6, 1, "sustain", "Sustain", -18, 18, 0, "dB" },
    { 6, 2, "sensitivity", "Sensitivity", 0, 100, 50, "%" },
    { 6, 3, "length", "Length", 20, 500, 100, "ms" },
    { 6, 4, "output", "Output", -24, 12, 0, "dB" },
    { 6, 5, "mix", "Mix", 0, 100, 100, "%" },
    { 7, 0, "threshold", "Threshold", -80, 0, -40, "dB" },
    { 7, 1, "range", "Range", 0, 90, 60, "dB" },
    { 7, 2, "hold", "Hold", 0, 500, 50, "ms" },
    { 7, 3, "release", "Release", 5, 1500, 100, "ms" },
    { 7, 4, "attack", "Attack", 0.05, 50, 1, "ms" },
    { 7, 5, "hysteresis", "Hysteresis", 0, 18, 6, "dB" },
    { 7, 6, "expansion", "Expansion", 1, 20, 8, ":1" },
    { 7, 7, "mix", "Mix", 0, 100, 100, "%" },
    { 9, 0, "ceiling", "Ceiling", -18, 0, -1, "dB" },
    { 9, 1, "lookahead", "Lookahead", 0.1, 10, 5, "ms" },
    { 9, 2, "release", "Release", 5, 1000, 100, "ms" },
    { 9, 3, "input", "Input", -12, 36, 0, "dB" },
    { 9, 4, "mix", "Mix", 0, 100, 100, "%" },
    { 10, 0, "low_x", "Low Crossover", 60, 1000, 180, "Hz" },
    { 10, 1, "high_x", "High Crossover", 1200, 12000, 3500, "Hz" },
    { 10, 2, "low_threshold", "Low Threshold", -48, 0, -18, "dB" },
    { 10, 3, "mid_threshold", "Mid Threshold", -48, 0, -18, "dB" },
    { 10, 4, "high_threshold", "High Threshold", -48, 0, -18, "dB" },
    { 10, 5, "ratio", "Ratio", 1, 12, 3, ":1" },
    { 10, 6, "makeup", "Makeup", -12, 24, 0, "dB" },
    { 10, 7, "mix", "Mix", 0, 100, 100, "%" },
    { 11, 0, "low_boost", "Low Boost", 0, 18, 0, "dB" },
    { 11, 1, "low_cut", "Low Cut", 0, 18, 0, "dB" },
    { 11, 2, "low_freq", "Low Frequency", 30, 300, 80, "Hz" },
    { 11, 3, "high_boost", "High Boost", 0, 18, 0, "dB" },
    { 11, 4, "high_cut", "High Cut", 0, 18, 0, "dB" },
    { 11, 5, "high_freq", "High Frequency", 2000, 16000, 8000, "Hz" },
    { 11, 6, "bandwidth", "Bandwidth", 0.3, 3, 0.7, "Q" },
    { 11, 7, "output", "Output", -18, 12, 0, "dB" },
    { 12, 0, "hpf", "HPF", 20, 400, 20, "Hz" },
    { 12, 1, "low", "Low", -18, 18, 0, "dB" },
    { 12, 2, "mid_freq", "Mid Frequency", 150, 8000, 1000, "Hz" },
    { 12, 3, "mid_gain", "Mid Gain", -18, 18, 0, "dB" },
    { 12, 4, "mid_q", "Mid Q", 0.3, 5, 0.8, "Q" },
    { 12, 5, "high", "High", -18, 18, 0, "dB" },
    { 12, 6, "output", "Output", -18, 18, 0, "dB" },
    { 12, 7, "mix", "Mix", 0, 100, 100, "%" },
    { 13, 0, "frequency", "Frequency", 2000, 20000, 10000, "Hz" },
    { 13, 1, "gain", "Gain", -18, 18, 0, "dB" },
    { 13, 2, "slope", "Slope", 0.25, 1, 0.7, "" },
    { 13, 3, "output", "Output", -18, 18, 0, "dB" },
    { 13, 4, "mix", "Mix", 0, 100, 100, "%" },
    { 14, 0, "low_cut", "Low Cut", 15, 150, 25, "Hz" },
    { 14, 1, "fundamental", "Fundamental", 30, 350, 80, "Hz" },
    { 14, 2, "boost", "Boost", -18, 18, 3, "dB" },
    { 14, 3, "resonance", "Resonance", 0.5, 3, 0.707, "Q" },
    { 14, 4, "output", "Output", -18, 18, 0, "dB" },
    { 14, 5, "mix", "Mix", 0, 100, 100, "%" },
    { 15, 0, "gain1", "60 Hz", -18, 18, 0, "dB" },
    { 15, 1, "gain2", "180 Hz", -18, 18, 0, "dB" },
    { 15, 2, "gain3", "540 Hz", -18, 18, 0, "dB" },
    { 15, 3, "gain4", "1.6 kHz", -18, 18, 0, "dB" },
    { 15, 4, "gain5", "4.8 kHz", -18, 18, 0, "dB" },
    { 15, 5, "gain6", "12 kHz", -18, 18, 0, "dB" },
    { 15, 6, "frequency", "Frequency Scale", 0.5, 1.5, 1, "x" },
    { 15, 7, "q", "Global Q", 0.25, 10, 1, "Q" },
    { 16, 0, "gain1", "31 Hz", -15, 15, 0, "dB" },
    { 16, 1, "gain2", "63 Hz", -15, 15, 0, "dB" },
    { 16, 2, "gain3", "125 Hz", -15, 15, 0, "dB" },
    { 16, 3, "gain4", "250 Hz", -15, 15, 0, "dB" },
    { 16, 4, "gain5", "500 Hz", -15, 15, 0, "dB" },
    { 16, 5, "gain6", "1 kHz", -15, 15, 0, "dB" },
    { 16, 6, "gain7", "2 kHz", -15, 15, 0, "dB" },
    { 16, 7, "gain8", "3 kHz", -15, 15, 0, "dB" },
    { 16, 8, "gain9", "4 kHz", -15, 15, 0, "dB" },
    { 16, 9, "gain10", "6 kHz", -15, 15, 0, "dB" },
    { 16, 10, "gain11", "8 kHz", -15, 15, 0, "dB" },
    { 16, 11, "gain12", "16 kHz", -15, 15, 0, "dB" },
    { 16, 12, "master", "Master", -24, 12, 0, "dB" },
    { 17, 0, "range1", "Low Range", -18, 18, -6, "dB" },
    { 17, 1, "range2", "Low Mid Range", -18, 18, -6, "dB" },
    { 17, 2, "range3", "High Mid Range", -18, 18, -6, "dB" },
    { 17, 3, "range4", "High Range", -18, 18, -6, "dB" },
    { 17, 4, "frequency", "Frequency Scale", 0.5, 2, 1, "x" },
    { 17, 5, "q", "Q", 0.4, 5, 1, "Q" },
    { 17, 6, "threshold", "Threshold", -60, 0, -24, "dB" },
    { 17, 7, "mix", "Mix", 0, 100, 100, "%" },
    { 18, 0, "mid_low", "Mid Low", -18, 18, 0, "dB" },
    { 18, 1, "mid_high", "Mid High", -18, 18, 0, "dB" },
    { 18, 2, "side_low", "Side Low", -18, 18, 0, "dB" },
    { 18, 3, "side_high", "Side High", -18, 18, 0, "dB" },
    { 18, 4, "low_freq", "Low Frequency", 40, 1000, 180, "Hz" },
    { 18, 5, "high_freq", "High Frequency", 1500, 16000, 6000, "Hz" },
    { 18, 6, "output", "Output", -18, 18, 0, "dB" },
    { 18, 7, "mix", "Mix", 0, 100, 100, "%" },
    { 19, 0, "cutoff", "Cutoff", 20, 20000, 3000, "Hz" },
    { 19, 1, "resonance", "Resonance", 0, 1, 0.2, "" },
    { 19, 2, "drive", "Drive", 0, 30, 6, "dB" },
    { 19, 3, "tracking", "Envelope Tracking", -4, 4, 0, "oct" },
    { 19, 4, "response", "Response", 1, 500, 50, "ms" },
    { 19, 5, "output", "Output", -24, 12, 0, "dB" },
    { 19, 6, "mix", "Mix", 0, 100, 100, "%" },
    { 20, 0, "vowel", "Vowel", 0, 4, 0, "" },
    { 20, 1, "morph", "Morph", -1, 1, 0, "" },
    { 20, 2, "rate", "Rate", 0, 8, 0.4, "Hz" },
    { 20, 3, "depth", "Depth", 0, 2, 0.4, "" },
    { 20, 4, "resonance", "Resonance", 1, 15, 5, "Q" },
    { 20, 5, "shift", "Shift", -12, 12, 0, "st" },
    { 20, 6, "output", "Output", -18, 18, 0, "dB" },
    { 20, 7, "mix", "Mix", 0, 100, 100, "%" },
};
} // namespace

// Checks each record's header fields, then checks that the two lookup functions agree byte for
// byte, then checks that the unused tail of the parameter array is empty.
TEST (DynamicsCatalog, EveryRecordIsExact)
{
    for (const auto& r : records)
    {
        // The descriptor is taken by value, so the memcmp below compares two local objects.
        const auto d = dynamicsCatalog (r.id);
        EXPECT_STREQ (d.name, r.name) << r.id;
        EXPECT_STREQ (d.description, r.description) << r.id;
        EXPECT_EQ (d.parameterCount, r.parameterCount) << r.id;
        EXPECT_EQ (d.panelColour, r.panelColour) << r.id;
        // The descriptor from describeProduct for the same id must be bitwise identical to the one
        // above. Its string fields must therefore point at the same addresses, not merely at equal
        // text, and every byte of both objects, padding included, must match.
        const auto again = describeProduct (r.id);
        EXPECT_EQ (std::memcmp (&d, &again, sizeof d), 0) << r.id;

        // Rows beyond the count are all zero.
        for (int i = d.parameterCount; i < ProductDescriptor::maxParameters; ++i)
        {
            // For ids 0 and 1 the count is 0, so every slot up to maxParameters is checked here.
            const auto& p = d.parameters[i];
            // Unused rows must have null pointers, not empty strings.
            EXPECT_TRUE (p.id == nullptr && p.name == nullptr && p.unit == nullptr) << r.id << " row " << i;
            EXPECT_TRUE (p.minimum == 0.0f && p.maximum == 0.0f && p.defaultValue == 0.0f) << r.id << " row " << i;
        }
    }
}

// Matches every listed row against the catalog slot it names. It then counts the rows per product,
// so a product with a missing or doubled row fails even if each listed row matches.
TEST (DynamicsCatalog, EveryParameterRowIsExact)
{
    // One counter per product id 0..20, all starting at zero.
    int counted[21] = {};
    for (const auto& row : rows)
    {
        const auto d = dynamicsCatalog (row.id);
        // ASSERT rather than EXPECT: an index at or past the count ends the test before the slot
        // is read.
        ASSERT_LT (row.index, d.parameterCount) << row.id;
        const auto& p = d.parameters[row.index];
        // A "product/index" label such as "16/12", attached to each failure message.
        const std::string where = std::to_string (row.id) + "/" + std::to_string (row.index);
        EXPECT_STREQ (p.id, row.parameterId) << where;
        EXPECT_STREQ (p.name, row.name) << where;
        // Exact float equality. The catalog value must round to the same float as the literal in
        // the row.
        EXPECT_EQ (p.minimum, row.minimum) << where;
        EXPECT_EQ (p.maximum, row.maximum) << where;
        EXPECT_EQ (p.defaultValue, row.defaultValue) << where;
        EXPECT_STREQ (p.unit, row.unit) << where;
        // Tallies this row against its product. The loop below compares the totals with the
        // records.
        ++counted[row.id];
    }
    // Product 8 expects zero listed rows. Every other product must list exactly parameterCount
    // rows: 13 for product 16, none for ids 0 and 1.
    for (const auto& r : records)
        EXPECT_EQ (counted[r.id], r.id == 8 ? 0 : r.parameterCount) << r.id;
}

// Checks general rules on every parameter the catalog reports, including product 8's, which the
// row table leaves out.
TEST (DynamicsCatalog, RowsKeepTheRecordInvariants)
{
    // Unique ids within a product, minimum below maximum, default within; no product of
    // the family has more than product 16's 13 parameters.
    int largest = 0;
    // Walks ids 0..20 directly rather than through the records table.
    for (int id = 0; id <= 20; ++id)
    {
        const auto d = dynamicsCatalog (id);
        // Keeps the highest parameter count seen so far. The cast brings the count field to int
        // for std::max.
        largest = std::max (largest, static_cast<int> (d.parameterCount));
        for (int i = 0; i < d.parameterCount; ++i)
        {
            const auto& p = d.parameters[i];
            // Strictly below: a parameter whose minimum equals its maximum fails.
            EXPECT_LT (p.minimum, p.maximum) << id << "/" << i;
            // Together with the next check, the default must lie in the closed range. Product 7's
            // expansion default of 8 sits within 1..20, for instance.
            EXPECT_GE (p.defaultValue, p.minimum) << id << "/" << i;
            EXPECT_LE (p.defaultValue, p.maximum) << id << "/" << i;
            // Compares each parameter id with every earlier one in the same product. Thirteen
            // parameters give 78 pairs.
            for (int j = 0; j < i; ++j)
                EXPECT_STRNE (p.id, d.parameters[j].id) << id;
        }
    }
    // The largest count across the family must be exactly 13, and the next line pins that count to
    // product 16.
    EXPECT_EQ (largest, 13);
    EXPECT_EQ (dynamicsCatalog (16).parameterCount, 13);
}

// Ids the family does not serve, plus 0 and 1, must all yield the same fallback descriptor.
TEST (DynamicsCatalog, UnknownIdsGetTheFallbackRecord)
{
    // Covers values just past the family, negatives, and the lowest 32-bit int. That last one is
    // written as -2147483647 - 1 so the expression stays an int rather than negating a literal too
    // large for int.
    for (ProductId id : { 0, 1, 21, -1, 100, -2147483647 - 1 })
    {
        // Only values above int's range would need more than an int here; none are used.
        const auto d = dynamicsCatalog (id);
        EXPECT_STREQ (d.name, "Dynamics / EQ") << id;
        EXPECT_STREQ (d.description, "Unsupported catalog ID: bypass") << id;
        EXPECT_EQ (d.parameterCount, 0) << id;
        // The same colour value that records 0 and 1 carry.
        EXPECT_EQ (d.panelColour, 0xFFB7BAC0u) << id;
        // Only the first parameter slot is checked here. The emptiness of the rest is covered for
        // ids 0 and 1 by EveryRecordIsExact.
        EXPECT_EQ (d.parameters[0].id, nullptr) << id;
    }
}

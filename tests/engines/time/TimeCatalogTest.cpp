// The time family's catalog: every record and parameter row exactly as the catalog tables
// give them, the fallback record, and the tails the processor reports for the family.
#include "catalog/Catalog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace vyksuite;

namespace
{
// Expected record for one product, checked field by field against what timeCatalog returns for its
// id.
struct Product
{
    ProductId id;
    const char* name;
    const char* description;
    // Compared exactly with the descriptor's panelColour, so every bit of the value must match.
    std::uint32_t colour;
    // Must equal both the descriptor's parameterCount and the number of rowTable lines carrying
    // this id.
    int count;
};

// Ids 31 through 48, one entry each, in order; the tail test walks the same span.
const Product products[] = {
    { 31, "Drelmo", "Diffused eight-line chamber", 0xffbba06au, 7 },
    { 32, "Kastrun", "Cross-coupled all-pass plate", 0xffb6bbbeu, 7 },
    { 33, "Olvedd", "Three dispersive waveguides", 0xffb8ab8au, 7 },
    { 34, "Ferlumi", "Image taps and short scattering tank", 0xff727c7bu, 7 },
    { 35, "Zintrel", "Modulated comb bank and diffusion", 0xff4e695fu, 7 },
    { 36, "Movrask", "Saturating tape echo", 0xff73734du, 7 },
    { 37, "Yarlend", "Clocked bucket approximation", 0xffc6bda3u, 7 },
    { 38, "Lumbrio", "Free-time crossed stereo echo", 0xff445c77u, 7 },
    { 39, "Vexhold", "Four independently placed taps", 0xff777d81u, 15 },
    { 40, "Urnavel", "Pitch-fed scattering reverb", 0xff9eb8c9u, 7 },
    { 41, "Qirralt", "Six fractional-delay voices", 0xffb7a77fu, 6 },
    { 42, "Osmirek", "Latency-compensated through-zero flange", 0xff44494eu, 7 },
    { 43, "Dunvalt", "Variable two-to-twelve-stage phaser", 0xff75637fu, 7 },
    { 44, "Hestrel", "Accelerating split-band rotor", 0xffa78d61u, 7 },
    { 45, "Balvorn", "Harmonic-shaped tremolo and pan", 0xffb8aa8au, 6 },
    { 46, "Nerquist", "Mid-side width and bass fold", 0xffa5afb4u, 6 },
    { 47, "Ashtevo", "Opposed micro-pitch voices", 0xff515b65u, 6 },
    { 48, "Kolvani", "Hilbert sideband and ring modulation", 0xff6d7977u, 6 },
};

// id|index|parameter id|name|minimum|maximum|default|unit
const char* const rowTable = R"(
31|0|size|Size|0.4|2|1|
31|1|decay|Decay|0.15|12|2.5|s
31|2|predelay|Predelay|0|200|15|ms
31|3|damping|Damping|500|18000|6500|Hz
31|4|diffusion|Diffusion|0|0.8|0.65|
31|5|width|Width|0|2|1|
31|6|mix|Mix|0|1|0.35|
32|0|decay|Decay|0.15|12|2.5|s
32|1|diffusion|Diffusion|0|0.8|0.7|
32|2|predelay|Predelay|0|200|15|ms
32|3|damping|Damping|500|18000|6500|Hz
32|4|modulation|Modulation|0|1|0.2|
32|5|width|Width|0|2|1|
32|6|mix|Mix|0|1|0.35|
33|0|tension|Tension|0|1|0.5|
33|1|decay|Decay|0.15|12|2.5|s
33|2|tone|Tone|500|12000|4500|Hz
33|3|dispersion|Dispersion|0|0.85|0.65|
33|4|drive|Drive|1|5|1|
33|5|width|Width|0|2|1|
33|6|mix|Mix|0|1|0.35|
34|0|size|Size|0.3|2|1|
34|1|earlylate|Early / Late|0|1|0.5|
34|2|damping|Damping|500|18000|6500|Hz
34|3|decay|Decay|0.15|12|2.5|s
34|4|predelay|Predelay|0|200|15|ms
34|5|width|Width|0|2|1|
34|6|mix|Mix|0|1|0.35|
35|0|size|Size|0.5|2|1|
35|1|decay|Decay|0.15|12|2.5|s
35|2|modulation|Modulation|0|1|0.4|
35|3|width|Width|0|2|1|
35|4|damping|Damping|500|18000|6500|Hz
35|5|predelay|Predelay|0|200|15|ms
35|6|mix|Mix|0|1|0.35|
36|0|time|Time|10|1800|360|ms
36|1|feedback|Feedback|0|0.95|0.4|
36|2|age|Age|0|1|0.3|
36|3|tone|Tone|500|16000|6500|Hz
36|4|wow|Wow|0|1|0.3|
36|5|width|Width|0|2|1|
36|6|mix|Mix|0|1|0.35|
37|0|time|Time|10|1500|280|ms
37|1|feedback|Feedback|0|0.95|0.4|
37|2|colour|Clock colour|0|1|0.5|
37|3|tone|Tone|500|12000|4500|Hz
37|4|noise|Clock noise|0|0.01|0|
37|5|width|Width|0|2|1|
37|6|mix|Mix|0|1|0.35|
38|0|timeL|Time L|1|2000|300|ms
38|1|timeR|Time R|1|2000|450|ms
38|2|feedback|Feedback|0|0.95|0.4|
38|3|crossfeed|Crossfeed|0|1|0.65|
38|4|damping|Damping|500|18000|6500|Hz
38|5|width|Width|0|2|1|
38|6|mix|Mix|0|1|0.35|
39|0|time1|Tap 1 time|1|2000|150|ms
39|1|gain1|Tap 1 gain|-1|1|0.7|
39|2|pan1|Tap 1 pan|-1|1|-0.8|
39|3|time2|Tap 2 time|1|2000|300|ms
39|4|gain2|Tap 2 gain|-1|1|0.5|
39|5|pan2|Tap 2 pan|-1|1|0.8|
39|6|time3|Tap 3 time|1|2000|450|ms
39|7|gain3|Tap 3 gain|-1|1|0.35|
39|8|pan3|Tap 3 pan|-1|1|-0.3|
39|9|time4|Tap 4 time|1|2000|600|ms
39|10|gain4|Tap 4 gain|-1|1|0.25|
39|11|pan4|Tap 4 pan|-1|1|0.3|
39|12|feedback|Feedback|0|0.95|0.4|
39|13|damping|Damping|500|18000|6500|Hz
39|14|mix|Mix|0|1|0.35|
40|0|shift|Shift|-12|12|12|st
40|1|decay|Decay|0.15|12|2.5|s
40|2|feedback|Shimmer feedback|0|0.8|0.45|
40|3|damping|Damping|500|18000|6500|Hz
40|4|size|Size|0.5|2|1|
40|5|width|Width|0|2|1|
40|6|mix|Mix|0|1|0.35|
41|0|rate|Rate|0.02|10|0.4|Hz
41|1|depth|Depth|0|10|3|ms
41|2|voices|Voices|1|6|6|
41|3|width|Width|0|2|1|
41|4|delay|Delay|12|40|20|ms
41|5|mix|Mix|0|1|0.35|
42|0|delay|Offset|-5|5|0|ms
42|1|depth|Depth|0|5|3|ms
42|2|feedback|Feedback|-0.9|0.9|0.3|
42|3|throughzero|Through zero|0|1|1|
42|4|rate|Rate|0.02|10|0.4|Hz
42|5|polarity|Wet polarity|-1|1|1|
42|6|mix|Mix|0|1|0.35|
43|0|stages|Stages|2|12|12|
43|1|rate|Rate|0.02|10|0.4|Hz
43|2|depth|Depth|0|1|0.7|
43|3|feedback|Feedback|-0.85|0.85|0.4|
43|4|centre|Centre|100|3000|700|Hz
43|5|spread|Stereo phase|0|180|90|deg
43|6|mix|Mix|0|1|0.35|
44|0|fast|Fast|0|1|0|
44|1|acceleration|Acceleration|0.1|5|1|s
44|2|balance|Horn balance|0|1|0.6|
44|3|mic|Mic distance|0|1|0.6|
44|4|crossover|Crossover|300|1800|800|Hz
44|5|drive|Drive|1|4|1|
44|6|mix|Mix|0|1|0.35|
45|0|rate|Rate|0.02|10|0.4|Hz
45|1|shape|Shape|0|1|0|
45|2|depth|Depth|0|1|0.8|
45|3|phase|Stereo phase|0|180|0|deg
45|4|pan|Pan mode|0|1|0|
45|5|mix|Mix|0|1|0.35|
46|0|width|Width|0|2|1|
46|1|bassmono|Bass mono|0|1|1|
46|2|frequency|Bass cutoff|40|500|150|Hz
46|3|rotation|Balance|-1|1|0|
46|4|output|Output|-18|12|0|dB
46|5|mix|Mix|0|1|1|
47|0|detune|Detune|0|30|9|cent
47|1|delay|Delay|1|80|18|ms
47|2|spread|Spread|0|1|1|
47|3|window|Grain window|10|80|35|ms
47|4|balance|Voice balance|-1|1|0|
47|5|mix|Mix|0|1|0.35|
48|0|shift|Shift|-2000|2000|100|Hz
48|1|fine|Fine|-10|10|0|Hz
48|2|ring|Ring blend|0|1|0|
48|3|stereo|Stereo offset|-100|100|0|Hz
48|4|output|Output|-18|12|0|dB
48|5|mix|Mix|0|1|0.35|
)";

// One parsed line of rowTable, with the fields in the order the header comment above the table
// lists them.
struct Row
{
    // Matched against Product::id to pick out a product's rows from the flat table.
    ProductId product;
    // Slot in the descriptor's parameter array that this row must match.
    int index;
    std::string id, name;
    float minimum, maximum, defaultValue;
    // Empty for lines that end with a bar and give no unit.
    std::string unit;
};

// Turns rowTable into Row values, one per non-empty line, in table order.
std::vector<Row> rows()
{
    std::vector<Row> result;
    std::istringstream text (rowTable);
    for (std::string line; std::getline (text, line);)
    {
        // The raw string opens with a newline, so the first line read is empty and must be
        // skipped.
        if (line.empty())
            continue;
        // Fields split on the bar; a line ending in a bar yields only seven, because getline
        // produces no trailing empty field.
        std::vector<std::string> f;
        std::istringstream fields (line);
        for (std::string field; std::getline (fields, field, '|');)
            f.push_back (field);
        // Pads that seventh-field case with an empty unit. For example, "31|0|size|Size|0.4|2|1|"
        // gives seven fields, and the resize adds "" as f[7], so f[7] always exists.
        f.resize (8);
        // stof rounds the text to the nearest float, so the exact comparisons below compare
        // against the float the table's digits name; malformed text would make stoi or stof throw.
        result.push_back ({ std::stoi (f[0]), std::stoi (f[1]), f[2], f[3], std::stof (f[4]), std::stof (f[5]), std::stof (f[6]), f[7] });
    }
    return result;
}
} // namespace

TEST (TimeCatalog, EveryRecordIsExactlyAsTabled)
{
    const auto table = rows();
    // 12 products with seven rows, 5 with six and product 39 with fifteen: 84 + 30 + 15 = 129.
    ASSERT_EQ (table.size(), 129u);
    for (const auto& product : products)
    {
        const auto d = timeCatalog (product.id);
        EXPECT_STREQ (d.name, product.name);
        EXPECT_STREQ (d.description, product.description);
        EXPECT_EQ (d.panelColour, product.colour) << product.id;
        // ASSERT, not EXPECT, because the row loop and the last-parameter check index by the
        // count; a mismatch ends the whole test here.
        ASSERT_EQ (d.parameterCount, product.count) << product.id;

        int seen = 0;
        for (const auto& row : table)
        {
            if (row.product != product.id)
                continue;
            ++seen;
            // The row's index picks the slot directly, so rows may appear in any order within a
            // product.
            const auto& spec = d.parameters[row.index];
            // Comparing a null id with a std::string would read through the null pointer, so the
            // test stops before that.
            ASSERT_NE (spec.id, nullptr);
            // A const char* against a std::string compares contents, not addresses.
            EXPECT_EQ (spec.id, row.id) << product.id << " " << row.index;
            EXPECT_EQ (spec.name, row.name) << product.id << " " << row.index;
            // Exact float equality: the table's digits and the catalog must give the same float.
            EXPECT_EQ (spec.minimum, row.minimum) << product.id << " " << row.id;
            EXPECT_EQ (spec.maximum, row.maximum) << product.id << " " << row.id;
            EXPECT_EQ (spec.defaultValue, row.defaultValue) << product.id << " " << row.id;
            EXPECT_EQ (spec.unit, row.unit) << product.id << " " << row.id;
        }
        // Together with the count check, this ties the number of table rows for the id to the
        // record's size.
        EXPECT_EQ (seen, product.count) << product.id;

        // Beyond the count every slot is zero; the last parameter is always the mix.
        for (int i = d.parameterCount; i < ProductDescriptor::maxParameters; ++i)
        {
            // Unused slots must be fully zeroed; checking the id and maximum covers the pointer
            // and a numeric field.
            EXPECT_EQ (d.parameters[i].id, nullptr);
            EXPECT_EQ (d.parameters[i].maximum, 0.0f);
        }
        // parameterCount is asserted equal to a count of at least six above, so index count - 1 is
        // a real slot.
        EXPECT_STREQ (d.parameters[d.parameterCount - 1].id, "mix");
        const auto viaDispatch = describeProduct (product.id);
        // Byte-for-byte comparison, so the dispatcher must hand back the identical record, unused
        // slots included.
        EXPECT_EQ (std::memcmp (&d, &viaDispatch, sizeof d), 0) << product.id;
    }
}

TEST (TimeCatalog, RowsKeepTheRecordInvariants)
{
    // Checks rules on the records themselves, independent of the table: range ordering, default
    // inside its range, and no repeated parameter id within a product.
    for (const auto& product : products)
    {
        const auto d = timeCatalog (product.id);
        std::set<std::string> ids;
        for (int i = 0; i < d.parameterCount; ++i)
        {
            const auto& p = d.parameters[i];
            EXPECT_LT (p.minimum, p.maximum) << product.id << " " << p.id;
            EXPECT_GE (p.defaultValue, p.minimum) << product.id << " " << p.id;
            EXPECT_LE (p.defaultValue, p.maximum) << product.id << " " << p.id;
            // set::insert returns false in second when the id is already present, which flags a
            // duplicate.
            EXPECT_TRUE (ids.insert (p.id).second) << product.id << " repeats " << p.id;
        }
    }
}

// Every id outside 31..48 must get the same single-parameter record.
TEST (TimeCatalog, UnknownIdsGetTheFallbackRecord)
{
    // 30 and 49 sit just either side of the family's range; the others are far away or negative.
    for (ProductId id : { -1, 0, 8, 30, 49, 55, 1000 })
    {
        const auto d = timeCatalog (id);
        EXPECT_STREQ (d.name, "Time / Space") << id;
        EXPECT_STREQ (d.description, "Unsupported ID") << id;
        EXPECT_EQ (d.panelColour, 0xff9badafu) << id;
        // The checks below read parameters[0] only, so anything but exactly one parameter stops
        // the test.
        ASSERT_EQ (d.parameterCount, 1) << id;
        EXPECT_STREQ (d.parameters[0].id, "mix");
        EXPECT_STREQ (d.parameters[0].name, "Mix");
        EXPECT_EQ (d.parameters[0].minimum, 0.0f);
        EXPECT_EQ (d.parameters[0].maximum, 1.0f);
        EXPECT_EQ (d.parameters[0].defaultValue, 0.35f);
        EXPECT_STREQ (d.parameters[0].unit, "");
    }
}

// Regression: at 2000 ms and feedback 0.95 an echo of product 38 is still at -6.7 dB after
// 30 s; a host that stopped processing at a 30 s tail cut it off.
TEST (TimeCatalog, TailCoversTheFeedbackEchoes)
{
    // Walks the whole family, so every product's tail is pinned, including the ones that report
    // zero.
    for (ProductId id = 31; id <= 48; ++id)
    {
        // Ids 36 to 38 get 300 s; the other ids up to 40 (31 to 35, 39, 40) get 30 s; 41 to 48 get
        // zero. For example, id 39 gives 30 and id 41 gives 0.
        const double expected = (id >= 36 && id <= 38) ? 300.0 : (id <= 40 ? 30.0 : 0.0);
        // At 2000 ms per echo, 300 s holds 150 repeats, and 20·log10(0.95^150) is about -66.8 dB,
        // under the -60 dB bound the next line asserts.
        EXPECT_EQ (tailLengthSeconds (id), expected) << id;
    }
    // The loudest echo the 300 s leave behind: 150 repeats at 0.95.
    EXPECT_LT (20.0 * std::log10 (std::pow (0.95, 300.0 / 2.0)), -60.0);
}

/*
 * Checks the product catalog from outside: the exact record describeProduct gives for product 8,
 * that repeated calls give byte-identical records, how familyOf splits signed ids into ranges, the
 * fallback record each family builder answers for ids it does not own, and the id-class
 * predicates. Parameters are compared field by field through Row, and every slot past
 * parameterCount must be wholly zero, so a builder that fills past its count or leaves unused
 * slots unset fails.
 */
#include "catalog/Catalog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace vyksuite;

namespace
{
// Expected values of one parameter, with the texts held as std::string so that EXPECT_EQ compares
// characters rather than the pointers the spec holds.
struct Row
{
    std::string id, name;
    float minimum, maximum, defaultValue;
    std::string unit;
};

// The three pointers are asserted non-null first, because comparing a null const char* with a
// std::string is undefined; an ASSERT failure returns only from this helper, so the calling test
// goes on with its next row.
void expectRow (const ParameterSpec& spec, const Row& row)
{
    ASSERT_NE (spec.id, nullptr);
    ASSERT_NE (spec.name, nullptr);
    ASSERT_NE (spec.unit, nullptr);
    EXPECT_EQ (spec.id, row.id);
    EXPECT_EQ (spec.name, row.name);
    EXPECT_EQ (spec.minimum, row.minimum);
    EXPECT_EQ (spec.maximum, row.maximum);
    EXPECT_EQ (spec.defaultValue, row.defaultValue);
    // Only this check names the row's id in its message, which tells rows apart even when the unit
    // is empty, as Listen's is.
    EXPECT_EQ (spec.unit, row.unit) << row.id;
}

// Every slot from first up to maxParameters must hold null pointers and zero values; called with
// first equal to parameterCount, this is what catches stray data after the last real parameter.
void expectZeroFrom (const ProductDescriptor& d, int first)
{
    for (int i = first; i < ProductDescriptor::maxParameters; ++i)
    {
        const auto& p = d.parameters[i];
        EXPECT_EQ (p.id, nullptr) << i;
        EXPECT_EQ (p.name, nullptr) << i;
        EXPECT_EQ (p.unit, nullptr) << i;
        EXPECT_EQ (p.minimum, 0.0f) << i;
        EXPECT_EQ (p.maximum, 0.0f) << i;
        EXPECT_EQ (p.defaultValue, 0.0f) << i;
    }
}
} // namespace

TEST (Catalog, DeEsserRecordIsExact)
{
    const auto d = describeProduct (8);
    EXPECT_STREQ (d.name, "Pellan De-Esser");
    EXPECT_STREQ (d.description, "Split-band sibilance control");
    EXPECT_EQ (d.parameterCount, 7);
    EXPECT_EQ (d.panelColour, 0xFFE7DDC8u);

    // Seven rows in catalog order, matching parameterCount 7 above; the loop below indexes rows
    // and parameters by the same i, so their order must agree.
    const Row rows[] = {
        { "frequency", "Frequency", 2000, 12000, 6500, "Hz" },
        { "threshold", "Threshold", -60, 0, -24, "dB" },
        { "range", "Range", 0, 24, 9, "dB" },
        { "listen", "Listen", 0, 1, 0, "" },
        { "width", "Width", 0.4f, 4, 1, "Q" },
        { "release", "Release", 10, 300, 70, "ms" },
        { "mix", "Mix", 0, 100, 100, "%" },
    };
    for (int i = 0; i < 7; ++i)
        expectRow (d.parameters[i], rows[i]);

    expectZeroFrom (d, 7);
}

TEST (Catalog, RepeatedCallsGiveByteIdenticalRecords)
{
    // memcmp compares every byte, padding and unused parameter slots included, so any field left
    // unset would make two calls differ; the ids cover negatives, family edges and ids with no
    // product.
    for (ProductId id : { -1, 0, 1, 8, 21, 31, 53, 55, 62, 100 })
    {
        const auto a = describeProduct (id);
        const auto b = describeProduct (id);
        EXPECT_EQ (std::memcmp (&a, &b, sizeof (a)), 0) << "id " << id;
    }
}

TEST (Catalog, FamilyDispatchUsesSignedRangesInOrder)
{
    struct Case
    {
        ProductId id;
        ProductFamily family;
    };
    // The smallest int is written as -2147483647 - 1 because the literal 2147483648 does not fit
    // an int. The table gives the ranges in the order they are tried: up to 20 (negatives
    // included) dynamics, 21 to 30 colour, 31 to 48 time, 49 to 54 colour again, 55 and up
    // instrument.
    const Case cases[] = {
        { -2147483647 - 1, ProductFamily::dynamics },
        { -1, ProductFamily::dynamics },
        { 0, ProductFamily::dynamics },
        { 20, ProductFamily::dynamics },
        { 21, ProductFamily::colour },
        { 30, ProductFamily::colour },
        { 31, ProductFamily::time },
        { 48, ProductFamily::time },
        { 49, ProductFamily::colour },
        { 54, ProductFamily::colour },
        { 55, ProductFamily::instrument },
        { 62, ProductFamily::instrument },
        { 2147483647, ProductFamily::instrument },
    };
    for (const auto& c : cases)
        EXPECT_EQ (familyOf (c.id), c.family) << "id " << c.id;
}

TEST (Catalog, DynamicsFallbackForUnknownIds)
{
    for (ProductId id : { -1, 0, 1, 21, 1000 })
    {
        // The builder is called directly, so ids such as 21 and 1000 that the dispatch sends
        // elsewhere still reach it; each must get the bypass record with no parameters.
        const auto d = dynamicsCatalog (id);
        EXPECT_STREQ (d.name, "Dynamics / EQ") << id;
        EXPECT_STREQ (d.description, "Unsupported catalog ID: bypass") << id;
        EXPECT_EQ (d.parameterCount, 0) << id;
        EXPECT_EQ (d.panelColour, 0xFFB7BAC0u) << id;
        // With parameterCount 0 every slot must be zero, from index 0.
        expectZeroFrom (d, 0);
    }
    // Negative ids reach the dynamics builder through the dispatch.
    EXPECT_STREQ (describeProduct (-1).name, "Dynamics / EQ");
}

TEST (Catalog, OtherFamiliesAnswerTheirFallbackRecords)
{
    // Every id the dispatch sends to the colour family is a product of it: its fallback
    // record is reached by asking its builder directly.
    const auto colour = colourCatalog (31);
    EXPECT_STREQ (colour.name, "Unknown");
    EXPECT_STREQ (colour.description, "UNSUPPORTED");
    EXPECT_EQ (colour.panelColour, 0xFF414748u);
    // ASSERT stops the test on a wrong count, so the row checks below do not add a run of
    // misleading failures.
    ASSERT_EQ (colour.parameterCount, 2);
    expectRow (colour.parameters[0], { "output", "Output", -24, 12, 0, "dB" });
    expectRow (colour.parameters[1], { "mix", "Mix", 0, 1, 1, "" });
    expectZeroFrom (colour, 2);

    // Every id the dispatch sends to the time family is a product; its builder still
    // answers the fallback for any other id.
    const auto time = timeCatalog (49);
    EXPECT_STREQ (time.name, "Time / Space");
    EXPECT_STREQ (time.description, "Unsupported ID");
    EXPECT_EQ (time.panelColour, 0xFF9BADAFu);
    ASSERT_EQ (time.parameterCount, 1);
    expectRow (time.parameters[0], { "mix", "Mix", 0, 1, 0.35f, "" });

    // 63 is past 55 and so goes to the instrument family, but it is no product, so the instrument
    // fallback comes back through the ordinary dispatch.
    const auto instrument = describeProduct (63);
    EXPECT_STREQ (instrument.name, "Unknown Instrument");
    EXPECT_STREQ (instrument.description, "Unsupported instrument");
    EXPECT_EQ (instrument.panelColour, 0xFF777777u);
    EXPECT_EQ (instrument.parameterCount, 0);
}

TEST (Catalog, IdClasses)
{
    // The checks sit on the edges: 54 is the last id with an input bus and 55 the first
    // instrument; the tail is 30 s at 31 and at 40 but 0 at 41, though 41 is still in the time
    // range, and 10 s for instrument 55.
    EXPECT_TRUE (hasInputBus (54));
    EXPECT_FALSE (hasInputBus (55));
    EXPECT_TRUE (isInstrument (55));
    EXPECT_FALSE (isInstrument (54));
    EXPECT_EQ (tailLengthSeconds (8), 0.0);
    EXPECT_EQ (tailLengthSeconds (31), 30.0);
    EXPECT_EQ (tailLengthSeconds (40), 30.0);
    EXPECT_EQ (tailLengthSeconds (41), 0.0);
    EXPECT_EQ (tailLengthSeconds (55), 10.0);
    EXPECT_TRUE (feedsSpectrum (11));
    EXPECT_TRUE (feedsSpectrum (18));
    EXPECT_FALSE (feedsSpectrum (8));
    EXPECT_TRUE (storesCabinet (53));
}

TEST (Catalog, ProductsOfTheirOwnAreTold)
{
    // Only 8 is expected to be a product here; 0, 1 and 63 lie inside the family ranges yet are
    // not products.
    EXPECT_TRUE (vyksuite::isCatalogProduct (8));
    for (const int id : { -1, 0, 1, 63, 1000, -1000 })
        EXPECT_FALSE (vyksuite::isCatalogProduct (id)) << id;
}

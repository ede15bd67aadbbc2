/*
 * Builds the descriptor for a dynamics-family id by scanning a constant table for that id. On a
 * match it copies the name, description, parameter rows and panel colour into a record started by
 * detail::emptyRecord. Ids with no table entry get a generic bypass record: its name and
 * description are set, but its rows are left as emptyRecord made them.
 */
#include "Catalog.h"
#include "CatalogBuilder.h"
#include "DynamicsCatalogRows.h"

#include <span>

namespace vyksuite
{
namespace
{
/** One product of the family: its record's name, description, rows and panel colour. */
struct DynamicsProduct
{
    // Matched by a linear scan. The table holds each id from 2 to 20 exactly once, so the first
    // match is the only one.
    ProductId id;
    const char* name;
    const char* description;
    // Views a namespace-scope constexpr array that lives for the whole program, and is handed to
    // detail::setParameters when the id matches.
    std::span<const ParameterSpec> rows;
    std::uint32_t panelColour;
};

using namespace dynamicsrows;

// Products 3, 6, 10, 12, 15, 17 and 18 keep the family's default colour.
constexpr DynamicsProduct products[] = {
    { 2, "Dravik", "Fast feedback compressor", product02Rows, 0xFF404650u },
    { 3, "Telmar", "Linked bus compressor", product03Rows, dynamicsDefaultColour },
    { 4, "Ostrel", "Program-dependent variable mu", product04Rows, 0xFFC4AA78u },
    { 5, "Gundra", "Aligned parallel destruction", product05Rows, 0xFFA73732u },
    { 6, "Wenlox", "Dual-envelope transient shaping", product06Rows, dynamicsDefaultColour },
    { 7, "Halvet", "Hysteretic gate and expander", product07Rows, 0xFF414E45u },
    { 8, "Pellan De-Esser", "Split-band sibilance control", product08Rows, 0xFFE7DDC8u },
    { 9, "Tornel", "Lookahead sample-peak limiter", product09Rows, 0xFF30333Au },
    { 10, "Kesmar", "Complementary three-band compression", product10Rows, dynamicsDefaultColour },
    { 11, "Lundric", "Interacting passive-style curves", product11Rows, 0xFFB8794Bu },
    { 12, "Ambrel", "Console channel equalizer", product12Rows, dynamicsDefaultColour },
    { 13, "Yestra", "Variable-turnover high shelf", product13Rows, 0xFFDBCCA0u },
    { 14, "Orvane", "Resonant bass foundation", product14Rows, 0xFF485C72u },
    { 15, "Zelbor", "Six independent gain bands", product15Rows, dynamicsDefaultColour },
    { 16, "Nimrath", "Twelve proportional-Q bands", product16Rows, 0xFF34373Du },
    { 17, "Velquin", "Four independently detected dynamic bells", product17Rows, dynamicsDefaultColour },
    { 18, "Brenvik", "Normalized mid/side shelves", product18Rows, dynamicsDefaultColour },
    { 19, "Quorval", "2x nonlinear four-pole ladder", product19Rows, 0xFF4B443Cu },
    { 20, "Sarnic", "Morphing parallel vowel resonators", product20Rows, 0xFFD9C99Du },
};
} // namespace

ProductDescriptor dynamicsCatalog (ProductId id)
{
    // Starts from the family default colour, so the bypass record below keeps it; a matched
    // product overwrites it.
    auto d = detail::emptyRecord (dynamicsDefaultColour);

    for (const auto& product : products)
    {
        if (product.id == id)
        {
            d.name = product.name;
            d.description = product.description;
            detail::setParameters (d, product.rows);
            // Set after setParameters; for entries listed with dynamicsDefaultColour this rewrites
            // the value already there. Example: id 9 yields the five rows of product09Rows and
            // colour 0xFF30333Au.
            d.panelColour = product.panelColour;
            return d;
        }
    }

    // Ids 0 and 1, and every id outside 2 to 20, pass audio through unchanged.
    d.name = "Dynamics / EQ";
    // Id 21 and id -1000 both land here with the name "Dynamics / EQ", which isCatalogProduct
    // treats as not being a product.
    d.description = "Unsupported catalog ID: bypass";
    return d;
}
} // namespace vyksuite

/*
 * Builds the descriptor of a time-family product, ids 31 to 48, by looking up a record in a
 * function-local table indexed by id minus 31. It copies the record's name, description, colour
 * and rows into a record from detail::emptyRecord. Unknown ids get a generic record that, unlike
 * the other families' fallbacks, still carries one mix row.
 */
#include "Catalog.h"
#include "CatalogBuilder.h"
#include "TimeCatalogRows.h"

#include <iterator>

namespace vyksuite
{
namespace
{
// Same range and 0.35 default as the mix row of most time products.
constexpr ParameterSpec fallbackRows[] = {
    { "mix", "Mix", 0.0f, 1.0f, 0.35f, "" },
};

struct TimeProduct
{
    const char* name;
    const char* description;
    std::uint32_t panelColour;
    std::span<const ParameterSpec> rows;
};

/** The record of a time product, or null for an id the family does not know. */
const TimeProduct* findTimeProduct (ProductId id) noexcept
{
    using namespace timerows;
    // A function-local static, built on the first call. Entry n serves id 31 + n, so id 36 gives
    // the sixth entry, which uses tapeEcho.
    static const TimeProduct products[] = {
        { "Drelmo", "Diffused eight-line chamber", 0xffbba06au, chamber },
        { "Kastrun", "Cross-coupled all-pass plate", 0xffb6bbbeu, plate },
        { "Olvedd", "Three dispersive waveguides", 0xffb8ab8au, spring },
        { "Ferlumi", "Image taps and short scattering tank", 0xff727c7bu, room },
        { "Zintrel", "Modulated comb bank and diffusion", 0xff4e695fu, hall },
        { "Movrask", "Saturating tape echo", 0xff73734du, tapeEcho },
        { "Yarlend", "Clocked bucket approximation", 0xffc6bda3u, bucketEcho },
        { "Lumbrio", "Free-time crossed stereo echo", 0xff445c77u, stereoEcho },
        { "Vexhold", "Four independently placed taps", 0xff777d81u, multiTap },
        { "Urnavel", "Pitch-fed scattering reverb", 0xff9eb8c9u, shimmer },
        { "Qirralt", "Six fractional-delay voices", 0xffb7a77fu, chorus },
        { "Osmirek", "Latency-compensated through-zero flange", 0xff44494eu, flanger },
        { "Dunvalt", "Variable two-to-twelve-stage phaser", 0xff75637fu, phaser },
        { "Hestrel", "Accelerating split-band rotor", 0xffa78d61u, rotary },
        { "Balvorn", "Harmonic-shaped tremolo and pan", 0xffb8aa8au, tremolo },
        { "Nerquist", "Mid-side width and bass fold", 0xffa5afb4u, stereoWidth },
        { "Ashtevo", "Opposed micro-pitch voices", 0xff515b65u, doubler },
        { "Kolvani", "Hilbert sideband and ring modulation", 0xff6d7977u, frequencyShifter },
    };
    // Ties the entry count to the 18 ids from 31 to 48, so adding or dropping an entry without
    // moving the range fails to compile.
    static_assert (std::size (products) == 48 - 31 + 1);

    // Checked before indexing: id 30 or 49 returns null.
    if (id < 31 || id > 48)
        return nullptr;
    return &products[id - 31];
}
} // namespace

ProductDescriptor timeCatalog (ProductId id)
{
    if (const auto* product = findTimeProduct (id))
    {
        auto d = detail::emptyRecord (product->panelColour);
        d.name = product->name;
        d.description = product->description;
        detail::setParameters (d, product->rows);
        return d;
    }

    auto d = detail::emptyRecord (0xFF9BADAFu);
    d.name = "Time / Space";
    d.description = "Unsupported ID";
    detail::setParameters (d, fallbackRows);
    return d;
}
} // namespace vyksuite

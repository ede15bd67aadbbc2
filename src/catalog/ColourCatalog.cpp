#include "Catalog.h"
#include "CatalogBuilder.h"

namespace vyksuite
{
namespace
{
constexpr ParameterSpec fallbackRows[] = {
    { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" },
    { "mix", "Mix", 0.0f, 1.0f, 1.0f, "" },
};
} // namespace

ProductDescriptor colourCatalog (ProductId)
{
    // The colour products join this table with their engine; until then every id gets the
    // family's fallback record.
    auto d = detail::emptyRecord (colourDefaultColour);
    d.name = "Unknown";
    d.description = "UNSUPPORTED";
    detail::setParameters (d, fallbackRows);
    return d;
}
} // namespace vyksuite

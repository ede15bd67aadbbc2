#include "Catalog.h"
#include "CatalogBuilder.h"

namespace vyksuite
{
namespace
{
constexpr ParameterSpec fallbackRows[] = {
    { "mix", "Mix", 0.0f, 1.0f, 0.35f, "" },
};
} // namespace

ProductDescriptor timeCatalog (ProductId)
{
    // The time products join this table with their engine; until then every id gets the
    // family's fallback record.
    auto d = detail::emptyRecord (0xFF9BADAFu);
    d.name = "Time / Space";
    d.description = "Unsupported ID";
    detail::setParameters (d, fallbackRows);
    return d;
}
} // namespace vyksuite

#include "Catalog.h"
#include "CatalogBuilder.h"

namespace vyksuite
{
ProductDescriptor instrumentCatalog (ProductId)
{
    // The instruments join this table with their engine; until then every id gets the
    // family's fallback record.
    auto d = detail::emptyRecord (0xFF777777u);
    d.name = "Unknown Instrument";
    d.description = "Unsupported instrument";
    return d;
}
} // namespace vyksuite

/*
 * Turns a product id into its catalog record by asking familyOf for the family and calling that
 * family's builder. It also tells catalog ids from unknown ones by comparing names with each
 * builder's fallback.
 */
#include "Catalog.h"

#include <cstring>

namespace vyksuite
{
ProductDescriptor describeProduct (ProductId id)
{
    switch (familyOf (id))
    {
        case ProductFamily::dynamics: return dynamicsCatalog (id);
        case ProductFamily::colour: return colourCatalog (id);
        case ProductFamily::time: return timeCatalog (id);
        case ProductFamily::instrument: return instrumentCatalog (id);
    }
    return dynamicsCatalog (id);
}

bool isCatalogProduct (ProductId id)
{
    // Every builder answers an id far outside the catalog with its family's fallback.
    constexpr ProductId noProduct = -1000;
    const auto record = describeProduct (id);
    const char* fallbackName = nullptr;
    switch (familyOf (id))
    {
        case ProductFamily::dynamics: fallbackName = dynamicsCatalog (noProduct).name; break;
        case ProductFamily::colour: fallbackName = colourCatalog (noProduct).name; break;
        case ProductFamily::time: fallbackName = timeCatalog (noProduct).name; break;
        case ProductFamily::instrument: fallbackName = instrumentCatalog (noProduct).name; break;
    }
    // Names are compared by content. Id 2 gets a named product and yields true. Id 0 gets
    // "Dynamics / EQ", the same name as -1000, and yields false, as would any product named like
    // its family's fallback.
    return record.name != nullptr && fallbackName != nullptr && std::strcmp (record.name, fallbackName) != 0;
}
} // namespace vyksuite

#include "Catalog.h"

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
} // namespace vyksuite

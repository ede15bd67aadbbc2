#pragma once

#include "ProductDescriptor.h"
#include "ProductId.h"

namespace vyksuite
{
/** Family default panel colours, used by records that set no colour of their own. */
inline constexpr std::uint32_t dynamicsDefaultColour = 0xFFB7BAC0u;
inline constexpr std::uint32_t colourDefaultColour = 0xFF414748u;

/** Per-family catalog builders. Each accepts any id and answers the family's fallback
    record for an id it does not know. */
ProductDescriptor dynamicsCatalog (ProductId id);
ProductDescriptor colourCatalog (ProductId id);
ProductDescriptor timeCatalog (ProductId id);
ProductDescriptor instrumentCatalog (ProductId id);

/** The catalog record of any product, by the family dispatch of `familyOf`. */
ProductDescriptor describeProduct (ProductId id);

/** Whether the catalog has a product of its own under this id, rather than answering with
    its family's fallback record. */
bool isCatalogProduct (ProductId id);

/** The lowest and highest id the catalog's families cover. */
inline constexpr ProductId firstCatalogId = 0;
inline constexpr ProductId lastCatalogId = 62;
} // namespace vyksuite

/*
 * Formats the catalog's product ids for messages and checks --product values against them.
 * catalogProductList groups consecutive products into runs, and parseProductId quotes that list
 * when an id is refused.
 */
#include "ToolSupport.h"

#include "catalog/Catalog.h"

#include <charconv>

namespace vyktools
{
juce::String catalogProductList()
{
    // Runs of consecutive ids read as "2 to 62".
    juce::StringArray runs;
    for (int id = vyksuite::firstCatalogId; id <= vyksuite::lastCatalogId; ++id)
    {
        if (! vyksuite::isCatalogProduct (id))
            continue;
        int last = id;
        while (last + 1 <= vyksuite::lastCatalogId && vyksuite::isCatalogProduct (last + 1))
            ++last;
        // A run of one id prints as "7", a run of two as "7, 8", and longer runs as "2 to 62".
        runs.add (last == id ? juce::String (id) : last == id + 1 ? juce::String (id) + ", " + juce::String (last)
                                                                   : juce::String (id) + " to " + juce::String (last));
        // The loop jumps past the run just added, so the next id examined is the first one after
        // it.
        id = last;
    }
    return runs.joinIntoString (", ");
}

std::optional<int> parseProductId (const juce::String& text, bool anyCatalogId, juce::String& error)
{
    const auto s = text.trim().toStdString();
    int id = 0;
    const auto [end, ec] = std::from_chars (s.data(), s.data() + s.size(), id);
    // Only a fully consumed, non-empty string counts as a number, so "4x" and "" are refused.
    // Surrounding blanks were already trimmed, so " 4 " is accepted.
    const bool number = ec == std::errc() && end == s.data() + s.size() && ! s.empty();

    if (anyCatalogId)
    {
        if (number && id >= vyksuite::firstCatalogId && id <= vyksuite::lastCatalogId)
            return id;
        error = "--product needs a catalog id from " + juce::String (vyksuite::firstCatalogId) + " to "
                + juce::String (vyksuite::lastCatalogId) + ", not '" + text + "'";
        return std::nullopt;
    }
    if (number && vyksuite::isCatalogProduct (id))
        return id;
    error = "--product '" + text + "' is no product; the products are " + catalogProductList();
    return std::nullopt;
}
} // namespace vyktools

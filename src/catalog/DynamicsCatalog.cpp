#include "Catalog.h"
#include "CatalogBuilder.h"

namespace vyksuite
{
namespace
{
constexpr ParameterSpec deEsserRows[] = {
    { "frequency", "Frequency", 2000.0f, 12000.0f, 6500.0f, "Hz" },
    { "threshold", "Threshold", -60.0f, 0.0f, -24.0f, "dB" },
    { "range", "Range", 0.0f, 24.0f, 9.0f, "dB" },
    { "listen", "Listen", 0.0f, 1.0f, 0.0f, "" },
    { "width", "Width", 0.4f, 4.0f, 1.0f, "Q" },
    { "release", "Release", 10.0f, 300.0f, 70.0f, "ms" },
    { "mix", "Mix", 0.0f, 100.0f, 100.0f, "%" },
};
} // namespace

ProductDescriptor dynamicsCatalog (ProductId id)
{
    auto d = detail::emptyRecord (dynamicsDefaultColour);

    switch (id)
    {
        case 8:
            d.name = "Pellan De-Esser";
            d.description = "Split-band sibilance control";
            detail::setParameters (d, deEsserRows);
            d.panelColour = 0xFFE7DDC8u;
            return d;

        default:
            break;
    }

    d.name = "Dynamics / EQ";
    d.description = "Unsupported catalog ID: bypass";
    return d;
}
} // namespace vyksuite

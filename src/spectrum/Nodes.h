#pragma once

#include "PlotGeometry.h"
#include "catalog/ProductId.h"

#include <vector>

namespace vykspectrum
{
using vyksuite::ProductId;

/** One draggable point of the view: which parameters set its height and frequency and
    which one the mouse wheel turns (-1 for none), and how their values map to the plot. */
struct SpectrumNode
{
    int gainParameter = -1;       ///< sets the height; none: the node sits at 0 dB
    int frequencyParameter = -1;  ///< sets the frequency; none: `frequency`
    int qParameter = -1;          ///< turned by the mouse wheel
    float frequency = 1000.0f;    ///< Hz, when there is no frequency parameter
    float frequencyScale = 1.0f;  ///< the node's frequency is the parameter's value times this
    float gainScale = 1.0f;       ///< the node's gain in dB is the parameter's value times this
};

/** The nodes of an equaliser product, 11 to 18; none for any other id. */
std::vector<SpectrumNode> buildNodes (ProductId product);

/** Product 18 draws its side nodes (index 2 and 3) this far below their mid twins, so the
    two stay apart when they share a place. */
double nodeOffset (ProductId product, int index) noexcept;

/** The node's frequency in Hz and gain in dB (held to -24 .. +24) for the given parameter
    values, in catalog order. */
double nodeFrequency (const SpectrumNode& node, const float* values) noexcept;
double nodeGain (const SpectrumNode& node, const float* values) noexcept;

struct NodePoint
{
    double x = 0.0, y = 0.0;
};

/** Where node `index` is drawn. */
NodePoint nodePosition (ProductId product, const std::vector<SpectrumNode>& nodes, int index, const float* values,
                        const Plot& plot) noexcept;

/** The node nearest to (x, y) among those closer than 24 pixels; the earlier node on equal
    distances; -1 for none. */
int hitTest (ProductId product, const std::vector<SpectrumNode>& nodes, const float* values, const Plot& plot, double x,
             double y) noexcept;
} // namespace vykspectrum

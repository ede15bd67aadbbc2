/*
 * Maps each equaliser product to the parameters that place its draggable nodes, and turns that
 * data into plot positions and a mouse hit. buildNodes returns fixed tables, and nodeFrequency and
 * nodeGain read the current parameter values. nodePosition maps them through the Plot and adds
 * product 18's offset, and hitTest compares every node's position with the pointer. Node order
 * matters, because the indices are what hitTest returns and what nodeOffset tests.
 */
#include "Nodes.h"

#include <algorithm>
#include <cmath>

namespace vykspectrum
{
namespace
{
constexpr float sixBands[] = { 60, 180, 540, 1600, 4800, 12000 };
constexpr float twelveBands[] = { 31, 63, 125, 250, 500, 1000, 2000, 3000, 4000, 6000, 8000, 16000 };
constexpr float fourBells[] = { 120, 600, 2800, 9000 };

constexpr double hitRadius = 24.0;
} // namespace

std::vector<SpectrumNode> buildNodes (ProductId product)
{
    switch (product)
    {
        // Each shelf pair shares one frequency parameter (2 or 5), so dragging either node of a
        // pair moves both along x.
        case 11:
            // The cut shelves sit 1.8 and 1.3 times above their boost and are drawn downwards.
            return { { 0, 2, -1, 80.0f, 1.0f, 1.0f },
                     { 1, 2, -1, 80.0f, 1.8f, -1.0f },
                     { 3, 5, 6, 8000.0f, 1.0f, 1.0f },
                     { 4, 5, -1, 8000.0f, 1.3f, -1.0f } };
        case 12:
            // A node without a gain parameter, like the high-pass at index 0, stays on the 0 dB
            // line; a node without a frequency parameter stays at its fixed Hz.
            return { { -1, 0, -1, 20.0f, 1.0f, 1.0f },
                     { 1, -1, -1, 110.0f, 1.0f, 1.0f },
                     { 3, 2, 4, 1000.0f, 1.0f, 1.0f },
                     { 5, -1, -1, 9000.0f, 1.0f, 1.0f } };
        case 13:
            return { { 1, 0, 2, 10000.0f, 1.0f, 1.0f } };
        case 14:
            return { { -1, 0, 3, 25.0f, 1.0f, 1.0f }, { 2, 1, -1, 80.0f, 1.0f, 1.0f } };
        case 15:
        {
            std::vector<SpectrumNode> nodes;
            // Parameter 6 acts as a multiplier: with a value of 1.2, band 2 sits at 540 x 1.2 =
            // 648 Hz. All six bands share q parameter 7.
            for (int k = 0; k < 6; ++k)
                nodes.push_back ({ k, 6, 7, sixBands[k], sixBands[k], 1.0f });
            return nodes;
        }
        case 16:
        {
            std::vector<SpectrumNode> nodes;
            // These nodes have no frequency parameter, so each band stays at its fixed centre and
            // only its gain moves.
            for (int k = 0; k < 12; ++k)
                nodes.push_back ({ k, -1, -1, twelveBands[k], 1.0f, 1.0f });
            return nodes;
        }
        case 17:
        {
            std::vector<SpectrumNode> nodes;
            for (int k = 0; k < 4; ++k)
                nodes.push_back ({ k, 4, 5, fourBells[k], fourBells[k], 1.0f });
            return nodes;
        }
        case 18:
            // Mid nodes 0 and 1 and side nodes 2 and 3 share frequency parameters 4 and 5, so each
            // mid node and its side twin always share an x.
            return { { 0, 4, -1, 180.0f, 1.0f, 1.0f },
                     { 1, 5, -1, 6000.0f, 1.0f, 1.0f },
                     { 2, 4, -1, 180.0f, 1.0f, 1.0f },
                     { 3, 5, -1, 6000.0f, 1.0f, 1.0f } };
        default:
            return {};
    }
}

double nodeOffset (ProductId product, int index) noexcept
{
    return product == 18 && (index == 2 || index == 3) ? 7.0 : 0.0;
}

double nodeFrequency (const SpectrumNode& node, const float* values) noexcept
{
    if (node.frequencyParameter < 0)
        return node.frequency;
    // No clamp happens here; Plot::xOf holds the drawn x to 20 Hz .. fmax.
    return static_cast<double> (values[node.frequencyParameter]) * node.frequencyScale;
}

double nodeGain (const SpectrumNode& node, const float* values) noexcept
{
    if (node.gainParameter < 0)
        return 0.0;
    // The scale applies before the clamp: a parameter of 30 with gainScale -1 gives -24 dB.
    return std::clamp (static_cast<double> (values[node.gainParameter]) * node.gainScale, -24.0, 24.0);
}

NodePoint nodePosition (ProductId product, const std::vector<SpectrumNode>& nodes, int index, const float* values,
                        const Plot& plot) noexcept
{
    const auto& node = nodes[static_cast<std::size_t> (index)];
    return { plot.xOf (nodeFrequency (node, values)), plot.yOfGain (nodeGain (node, values)) + nodeOffset (product, index) };
}

int hitTest (ProductId product, const std::vector<SpectrumNode>& nodes, const float* values, const Plot& plot, double x,
             double y) noexcept
{
    int nearest = -1;
    // Starting at the radius counts a node only when it is strictly closer than 24 pixels; the
    // strict comparison keeps the earlier node on a tie.
    double nearestDistance = hitRadius;
    for (int i = 0; i < static_cast<int> (nodes.size()); ++i)
    {
        const auto p = nodePosition (product, nodes, i, values, plot);
        const double distance = std::hypot (p.x - x, p.y - y);
        if (distance < nearestDistance)
        {
            nearest = i;
            nearestDistance = distance;
        }
    }
    return nearest;
}
} // namespace vykspectrum

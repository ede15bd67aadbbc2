/*
 * Places parts on the design canvas, scales them to window pixels and derives resize limits from
 * the canvas height.
 */
#include "WindowGeometry.h"

namespace vykplugin::geometry
{
juce::Rectangle<int> keyboard (int canvasHeight) noexcept
{
    // Bottom edge stays 30 units above the canvas bottom: height 700 gives top 595.
    return { 50, canvasHeight - 105, 1000, 75 };
}

juce::Rectangle<int> toWindow (juce::Rectangle<int> design, float sx, float sy) noexcept
{
    const auto scaled = [] (int value, float factor) { return static_cast<int> (static_cast<float> (value) * factor); };
    return { scaled (design.getX(), sx), scaled (design.getY(), sy), scaled (design.getWidth(), sx), scaled (design.getHeight(), sy) };
}

ResizeLimits resizeLimits (int canvasHeight) noexcept
{
    const auto h = static_cast<double> (canvasHeight);
    return { 990, static_cast<int> (0.9 * h), 1650, static_cast<int> (1.5 * h) };
}
} // namespace vykplugin::geometry

#include "Processor.h"

namespace vykplugin
{
juce::ValueTree Processor::buildStateTree()
{
    auto state = parameterState.copyState();
    state.setProperty ("product", productId, nullptr);
    return state;
}

void Processor::getStateInformation (juce::MemoryBlock& destData)
{
    if (const auto xml = buildStateTree().createXml())
        copyXmlToBinary (*xml, destData);
}

void Processor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName ("VykState"))
        return;

    const auto tree = juce::ValueTree::fromXml (*xml);
    const int storedProduct = tree.hasProperty ("product") ? static_cast<int> (tree.getProperty ("product")) : productId;
    if (storedProduct != productId)
        return;

    parameterState.replaceState (tree);
}
} // namespace vykplugin

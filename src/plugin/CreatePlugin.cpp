// The plug-in entry of one product. Each product target compiles this file alone, with its
// own VYK_PRODUCT_ID; everything else comes from the shared libraries.
#include "Processor.h"

#ifndef VYK_PRODUCT_ID
 #error "VYK_PRODUCT_ID must name the product this plug-in creates"
#endif

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new vykplugin::Processor (VYK_PRODUCT_ID);
}

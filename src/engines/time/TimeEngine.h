#pragma once

#include "../../catalog/Catalog.h"

namespace vyksuite
{
/** Signal processor of the time family. For now it passes audio through; the reverbs,
    echoes and modulation effects arrive with their catalog. */
class TimeEngine
{
public:
    explicit TimeEngine (ProductId id);

    void prepare (double newSampleRate);
    void process (float* left, float* right, const float* values);

    int latencySamples() const { return latency; }
    double getSampleRate() const { return sampleRate; }
    ProductId getProductId() const { return productId; }

private:
    ProductId productId;
    ProductDescriptor descriptor;
    double sampleRate = 48000.0;
    int latency = 0;
};
} // namespace vyksuite

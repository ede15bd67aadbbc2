#pragma once

#include "../../catalog/Catalog.h"

#include <array>

namespace vyksuite
{
/** Signal processor of the dynamics family (product ids 20 and below). One class serves
    every product of the family and selects the algorithm by product id. */
class DynamicsEngine
{
public:
    explicit DynamicsEngine (ProductId id);

    void prepare (double newSampleRate);
    void process (float* left, float* right, const float* values);

    float bandGainDb (int band) const;
    int latencySamples() const { return maxLookaheadSamples; }
    float gainReductionDb() const { return reductionDb; }

    double getSampleRate() const { return sampleRate; }

private:
    ProductId productId;
    ProductDescriptor descriptor;
    double sampleRate = 44100.0;
    int maxLookaheadSamples = 0;
    float reductionDb = 0.0f;
    std::array<float, 4> bandGains {};
};
} // namespace vyksuite

#pragma once

#include "../../catalog/ProductId.h"

#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace vyksuite
{
/** Signal processor of the colour family. For now it passes audio through and keeps the
    cabinet impulse it is given; the products' algorithms arrive with their catalog. */
class ColourEngine
{
public:
    static constexpr std::size_t maxImpulseLength = 2048;

    explicit ColourEngine (ProductId id);

    void prepare (double newSampleRate);
    void process (float* left, float* right, const float* values);

    int latencySamples() const { return latency; }

    /** Keeps at most the first 2048 samples; an empty response becomes a unit impulse. */
    void setCabinetImpulse (const std::vector<float>& impulse);

    std::span<const float> cabinetImpulse() const { return { impulseStore.data(), impulseLength }; }
    double getSampleRate() const { return sampleRate; }
    ProductId getProductId() const { return productId; }

private:
    ProductId productId;
    double sampleRate = 48000.0;
    int latency = 0;
    std::array<float, maxImpulseLength> impulseStore {};
    std::size_t impulseLength = 1;
    std::array<float, maxImpulseLength> historyLeft {}, historyRight {};
};
} // namespace vyksuite

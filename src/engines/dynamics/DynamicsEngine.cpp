#include "DynamicsEngine.h"

#include <algorithm>
#include <cmath>

namespace vyksuite
{
DynamicsEngine::DynamicsEngine (ProductId id) : productId (id), descriptor (dynamicsCatalog (id))
{
    resetState();
}

void DynamicsEngine::resetState() noexcept
{
    for (auto& slot : filters)
    {
        slot.left.reset();
        slot.right.reset();
    }
    envelopes.fill (0.0f);
    gains.fill (1.0f);
    crossoverStates.fill (0.0f);
    for (auto& channel : ladderStages)
        channel.fill (0.0);
    previousInput.fill (0.0f);
    decimatorStates.fill (0.0);
    lfoPhase = 0.0;
    holdCounter = 0;
    gateOpen = false;
    frameCounter = 0;
    reductionDb = 0.0f;
    feedbackPeak = 0.0f;
    bandGains.fill (0.0f);
    deEsserCache.reset();
}

void DynamicsEngine::prepare (double newSampleRate)
{
    sampleRate = (std::isfinite (newSampleRate) && newSampleRate >= 8000.0) ? newSampleRate : 44100.0;
    resetState();

    // The look-ahead delay line arrives with the limiter; until then no product delays.
    maxLookaheadSamples = 0;
    lookaheadRing.clear();
    peakTree.clear();
    peakTreeLeaves = 1;
}

float DynamicsEngine::bandGainDb (int band) const noexcept
{
    return bandGains[static_cast<std::size_t> (std::clamp (band, 0, 3))];
}

void DynamicsEngine::filterStereo (int slot, FilterType type, double frequency, double q, double gainDb, float& left, float& right) noexcept
{
    auto& pair = filters[static_cast<std::size_t> (slot)];
    pair.left.update (type, frequency, q, gainDb, sampleRate);
    pair.right.update (type, frequency, q, gainDb, sampleRate);
    left = static_cast<float> (pair.left.processSample (static_cast<double> (left)));
    right = static_cast<float> (pair.right.processSample (static_cast<double> (right)));
}

void DynamicsEngine::process (float* left, float* right, const float* values) noexcept
{
    // Parameter intake: clamped to the catalog range; a non-finite value reads as default.
    std::array<float, ProductDescriptor::maxParameters> p {};
    const int count = std::min (descriptor.parameterCount, ProductDescriptor::maxParameters);
    for (int i = 0; i < count; ++i)
    {
        const auto& spec = descriptor.parameters[i];
        const float v = values != nullptr ? values[i] : spec.defaultValue;
        p[static_cast<std::size_t> (i)] = std::isfinite (v) ? std::min (std::max (v, spec.minimum), spec.maximum)
                                                            : spec.defaultValue;
    }

    // Input sanitising: the sanitised samples are the frame's dry signal.
    const float xL = std::isfinite (*left) ? *left : 0.0f;
    const float xR = std::isfinite (*right) ? *right : 0.0f;

    Wet wet { xL, xR, 1.0f, 0.0f };

    switch (productId)
    {
        case 8: wet = processDeEsser (p.data(), xL, xR); break;
        default: break;
    }

    *left = xL + (wet.left - xL) * wet.mix;
    *right = xR + (wet.right - xR) * wet.mix;
    reductionDb = wet.reduction > 0.0f ? wet.reduction : 0.0f;
}
} // namespace vyksuite

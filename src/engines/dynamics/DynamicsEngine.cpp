#include "DynamicsEngine.h"

#include <algorithm>
#include <cmath>

namespace vyksuite
{
DynamicsEngine::DynamicsEngine (ProductId id) : productId (id), descriptor (dynamicsCatalog (id))
{
}

void DynamicsEngine::prepare (double newSampleRate)
{
    sampleRate = (std::isfinite (newSampleRate) && newSampleRate >= 8000.0) ? newSampleRate : 44100.0;
    reductionDb = 0.0f;
    bandGains = {};
}

void DynamicsEngine::process (float* left, float* right, const float*)
{
    if (! std::isfinite (*left))
        *left = 0.0f;
    if (! std::isfinite (*right))
        *right = 0.0f;
}

float DynamicsEngine::bandGainDb (int band) const
{
    return bandGains[static_cast<size_t> (std::clamp (band, 0, 3))];
}
} // namespace vyksuite

#include "ColourEngine.h"

#include <algorithm>

namespace vyksuite
{
ColourEngine::ColourEngine (ProductId id) : productId (id)
{
    impulseStore[0] = 1.0f;
}

void ColourEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    historyLeft.fill (0.0f);
    historyRight.fill (0.0f);
}

void ColourEngine::process (float*, float*, const float*)
{
}

void ColourEngine::setCabinetImpulse (const std::vector<float>& impulse)
{
    impulseStore.fill (0.0f);
    impulseLength = std::min (impulse.size(), maxImpulseLength);
    std::copy_n (impulse.begin(), impulseLength, impulseStore.begin());

    if (impulseLength == 0)
    {
        impulseStore[0] = 1.0f;
        impulseLength = 1;
    }

    historyLeft.fill (0.0f);
    historyRight.fill (0.0f);
}
} // namespace vyksuite

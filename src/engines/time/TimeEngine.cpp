#include "TimeEngine.h"

namespace vyksuite
{
TimeEngine::TimeEngine (ProductId id) : productId (id), descriptor (timeCatalog (id))
{
}

void TimeEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
}

void TimeEngine::process (float*, float*, const float*)
{
}
} // namespace vyksuite

// The cabinet (53): convolution with the impulse response, low and high cut, and two early
// reflections per channel; its procedural impulse and the exchange of a loaded one.
#include "ColourEngine.h"

#include <cmath>

namespace vyksuite
{
using colour::onePoleStep;
using colour::readDelayLine;

void ColourEngine::makeProceduralCabinet()
{
    // A 420 Hz body and a 2.4 kHz presence resonance, decaying within a few milliseconds,
    // normalised so that the sum of the tap magnitudes is 1/0.45.
    constexpr std::size_t taps = 256;
    constexpr float twoPi = 6.2831855f;
    double magnitude = 0.0;
    for (std::size_t i = 0; i < taps; ++i)
    {
        const auto t = static_cast<float> (static_cast<double> (i) / sampleRate);
        impulseStore[i] = (0.35f * std::sin (twoPi * 420.0f * t) + std::sin (twoPi * 2400.0f * t)) * std::exp (-1800.0f * t);
        magnitude += static_cast<double> (std::abs (impulseStore[i]));
    }
    if (magnitude > 0.0)
    {
        const auto divisor = static_cast<float> (0.45 * magnitude);
        for (std::size_t i = 0; i < taps; ++i)
            impulseStore[i] = impulseStore[i] / divisor;
    }
    impulseLength = taps;
    loadConvolver();
}

void ColourEngine::setCabinetImpulse (const std::vector<float>& impulse)
{
    impulseStore.fill (0.0f);
    impulseLength = std::min (impulse.size(), maxImpulseLength);
    for (std::size_t i = 0; i < impulseLength; ++i)
    {
        // A single tap that is not finite would silence the product for as long as the
        // impulse stays: it counts as silence instead.
        impulseStore[i] = std::isfinite (impulse[i]) ? impulse[i] : 0.0f;
    }
    if (impulseLength == 0)
    {
        impulseStore[0] = 1.0f;
        impulseLength = 1;
    }
    loadConvolver();
}

void ColourEngine::loadConvolver()
{
    if (convolver != nullptr)
        convolver->setImpulse (impulseStore.data(), static_cast<int> (impulseLength));
}

ColourEngine::Frame ColourEngine::processCabinet (float xL, float xR) noexcept
{
    double conv[2] = {};
    if (convolver != nullptr)
        convolver->process (xL, xR, conv[0], conv[1]);

    Frame f { {}, { xL, xR } };
    for (std::size_t c = 0; c < 2; ++c)
    {
        const auto x = static_cast<float> (conv[c]);
        const float hp = x - onePoleStep (filters[c].s0, x, settings.lowPass0);
        const float y = onePoleStep (filters[c].s2, hp, settings.lowPass2);

        // Early reflections at 23 ms (left) or 31 ms (right), and at 47 ms.
        float* line = reflectionLines[c].data();
        line[reflectionWrite] = y;
        const float first = readDelayLine (line, reflectionLength, reflectionWrite, static_cast<double> (reflectionDelays[c]));
        const float second = readDelayLine (line, reflectionLength, reflectionWrite, static_cast<double> (reflectionDelays[2]));
        f.wet[c] = (second * 0.2f + first * 0.4f) * settings.room + y;
    }
    reflectionWrite = reflectionWrite + 1 == reflectionLength ? 0 : reflectionWrite + 1;
    return f;
}
} // namespace vyksuite

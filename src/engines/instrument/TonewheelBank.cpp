#include "TonewheelBank.h"

#include "../FastMath.h"

#include <algorithm>
#include <cmath>

namespace vyksuite
{
namespace
{
/** The fractional part of a phase that is not negative (a conversion, not a call). */
inline double wrap (double phase) noexcept
{
    return phase - static_cast<double> (static_cast<std::int64_t> (phase));
}

inline bool isListened (const std::array<std::uint64_t, 3>& mask, int k) noexcept
{
    return ((mask[static_cast<std::size_t> (k / 64)] >> (k % 64)) & 1u) != 0;
}
} // namespace

void TonewheelBank::reset (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    for (int k = 0; k < numWheels; ++k)
    {
        const auto i = static_cast<std::size_t> (k);
        frequency[i] = 440.0 * std::pow (2.0, (k - 12 - 69) / 12.0);
        startPhase[i] = 0.0;
        cosine[i] = 1.0;
        sine[i] = 0.0;
    }
    listened = {};
    listedCount = 0;
    lowest = 0;
    highest = -1;
    segmentFrames = 0;
    framesSinceRestart = 0;
    segmentBend = 0.0;
    // Increments for no bend; the first frame rebases if the bend is already elsewhere.
    rebase (0.0);
}

double TonewheelBank::phase (int k) const noexcept
{
    const auto i = static_cast<std::size_t> (k);
    return wrap (startPhase[i] + static_cast<double> (segmentFrames) * increment[i]);
}

void TonewheelBank::startPhasor (int k) noexcept
{
    const auto i = static_cast<std::size_t> (k);
    const double angle = fastmath::twoPi * phase (k);
    cosine[i] = std::cos (angle);
    sine[i] = std::sin (angle);
    const double turn = fastmath::twoPi * increment[i];
    turnCosine[i] = std::cos (turn);
    turnSine[i] = std::sin (turn);
}

void TonewheelBank::rebase (double bend) noexcept
{
    const bool bendMoved = bend != segmentBend;
    const double bendFactor = std::pow (2.0, bend / 12.0);
    for (int k = 0; k < numWheels; ++k)
    {
        const auto i = static_cast<std::size_t> (k);
        startPhase[i] = phase (k);
        const double w = frequency[i] * bendFactor;
        increment[i] = w / sampleRate;
        audible[i] = w < 0.45 * sampleRate;
    }
    segmentFrames = 0;
    segmentBend = bend;

    // Every few thousand frames, moving pitch or not, each listened wheel restarts from its
    // true phase, so that the turned pair never drifts.
    const bool restart = ! bendMoved || framesSinceRestart >= rebaseInterval;
    if (restart)
        framesSinceRestart = 0;

    for (int j = 0; j < listedCount; ++j)
    {
        const int k = listedWheels[static_cast<std::size_t> (j)];
        if (! restart)
        {
            // A moving wheel keeps its place: only its turn per frame changes. The pitch
            // wheel can move on every frame, so the turn is found cheaply.
            const auto i = static_cast<std::size_t> (k);
            const double turn = fastmath::twoPi * increment[i];
            turnCosine[i] = fastmath::fastSin (turn + 0.5 * fastmath::pi);
            turnSine[i] = fastmath::fastSin (turn);
        }
        else
        {
            startPhasor (k);
        }
    }
}

void TonewheelBank::listenTo (const std::array<std::uint64_t, 3>& mask) noexcept
{
    lowest = numWheels;
    highest = -1;
    listedCount = 0;
    for (int k = 0; k < numWheels; ++k)
    {
        if (! isListened (mask, k))
            continue;
        if (! isListened (listened, k))
            startPhasor (k);
        lowest = std::min (lowest, k);
        highest = k;
        listedWheels[static_cast<std::size_t> (listedCount++)] = k;
    }
    listened = mask;
    if (highest < 0)
        lowest = 0;
}

void TonewheelBank::endFrame() noexcept
{
    double* const c = cosine.data();
    double* const s = sine.data();
    const double* const tc = turnCosine.data();
    const double* const ts = turnSine.data();

    // A few voices listen to scattered wheels: turn those alone. Many voices cover most of
    // the range: turn all of it in vector code (a wheel between them that joins later is
    // restarted from its true phase anyway).
    if (listedCount * 2 < highest - lowest + 1)
    {
        for (int j = 0; j < listedCount; ++j)
        {
            const auto k = static_cast<std::size_t> (listedWheels[static_cast<std::size_t> (j)]);
            const double x = c[k], y = s[k];
            c[k] = x * tc[k] - y * ts[k];
            s[k] = y * tc[k] + x * ts[k];
        }
    }
    else
    {
        for (int k = lowest; k <= highest; ++k)
        {
            const double x = c[k], y = s[k];
            c[k] = x * tc[k] - y * ts[k];
            s[k] = y * tc[k] + x * ts[k];
        }
    }
    ++segmentFrames;
    ++framesSinceRestart;
}
} // namespace vyksuite

#pragma once

// Material for the benchmarks: the three regimes a de-esser lives in.

#include "reference/TestSignals.h"

#include <cmath>
#include <string>
#include <vector>

namespace vykbench
{
enum class Regime
{
    rest,            ///< speech far below the threshold: no reduction
    steadyReduction, ///< a loud tone at the band centre: the reduction sits at the range
    speech           ///< speech-like material crossing the knee in both directions
};

inline const char* regimeName (Regime r)
{
    switch (r)
    {
        case Regime::rest: return "rest";
        case Regime::steadyReduction: return "steady_reduction";
        case Regime::speech: return "speech";
    }
    return "";
}

/** Ten seconds of stereo material at the given rate. */
inline void makeMaterial (Regime regime, double rate, std::vector<float>& left, std::vector<float>& right)
{
    vykreference::makeSpeechLikeMaterial (left, right, rate, 10.0, 3u);
    if (regime == Regime::rest)
    {
        for (auto* channel : { &left, &right })
            for (auto& x : *channel)
                x *= 0.01f;  // -40 dB
    }
    else if (regime == Regime::steadyReduction)
    {
        for (std::size_t n = 0; n < left.size(); ++n)
            left[n] = right[n] = 0.5f * static_cast<float> (std::sin (2.0 * M_PI * 6500.0 * static_cast<double> (n) / rate));
    }
}
} // namespace vykbench

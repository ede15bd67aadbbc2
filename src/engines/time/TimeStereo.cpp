// The stereo effects: mid/side width with bass mono (46), the opposed micro-pitch doubler
// (47) and the single-sideband frequency shifter (48).
#include "TimeBlocks.h"
#include "TimeEngine.h"

#include <algorithm>
#include <cmath>

namespace vyksuite
{
using namespace timeblocks;

void TimeEngine::processStereoWidth (Frame& f) noexcept
{
    // In double, and rounded to float once per wet sample: at width 1 without bass mono the
    // mid/side round trip then gives back the input bit for bit, where float arithmetic
    // would lose the last bit of a third of all frames and the smaller channel of a pair
    // such as (1, 1e-8).
    const double l = f.dryL, r = f.dryR;
    const double side = (l - r) / 2.0;
    float& lp = lowPass[0];
    lp = flush (static_cast<float> (lp + (side - lp) * c.oneMinusPole));

    const double width = p[0], bassMono = p[1], balance = p[3], gain = c.step[0];
    const double mid = (l + r) / 2.0;
    const double narrowed = (side - bassMono * lp) * width;
    double wetL = (mid + narrowed) * gain;
    double wetR = (mid - narrowed) * gain;
    if (balance > 0.0)
        wetL *= 1.0 - balance;
    else if (balance < 0.0)
        wetR *= 1.0 + balance;
    f.wetL = static_cast<float> (wetL);
    f.wetR = static_cast<float> (wetR);
}

void TimeEngine::processDoubler (Frame& f) noexcept
{
    // Each side is a two-tap pitch shifter on its own auxiliary line, the left one detuned
    // down and the right one up.
    const double window = c.step[2], base = c.step[3];
    const float in[2] = { f.dryL, f.dryR };
    float voice[2];
    for (int k = 0; k < 2; ++k)
    {
        const auto kk = static_cast<std::size_t> (k);
        double& q = secondPhase[kk];
        q += c.step[kk];
        q -= std::floor (q);
        double q2 = q + 0.5;
        q2 -= std::floor (q2);
        const float u1 = auxLines[kk].read (std::max (1.0, q * window + base));
        const float u2 = auxLines[kk].read (std::max (1.0, q2 * window + base));
        auxLines[kk].write (in[k]);
        const double h = 0.5 - 0.5 * std::cos (twoPi * q);
        voice[k] = static_cast<float> (u2 * (1.0 - h) + u1 * h);
    }

    const float spread = p[2], balance = p[4];
    const float mid = (voice[0] + voice[1]) / 2.0f;
    const float side = spread * (voice[0] - voice[1]) / 2.0f;
    f.wetL = mid + side;
    f.wetR = mid - side;
    if (balance > 0.0f)
        f.wetL *= 1.0f - balance;
    else if (balance < 0.0f)
        f.wetR *= 1.0f + balance;
}

void TimeEngine::processFrequencyShifter (Frame& f) noexcept
{
    const int position = hilbertWrite;
    const float shift = p[0] + p[1];
    const float ring = p[2], stereo = p[3];
    const double gain = c.tapGain[0];
    const float in[2] = { f.dryL, f.dryR };
    float dry[2], wet[2];

    for (int k = 0; k < 2; ++k)
    {
        const auto kk = static_cast<std::size_t> (k);
        auto& samples = hilbertRing[kk];
        samples[static_cast<std::size_t> (position)] = in[k];
        samples[static_cast<std::size_t> (position + hilbertLength)] = in[k];

        // The quadrature signal: the odd taps of the transformer over the last 127 inputs,
        // which start at position + 1 in the doubled ring. Four partial sums keep the
        // additions independent.
        const double* x = samples.data() + position + 1;
        const double* h = hilbertReversed.data();
        double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
        for (int m = 1; m < hilbertLength - 1; m += 8)
        {
            s0 += h[m] * x[m];
            s1 += h[m + 2] * x[m + 2];
            s2 += h[m + 4] * x[m + 4];
            s3 += h[m + 6] * x[m + 6];
        }
        const double q = (s0 + s1) + (s2 + s3);
        const double i = samples[static_cast<std::size_t> (position + hilbertLength - 64)];

        const double theta = twoPi * advancePhase (secondPhase[kk], k == 0 ? shift : shift + stereo, sampleRate);
        const double cosine = std::cos (theta), sine = std::sin (theta);
        wet[k] = static_cast<float> (((i * cosine - q * sine) * (1.0f - ring) + i * cosine * ring) * gain);
        dry[k] = static_cast<float> (i);
    }

    hilbertWrite = position + 1 == hilbertLength ? 0 : position + 1;
    f.dryL = dry[0];
    f.dryR = dry[1];
    f.wetL = wet[0];
    f.wetR = wet[1];
}
} // namespace vyksuite

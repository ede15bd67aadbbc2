#include "SpectralTables.h"

#include "../FastMath.h"

#include <array>
#include <cmath>

namespace vyksuite
{
double spectralAmplitude (int family, int frame, int h) noexcept
{
    const double j = frame;
    const double x = h;
    switch (family)
    {
        case 0:  // bright, with a comb of notches that moves with the frame
            return std::pow (1.0 / x, 0.45 * j + 1.2) * (0.35 * std::cos ((0.3 * j + 0.6) * x) + 1.0);
        case 1:  // hollow: mostly odd harmonics, rippled
            return (0.4 * std::cos (0.7 * x + j) + 0.6) * (h % 2 == 1 ? 1.0 : 0.12) * std::exp (-x / (14.0 * j + 8.0)) / std::sqrt (x);
        default:  // a formant that climbs with the frame
            return (std::exp (-std::pow ((x - 5.0 * j - 3.0) / 3.0, 2.0)) + 0.2) * std::pow (1.0 / x, 1.1);
    }
}

void fillSpectralTables (float* tables) noexcept
{
    // sin (2 pi h n / 1024) only takes 1024 values, those of (h n) mod 1024.
    std::array<double, spectralCycle> sine {};
    for (int n = 0; n < spectralCycle; ++n)
        sine[static_cast<std::size_t> (n)] = std::sin (fastmath::twoPi * n / spectralCycle);

    for (int family = 0; family < spectralFamilies; ++family)
    {
        for (int frame = 0; frame < spectralFrames; ++frame)
        {
            std::array<double, spectralHarmonics + 1> amplitude {};
            double total = 0.0;
            for (int h = 1; h <= spectralHarmonics; ++h)
            {
                amplitude[static_cast<std::size_t> (h)] = spectralAmplitude (family, frame, h);
                total += std::abs (amplitude[static_cast<std::size_t> (h)]);
            }

            for (int n = 0; n < spectralCycle; ++n)
            {
                // Level l sums the harmonics up to 128 >> l: one running sum gives every
                // level, each at the moment its last harmonic has been added.
                double partial = 0.0;
                int level = spectralLevels - 1;
                for (int h = 1; h <= spectralHarmonics; ++h)
                {
                    partial += amplitude[static_cast<std::size_t> (h)] * sine[static_cast<std::size_t> ((h * n) % spectralCycle)];
                    if (level >= 0 && h == (spectralHarmonics >> level))
                    {
                        tables[spectralTableIndex (family, frame, level, n)] = static_cast<float> (partial / total);
                        --level;
                    }
                }
            }

            for (int level = 0; level < spectralLevels; ++level)
                tables[spectralTableIndex (family, frame, level, spectralCycle)] = tables[spectralTableIndex (family, frame, level, 0)];
        }
    }
}
} // namespace vyksuite

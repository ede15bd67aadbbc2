#include "Response.h"

#include <algorithm>
#include <cmath>

namespace vykspectrum
{
namespace
{
constexpr double twoPi = 6.283185307179586;

// Centre frequencies of the products whose bands sit at fixed places.
constexpr double sixBands[] = { 60, 180, 540, 1600, 4800, 12000 };
constexpr double twelveBands[] = { 31, 63, 125, 250, 500, 1000, 2000, 3000, 4000, 6000, 8000, 16000 };
constexpr double fourBells[] = { 120, 600, 2800, 9000 };

double dbToGain (double db) noexcept { return std::pow (10.0, db / 20.0); }

/** H = g_out H, then H = (1 - m) + m H: the output gain sits inside the wet path. */
Complex withOutputAndMix (Complex h, const float* outputDb, const float* mixPercent) noexcept
{
    if (outputDb != nullptr)
        h *= dbToGain (*outputDb);
    if (mixPercent != nullptr)
    {
        const double m = *mixPercent / 100.0;
        h = (1.0 - m) + m * h;
    }
    return h;
}
} // namespace

void applyBiquad (Complex& response, Complex z, int type, double frequency, double q, double gainDb, double sampleRate) noexcept
{
    if (type < lowPass || type > highShelf)
        return;

    const double f = std::clamp (frequency, 5.0, 0.45 * sampleRate);
    const double w0 = twoPi * f / sampleRate;
    const double s = std::sin (w0);
    const double c = std::cos (w0);
    const double A = std::pow (10.0, gainDb / 40.0);

    double b0, b1, b2, a0, a1, a2;
    if (type == lowShelf || type == highShelf)
    {
        const double slope = std::clamp (q, 0.25, 1.0);
        const double alpha = s / 2.0 * std::sqrt ((A + 1.0 / A) * (1.0 / slope - 1.0) + 2.0);
        const double twoRootAAlpha = 2.0 * std::sqrt (A) * alpha;
        if (type == lowShelf)
        {
            b0 = A * ((A + 1.0) - (A - 1.0) * c + twoRootAAlpha);
            b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * c);
            b2 = A * ((A + 1.0) - (A - 1.0) * c - twoRootAAlpha);
            a0 = (A + 1.0) + (A - 1.0) * c + twoRootAAlpha;
            a1 = -2.0 * ((A - 1.0) + (A + 1.0) * c);
            a2 = (A + 1.0) + (A - 1.0) * c - twoRootAAlpha;
        }
        else
        {
            b0 = A * ((A + 1.0) + (A - 1.0) * c + twoRootAAlpha);
            b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c);
            b2 = A * ((A + 1.0) + (A - 1.0) * c - twoRootAAlpha);
            a0 = (A + 1.0) - (A - 1.0) * c + twoRootAAlpha;
            a1 = 2.0 * ((A - 1.0) - (A + 1.0) * c);
            a2 = (A + 1.0) - (A - 1.0) * c - twoRootAAlpha;
        }
    }
    else
    {
        const double alpha = s / (2.0 * std::clamp (q, 0.2, 20.0));
        a0 = 1.0 + alpha;
        a1 = -2.0 * c;
        a2 = 1.0 - alpha;
        switch (type)
        {
            case lowPass:
                b0 = (1.0 - c) / 2.0;
                b1 = 1.0 - c;
                b2 = (1.0 - c) / 2.0;
                break;
            case highPass:
                b0 = (1.0 + c) / 2.0;
                b1 = -(1.0 + c);
                b2 = (1.0 + c) / 2.0;
                break;
            case bandPass:
                b0 = alpha;
                b1 = 0.0;
                b2 = -alpha;
                break;
            default:  // peak
                b0 = 1.0 + alpha * A;
                b1 = -2.0 * c;
                b2 = 1.0 - alpha * A;
                a0 = 1.0 + alpha / A;
                a2 = 1.0 - alpha / A;
                break;
        }
    }

    const Complex z2 = z * z;
    response *= (b0 + b1 * z + b2 * z2) / (a0 + a1 * z + a2 * z2);
}

Complex responseAt (ProductId product, const float* p, double frequency, double sampleRate, const float* bandValues, int curve) noexcept
{
    const Complex z = std::polar (1.0, -twoPi * frequency / sampleRate);
    Complex h { 1.0, 0.0 };
    const double topOfRange = 0.45 * sampleRate;

    switch (product)
    {
        case 11:
            applyBiquad (h, z, lowShelf, p[2], 0.7, p[0], sampleRate);
            applyBiquad (h, z, lowShelf, 1.8 * p[2], 0.55, -p[1], sampleRate);
            applyBiquad (h, z, peak, p[5], p[6], p[3], sampleRate);
            applyBiquad (h, z, highShelf, 1.3 * p[5], 0.65, -p[4], sampleRate);
            return withOutputAndMix (h, &p[7], nullptr);

        case 12:
            applyBiquad (h, z, highPass, p[0], 0.707, 0.0, sampleRate);
            applyBiquad (h, z, lowShelf, std::min (110.0, topOfRange), 0.7, p[1], sampleRate);
            applyBiquad (h, z, peak, p[2], p[4], p[3], sampleRate);
            applyBiquad (h, z, highShelf, std::min (9000.0, topOfRange), 0.7, p[5], sampleRate);
            return withOutputAndMix (h, &p[6], &p[7]);

        case 13:
            applyBiquad (h, z, highShelf, p[0], p[2], p[1], sampleRate);
            return withOutputAndMix (h, &p[3], &p[4]);

        case 14:
            applyBiquad (h, z, highPass, p[0], p[3], 0.0, sampleRate);
            applyBiquad (h, z, lowShelf, p[1], 0.8, p[2], sampleRate);
            return withOutputAndMix (h, &p[4], &p[5]);

        case 15:
            for (int k = 0; k < 6; ++k)
                applyBiquad (h, z, peak, sixBands[k] * p[6], p[7], p[k], sampleRate);
            return h;

        case 16:
            for (int k = 0; k < 12; ++k)
                applyBiquad (h, z, peak, twelveBands[k], 1.1 + 0.09 * std::abs (p[k]), p[k], sampleRate);
            return withOutputAndMix (h, &p[12], nullptr);

        case 17:
            for (int k = 0; k < 4; ++k)
            {
                const double gain = curve == 0 ? p[k] : (bandValues != nullptr ? bandValues[k] : 0.0f);
                applyBiquad (h, z, peak, fourBells[k] * p[4], p[5], gain, sampleRate);
            }
            return withOutputAndMix (h, nullptr, &p[7]);

        case 18:
            applyBiquad (h, z, lowShelf, p[4], 0.7, curve == 0 ? p[0] : p[2], sampleRate);
            applyBiquad (h, z, highShelf, p[5], 0.7, curve == 0 ? p[1] : p[3], sampleRate);
            return withOutputAndMix (h, &p[6], &p[7]);

        default:
            return h;
    }
}
} // namespace vykspectrum

/*
 * Computes the complex frequency response that the equaliser curves are drawn from. The
 * ResponseCurve constructor turns each product's parameters into at most twelve second-order
 * sections, designed once. at() multiplies their responses at one point of the unit circle, then
 * applies the output gain and the dry/wet mix. responseAt builds a fresh ResponseCurve on every
 * call, so painting many frequencies for the same values is cheaper through one ResponseCurve.
 */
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
} // namespace

CurveSection CurveSection::design (int type, double frequency, double q, double gainDb, double sampleRate) noexcept
{
    // A shape outside the enum gets the default section (b0 = a0 = 1, the rest 0), which
    // multiplies the response by 1.
    if (type < lowPass || type > highShelf)
        return {};

    // Holding f to at most 0.45 x the rate keeps w0 at or below 0.9 pi, so sin(w0), and with it
    // alpha, stays clear of 0.
    const double f = std::clamp (frequency, 5.0, 0.45 * sampleRate);
    const double w0 = twoPi * f / sampleRate;
    const double s = std::sin (w0);
    const double c = std::cos (w0);
    // A is the square root of the linear gain; the peak reaches A^2 = 10^(gainDb / 20) at its
    // centre, so +6 dB gives A of about 1.41.
    const double A = std::pow (10.0, gainDb / 40.0);

    double b0, b1, b2, a0, a1, a2;
    if (type == lowShelf || type == highShelf)
    {
        // For the shelves q is a slope held to at most 1, so 1 / slope - 1 is never negative.
        // Since A + 1 / A is at least 2, the square root's argument stays at least 2.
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
        // Holding q to 0.2 .. 20 keeps alpha finite and positive for the pass and peak shapes.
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
                // Negating gainDb turns A into 1 / A, which swaps numerator and denominator, so a
                // cut is the exact inverse of the equal boost.
                b0 = 1.0 + alpha * A;
                b1 = -2.0 * c;
                b2 = 1.0 - alpha * A;
                a0 = 1.0 + alpha / A;
                a2 = 1.0 - alpha / A;
                break;
        }
    }

    return { b0, b1, b2, a0, a1, a2 };
}

void CurveSection::apply (Complex& response, Complex z) const noexcept
{
    // z is e^(-j omega) here, so z and z^2 stand for the one- and two-sample delays.
    const Complex z2 = z * z;
    response *= (b0 + b1 * z + b2 * z2) / (a0 + a1 * z + a2 * z2);
}

void applyBiquad (Complex& response, Complex z, int type, double frequency, double q, double gainDb, double sampleRate) noexcept
{
    if (type < lowPass || type > highShelf)
        return;
    CurveSection::design (type, frequency, q, gainDb, sampleRate).apply (response, z);
}

ResponseCurve::ResponseCurve (ProductId product, const float* p, double rate, const float* bandValues, int curve) noexcept
    : sampleRate (rate)
{
    const double topOfRange = 0.45 * sampleRate;
    // The output gain is converted to linear once: 6 dB gives about 1.995.
    const auto withOutput = [this] (float db) { outputGain = dbToGain (db); };
    const auto withMix = [this] (float percent)
    {
        hasMix = true;
        mix = percent / 100.0;
    };

    switch (product)
    {
        case 11:
            add (lowShelf, p[2], 0.7, p[0]);
            add (lowShelf, 1.8 * p[2], 0.55, -p[1]);
            add (peak, p[5], p[6], p[3]);
            add (highShelf, 1.3 * p[5], 0.65, -p[4]);
            withOutput (p[7]);
            break;

        case 12:
            add (highPass, p[0], 0.707, 0.0);
            // Product 12's shelves sit at fixed 110 Hz and 9000 Hz, each capped at 0.45 x the
            // rate; at 16000 Hz the upper shelf moves to 7200 Hz.
            add (lowShelf, std::min (110.0, topOfRange), 0.7, p[1]);
            add (peak, p[2], p[4], p[3]);
            add (highShelf, std::min (9000.0, topOfRange), 0.7, p[5]);
            withOutput (p[6]);
            withMix (p[7]);
            break;

        case 13:
            add (highShelf, p[0], p[2], p[1]);
            withOutput (p[3]);
            withMix (p[4]);
            break;

        case 14:
            add (highPass, p[0], p[3], 0.0);
            add (lowShelf, p[1], 0.8, p[2]);
            withOutput (p[4]);
            withMix (p[5]);
            break;

        case 15:
            for (int k = 0; k < 6; ++k)
                add (peak, sixBands[k] * p[6], p[7], p[k]);
            break;

        case 16:
            for (int k = 0; k < 12; ++k)
                add (peak, twelveBands[k], 1.1 + 0.09 * std::abs (p[k]), p[k]);
            withOutput (p[12]);
            break;

        case 17:
            for (int k = 0; k < 4; ++k)
            {
                // Curve 1 draws the bells at the gains in bandValues, not at the parameters.
                // Without bandValues every bell is flat, and so is the curve apart from its mix.
                const double gain = curve == 0 ? p[k] : (bandValues != nullptr ? bandValues[k] : 0.0f);
                add (peak, fourBells[k] * p[4], p[5], gain);
            }
            withMix (p[7]);
            break;

        case 18:
            // Curve 0 uses the mid gains 0 and 1, and curve 1 the side gains 2 and 3; both curves
            // share shelf frequencies 4 and 5.
            add (lowShelf, p[4], 0.7, curve == 0 ? p[0] : p[2]);
            add (highShelf, p[5], 0.7, curve == 0 ? p[1] : p[3]);
            withOutput (p[6]);
            withMix (p[7]);
            break;

        default:
            break;
    }
}

void ResponseCurve::add (int type, double frequency, double q, double gainDb) noexcept
{
    // Sections beyond twelve are silently dropped; product 16 fills all twelve.
    if (sectionCount < maxSections)
        sections[sectionCount++] = CurveSection::design (type, frequency, q, gainDb, sampleRate);
}

Complex ResponseCurve::at (double frequency) const noexcept
{
    // Each frequency is one point on the unit circle: at a 48000 Hz rate, 12000 Hz is a quarter
    // turn.
    const Complex z = std::polar (1.0, -twoPi * frequency / sampleRate);
    Complex h { 1.0, 0.0 };
    for (int i = 0; i < sectionCount; ++i)
        sections[i].apply (h, z);

    // H = g_out H, then H = (1 - m) + m H: the output gain sits inside the wet path.
    h *= outputGain;
    if (hasMix)
        h = (1.0 - mix) + mix * h;
    return h;
}

Complex responseAt (ProductId product, const float* values, double frequency, double sampleRate, const float* bandValues,
                    int curve) noexcept
{
    return ResponseCurve (product, values, sampleRate, bandValues, curve).at (frequency);
}
} // namespace vykspectrum

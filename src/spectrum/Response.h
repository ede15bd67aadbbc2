#pragma once

#include "catalog/ProductId.h"

#include <complex>

namespace vykspectrum
{
using vyksuite::ProductId;
using Complex = std::complex<double>;

/** The filter shapes of the response curves; any other value passes through. */
enum BiquadType : int
{
    lowPass = 0,
    highPass = 1,
    bandPass = 2,
    peak = 3,
    lowShelf = 4,
    highShelf = 5
};

/** Multiplies `response` by the response at z = e^(-j omega) of one second-order section of
    the given shape, designed as the equalisers design theirs: frequency held to 5 Hz ..
    0.45 x sampleRate, q to 0.2 .. 20, and for the shelves q is the slope, held to 0.25 .. 1.
    Double precision throughout. */
void applyBiquad (Complex& response, Complex z, int type, double frequency, double q, double gainDb, double sampleRate) noexcept;

/** The complex response of a product's equaliser at `frequency` for the given parameter
    values (catalog order), including its output gain and dry/wet mix. Curve 0 is the main
    curve; curve 1 is the second curve of the products that draw two: product 17's bells at
    their current gains (`bandValues`, four dB values; none reads as 0 dB) and product 18's
    side shelves. Any product without an equaliser answers 1. */
Complex responseAt (ProductId product, const float* values, double frequency, double sampleRate, const float* bandValues,
                    int curve) noexcept;

/** One second-order section designed for the response curves: H(z) = (b0 + b1 z + b2 z^2) /
    (a0 + a1 z + a2 z^2). A shape that is none of BiquadType passes through. */
struct CurveSection
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;

    /** Designed as applyBiquad designs it. */
    static CurveSection design (int type, double frequency, double q, double gainDb, double sampleRate) noexcept;

    /** Multiplies `response` by the section's response at z. */
    void apply (Complex& response, Complex z) const noexcept;
};

/** A product's response for fixed parameter values, its sections designed once: at() gives
    exactly what responseAt gives for the same arguments, which is built on it, without
    designing every section again at every frequency. The view paints its curves with it. */
class ResponseCurve
{
public:
    ResponseCurve (ProductId product, const float* values, double sampleRate, const float* bandValues, int curve) noexcept;

    /** The complex response at `frequency` in Hz. */
    Complex at (double frequency) const noexcept;

private:
    void add (int type, double frequency, double q, double gainDb) noexcept;

    static constexpr int maxSections = 12;
    CurveSection sections[maxSections];
    int sectionCount = 0;
    double sampleRate;
    double outputGain = 1.0;  ///< linear
    bool hasMix = false;
    double mix = 1.0;  ///< wet share, 0 to 1
};

/** How many curves a product draws: two for 17 and 18, one otherwise. */
constexpr int curveCount (ProductId product) noexcept { return product == 17 || product == 18 ? 2 : 1; }
} // namespace vykspectrum

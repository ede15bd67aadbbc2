/*
 * Turns a type, frequency, q and gain request into normalized coefficients. The request is clamped
 * and compared with the stored key; only when it differs is it stored and redesigned. The filter
 * state is never touched here.
 */
#include "BiquadSection.h"

#include <algorithm>
#include <cmath>

namespace vyksuite
{
void BiquadSection::update (FilterType newType, double newFrequency, double newQ, double newGainDb, double newSampleRate) noexcept
{
    double f = std::max (newFrequency, 5.0);
    // The upper clamp wins last: at 48 kHz, a 30 kHz request becomes 21600 Hz.
    f = std::min (f, 0.45 * newSampleRate);
    const double qc = std::clamp (newQ, 0.2, 20.0);

    // Compared after clamping, so a 2 Hz request followed by a 4 Hz one both land on 5 Hz, and the
    // second call returns here.
    if (newType == type && f == frequency && qc == q && newGainDb == gainDb && newSampleRate == sampleRate)
        return;

    type = newType;
    frequency = f;
    q = qc;
    gainDb = newGainDb;
    sampleRate = newSampleRate;

    const double w0 = 6.283185307179586 * f / newSampleRate;
    const double s = std::sin (w0);
    const double c = std::cos (w0);
    // The gain only shapes bells and shelves; the pass responses skip its power.
    const bool usesGain = newType == peak || newType == lowShelf || newType == highShelf;
    // A is the square root of the linear gain: +6 dB gives 10^0.15 ≈ 1.41.
    const double A = usesGain ? std::pow (10.0, newGainDb / 40.0) : 1.0;
    const double alpha = s / (2.0 * qc);

    double rb0, rb1, rb2, ra0, ra1, ra2;

    switch (newType)
    {
        case lowPass:
            rb0 = (1.0 - c) / 2.0;
            rb1 = 1.0 - c;
            rb2 = (1.0 - c) / 2.0;
            ra0 = 1.0 + alpha;
            ra1 = -2.0 * c;
            ra2 = 1.0 - alpha;
            break;

        case highPass:
            rb0 = (1.0 + c) / 2.0;
            rb1 = -(1.0 + c);
            rb2 = (1.0 + c) / 2.0;
            ra0 = 1.0 + alpha;
            ra1 = -2.0 * c;
            ra2 = 1.0 - alpha;
            break;

        case bandPass:
            rb0 = alpha;
            rb1 = 0.0;
            rb2 = -alpha;
            ra0 = 1.0 + alpha;
            ra1 = -2.0 * c;
            ra2 = 1.0 - alpha;
            break;

        case peak:
            rb0 = 1.0 + alpha * A;
            rb1 = -2.0 * c;
            rb2 = 1.0 - alpha * A;
            ra0 = 1.0 + alpha / A;
            ra1 = -2.0 * c;
            ra2 = 1.0 - alpha / A;
            break;

        case lowShelf:
        case highShelf:
        {
            // For shelves q is the slope S; the slope term acts as if S were kept in [0.25, 1].
            const double e = qc < 0.25 ? 3.0 : (qc > 1.0 ? 0.0 : 1.0 / qc - 1.0);
            const double beta = 2.0 * std::sqrt (A) * (s / 2.0) * std::sqrt ((A + 1.0 / A) * e + 2.0);

            if (newType == lowShelf)
            {
                rb0 = A * ((A + 1.0) - (A - 1.0) * c + beta);
                rb1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * c);
                rb2 = A * ((A + 1.0) - (A - 1.0) * c - beta);
                ra0 = (A + 1.0) + (A - 1.0) * c + beta;
                ra1 = -2.0 * ((A - 1.0) + (A + 1.0) * c);
                ra2 = (A + 1.0) + (A - 1.0) * c - beta;
            }
            else
            {
                rb0 = A * ((A + 1.0) + (A - 1.0) * c + beta);
                rb1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c);
                rb2 = A * ((A + 1.0) + (A - 1.0) * c - beta);
                ra0 = (A + 1.0) - (A - 1.0) * c + beta;
                ra1 = 2.0 * ((A - 1.0) - (A + 1.0) * c);
                ra2 = (A + 1.0) - (A - 1.0) * c - beta;
            }
            break;
        }

        // The key was already stored above, so a later identical unknown request returns at the
        // early exit.
        default:
            // An unknown response keeps the coefficients in force.
            return;
    }

    // Dividing by ra0 leaves a0 = 1, which processSample assumes by having no a0 term.
    b0 = rb0 / ra0;
    b1 = rb1 / ra0;
    b2 = rb2 / ra0;
    a1 = ra1 / ra0;
    a2 = ra2 / ra0;
}
} // namespace vyksuite

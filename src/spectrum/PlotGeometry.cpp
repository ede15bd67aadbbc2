/*
 * Converts frequencies, gains and spectrum levels to pixels of the view and back. The published
 * rate sets the top of the logarithmic axis, and every mapping adds the fixed margins.
 */
#include "PlotGeometry.h"

#include <algorithm>
#include <cmath>

namespace vykspectrum
{
double displayRate (double publishedRate) noexcept
{
    return std::isfinite (publishedRate) && publishedRate >= 8000.0 ? publishedRate : 44100.0;
}

double topFrequency (double rate) noexcept
{
    const double nearNyquist = 0.45 * rate;
    // At 48000 Hz the axis ends at 20 kHz; at 32000 Hz it ends at 14400 Hz.
    return nearNyquist < 20000.0 ? nearNyquist : 20000.0;
}

Plot Plot::of (int width, int height, double rate) noexcept
{
    return { static_cast<double> (width), static_cast<double> (height), topFrequency (displayRate (rate)) };
}

double Plot::xOf (double frequency) const noexcept
{
    const double f = std::clamp (frequency, lowestFrequency, fmax);
    // With W = 884 (a span of 800) and fmax 20 kHz, 632 Hz, the geometric middle of 20 .. 20000,
    // lands at x = 42 + 400 = 442.
    return left + plotWidth() * std::log (f / lowestFrequency) / std::log (fmax / lowestFrequency);
}

double Plot::frequencyAt (double x) const noexcept
{
    const double t = std::clamp ((x - left) / plotWidth(), 0.0, 1.0);
    return lowestFrequency * std::pow (fmax / lowestFrequency, t);
}

double Plot::columnFrequency (double j) const noexcept
{
    return lowestFrequency * std::pow (fmax / lowestFrequency, j / plotWidth());
}

double Plot::yOfGain (double gainDb) const noexcept
{
    const double g = std::clamp (gainDb, -gainRangeDb, gainRangeDb);
    // With H = 460 (a span of 400), +12 dB gives y = 28 + 400 x 0.25 = 128, and 0 dB sits at the
    // middle.
    return top + plotHeight() * (0.5 - g / (2.0 * gainRangeDb));
}

double Plot::gainAt (double y) const noexcept
{
    return (0.5 * plotHeight() + top - y) * (2.0 * gainRangeDb) / plotHeight();
}

double Plot::yOfLevel (double levelDb) const noexcept
{
    return bottom() - plotHeight() * std::clamp ((levelDb + 96.0) / 96.0, 0.0, 1.0);
}
} // namespace vykspectrum

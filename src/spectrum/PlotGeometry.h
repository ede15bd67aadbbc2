#pragma once

namespace vykspectrum
{
/** The sample rate the view draws for. The processor publishes its rate at prepare-to-play;
    a rate that is not a number or below 8000 Hz (a host that never prepared, or a broken
    one) would make the axis end at or below its start and the bin of a frequency
    infinite, so the view then draws for 44100 Hz. */
double displayRate (double publishedRate) noexcept;

/** The top of the frequency axis: 0.45 x the rate, at most 20 kHz. */
double topFrequency (double rate) noexcept;

/** The view's coordinates, in its own pixels. The plot runs from x 42 to W - 42 over a
    logarithmic frequency axis from 20 Hz to `fmax`, and from y 28 to H - 32 over -24 to
    +24 dB (the curves) or -96 to 0 dBFS (the spectrum). */
struct Plot
{
    static constexpr double left = 42.0, top = 28.0, lowestFrequency = 20.0, gainRangeDb = 24.0;

    double width = 0.0, height = 0.0;  ///< W and H
    double fmax = 20000.0;

    static Plot of (int width, int height, double rate) noexcept;

    /** A view narrower than 85 or lower than 61 pixels has no room for a plot: its spans
        W - 84 and H - 60 would be zero or negative. Such a view paints only its background
        and takes no mouse positions. */
    bool hasRoom() const noexcept { return width >= 85.0 && height >= 61.0; }

    double plotWidth() const noexcept { return width - 84.0; }
    double plotHeight() const noexcept { return height - 60.0; }
    double bottom() const noexcept { return height - 32.0; }
    double right() const noexcept { return width - 42.0; }

    /** x of a frequency held to 20 Hz .. fmax. */
    double xOf (double frequency) const noexcept;

    /** The frequency under x, with x held to the plot. */
    double frequencyAt (double x) const noexcept;

    /** The frequency of column j of the plot, j from 0 to W - 84. */
    double columnFrequency (double j) const noexcept;

    /** y of a gain held to -24 .. +24 dB. */
    double yOfGain (double gainDb) const noexcept;

    /** The gain under y, unheld: the inverse of yOfGain. */
    double gainAt (double y) const noexcept;

    /** y of a spectrum level held to -96 .. 0 dBFS. */
    double yOfLevel (double levelDb) const noexcept;
};
} // namespace vykspectrum

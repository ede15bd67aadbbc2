// The response curves: each filter shape against the engine's own section design, and the
// curves of the dynamic bells.
#include "engines/dynamics/BiquadSection.h"
#include "spectrum/Response.h"

#include <gtest/gtest.h>

#include <array>

using namespace vykspectrum;

namespace
{
/** The response of a designed engine section at z = e^(-j omega). */
Complex sectionResponse (const vyksuite::BiquadSection& s, Complex z)
{
    // With z = e^(-j omega) standing for z^-1, this is the usual biquad ratio with a0 already
    // normalised to 1, read straight from the section's designed coefficients.
    return (s.b0 + s.b1 * z + s.b2 * z * z) / (1.0 + s.a1 * z + s.a2 * z * z);
}

// A zero magnitude gives minus infinity, so callers compare only against finite expected levels.
double db (Complex h) { return 20.0 * std::log10 (std::abs (h)); }
} // namespace

// Cases such as a 30000 Hz low-pass at 48 kHz or q 0.05 reach past what a section can realise, so
// any limiting done by update must be mirrored by applyBiquad.
TEST (Response, EveryShapeMatchesTheEnginesSectionClampsIncluded)
{
    const struct
    {
        int type;
        double frequency, q, gainDb, rate;
    } cases[] = {
        { lowPass, 1000, 0.707, 0, 48000 },     { lowPass, 30000, 0.05, 0, 48000 },  { highPass, 80, 3, 0, 44100 },
        { highPass, 1, 50, 0, 96000 },          { bandPass, 2500, 4, 0, 48000 },     { peak, 1000, 1, 12, 48000 },
        { peak, 12000, 0.1, -18, 32000 },       { peak, 60, 10, 15, 48000 },         { lowShelf, 110, 0.7, 6, 48000 },
        { lowShelf, 300, 2.0, -12, 44100 },     { lowShelf, 80, 0.1, 18, 48000 },    { highShelf, 9000, 0.7, -6, 48000 },
        { highShelf, 18000, 0.25, 12, 32000 },  { highShelf, 4000, 0.22, -9, 48000 },
    };
    for (const auto& c : cases)
    {
        vyksuite::BiquadSection section;
        section.update (static_cast<vyksuite::FilterType> (c.type), c.frequency, c.q, c.gainDb, c.rate);
        // Sweeps from 20 Hz in 7 % steps up to Nyquist: at 48000 Hz that is about 105 points,
        // since 1.07^105 is roughly 1200.
        for (double f = 20.0; f < 0.5 * c.rate; f *= 1.07)
        {
            // For example, 1000 Hz at 48000 Hz gives omega = 2 pi / 48, about 0.131 rad.
            const Complex z = std::polar (1.0, -6.283185307179586 * f / c.rate);
            Complex h { 1.0, 0.0 };
            // applyBiquad multiplies h in place, so starting from 1 leaves exactly this shape's
            // response.
            applyBiquad (h, z, c.type, c.frequency, c.q, c.gainDb, c.rate);
            // The bound is absolute 1e-9 where |h| is below 1, such as near a low-pass's zero, and
            // relative above it.
            ASSERT_LT (std::abs (h - sectionResponse (section, z)), 1e-9 * std::max (1.0, std::abs (h)))
                << "type " << c.type << " at " << c.frequency << " Hz, q " << c.q << ", evaluated at " << f << " Hz";
        }
    }

    // Any other shape passes the response through untouched.
    Complex h { 0.5, -0.25 };
    // Starting from a value other than 1 shows that these shape codes multiply by nothing at all.
    applyBiquad (h, Complex { 0.0, 1.0 }, 6, 1000, 1, 12, 48000);
    applyBiquad (h, Complex { 0.0, 1.0 }, -1, 1000, 1, 12, 48000);
    EXPECT_EQ (h, Complex (0.5, -0.25));
}

// The second argument to responseAt picks the curve: 0 is the range curve, 1 the current-gain
// curve.
TEST (Response, DynamicBellsShowTheirRangesInGoldAndTheirCurrentGainsInTeal)
{
    // Product 17 at its defaults: ranges -6 dB, frequency scale 1, q 1, mix 100 %.
    std::array<float, 32> values { -6, -6, -6, -6, 1, 1, -24, 100 };
    const std::array<float, 4> resting {};
    const std::array<float, 4> working { -6, 0, -3, 0 };
    for (const double bell : { 120.0, 600.0, 2800.0, 9000.0 })
    {
        // The tolerance is 1 dB because the skirts of neighbouring bells add to each centre.
        EXPECT_NEAR (db (responseAt (17, values.data(), bell, 48000, resting.data(), 0)), -6.0, 1.0) << bell;
        EXPECT_NEAR (db (responseAt (17, values.data(), bell, 48000, resting.data(), 1)), 0.0, 1e-9) << bell;
        // A null gain array is read as all bands at 0 dB.
        EXPECT_NEAR (db (responseAt (17, values.data(), bell, 48000, nullptr, 1)), 0.0, 1e-9) << bell;
    }
    // working puts band 0 at -6 dB and band 1 at 0 dB, so 120 Hz dips and 600 Hz stays level.
    EXPECT_NEAR (db (responseAt (17, values.data(), 120.0, 48000, working.data(), 1)), -6.0, 0.5);
    EXPECT_NEAR (db (responseAt (17, values.data(), 600.0, 48000, working.data(), 1)), 0.0, 0.5);

    // Mix 0: both curves are the dry signal.
    values[7] = 0.0f;
    // With mix 0, both curves must be exactly 0 dB.
    EXPECT_NEAR (db (responseAt (17, values.data(), 120.0, 48000, working.data(), 0)), 0.0, 1e-9);
    EXPECT_NEAR (db (responseAt (17, values.data(), 120.0, 48000, working.data(), 1)), 0.0, 1e-9);

    // A product without an equaliser draws a flat line.
    EXPECT_EQ (responseAt (8, values.data(), 1000.0, 48000, nullptr, 0), Complex (1.0, 0.0));
    EXPECT_EQ (curveCount (17), 2);
    EXPECT_EQ (curveCount (18), 2);
    EXPECT_EQ (curveCount (16), 1);
}

TEST (Response, CurveDesignedOnceAnswersAsSectionsDesignedAtEveryFrequency)
{
    // The view designs each curve's sections once per paint; written out literally, every
    // section designed again at each frequency, the response must be the same.
    std::array<float, 32> graphic { 15, -15, 3, -7.5f, 0, 12, -1, 0.5f, 9, -12, 6, 15, -6 };
    std::array<float, 32> channel { 120, 6, 2500, -9, 3, 4, 2, 70 };
    constexpr double twelveBands[] = { 31, 63, 125, 250, 500, 1000, 2000, 3000, 4000, 6000, 8000, 16000 };

    for (const double rate : { 44100.0, 96000.0 })
    {
        const ResponseCurve graphicCurve (16, graphic.data(), rate, nullptr, 0);
        const ResponseCurve channelCurve (12, channel.data(), rate, nullptr, 0);
        for (double f = 20.0; f < 0.45 * rate; f *= 1.05)
        {
            const Complex z = std::polar (1.0, -6.283185307179586 * f / rate);
            Complex g { 1.0, 0.0 };
            // Each band's q widens with its gain: 15 dB gives 1.1 + 1.35 = 2.45, and 0 dB gives
            // 1.1.
            for (int k = 0; k < 12; ++k)
                applyBiquad (g, z, peak, twelveBands[k], 1.1 + 0.09 * std::abs (graphic[static_cast<std::size_t> (k)]),
                             graphic[static_cast<std::size_t> (k)], rate);
            // Here graphic[12] = -6 dB, a factor of about 0.501.
            g *= std::pow (10.0, graphic[12] / 20.0);
            EXPECT_LT (std::abs (graphicCurve.at (f) - g), 1e-12 * std::abs (g)) << rate << " " << f;

            Complex c { 1.0, 0.0 };
            applyBiquad (c, z, highPass, channel[0], 0.707, 0.0, rate);
            applyBiquad (c, z, lowShelf, 110.0, 0.7, channel[1], rate);
            applyBiquad (c, z, peak, channel[2], channel[4], channel[3], rate);
            applyBiquad (c, z, highShelf, 9000.0, 0.7, channel[5], rate);
            // channel[6] = 2 dB scales only the wet path, and channel[7] = 70 % becomes a 0.3 dry
            // plus 0.7 wet blend.
            c = 0.3 + 0.7 * (std::pow (10.0, channel[6] / 20.0) * c);
            EXPECT_LT (std::abs (channelCurve.at (f) - c), 1e-12 * std::max (1.0, std::abs (c))) << rate << " " << f;
        }
    }
}

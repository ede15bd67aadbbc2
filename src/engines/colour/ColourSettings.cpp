/*
 * Turns a product's held parameter values and the sample rate into a Settings record. Output gain,
 * mix and the shaping curve are set for every id; a switch on the id then fills that product's
 * one-pole coefficients, gains and constants. Any id the switch does not list keeps the Settings
 * defaults for everything else. Filter corners go through onePoleCoefficient, which holds them
 * between 5 Hz and 0.45·fs. Envelope and glide times go through the local time-constant helper.
 */
#include "ColourSettings.h"

#include "OnePole.h"

#include <algorithm>
#include <cmath>

namespace vyksuite::colour
{
namespace
{
/** The one-pole coefficient of an envelope or glide with a time constant in seconds. */
float timeConstantCoefficient (double seconds, double sampleRate) noexcept
{
    // 1 − e^(−1/(τ·fs)); τ = 0.006 s at 48000 Hz gives 1 − e^(−1/288) ≈ 0.00347. A zero time gives
    // e^(−∞) = 0, so the coefficient is 1 and the state follows its input at once.
    return static_cast<float> (1.0 - std::exp (-1.0 / (seconds * sampleRate)));
}
} // namespace

Settings deriveSettings (ProductId id, const float* v, int count, double fs) noexcept
{
    Settings s;
    // count must be at least 2, because the last two values are read as "output" and "mix".
    s.outputGain = dbToGain (v[count - 2]);
    s.mix = v[count - 1];
    s.curve = makeShapeCurve (id, v);

    switch (id)
    {
        case 21:  // the tape's corner rises with its speed; above it the HF trim applies
            s.depth = v[3];
            // With v[1] = 4 the corner is 250·4 + 7000 = 8000 Hz.
            s.lowPass4 = onePoleCoefficient (250.0f * v[1] + 7000.0f, fs);
            s.gainA = dbToGain (v[4]);
            break;
        case 22:  // head bump below 90 Hz, high trim above 6500 Hz
            s.lowPass0 = onePoleCoefficient (90.0, fs);
            s.lowPass4 = onePoleCoefficient (6500.0, fs);
            // Stored as gain − 1, so 0 dB gives 0.
            s.gainA = dbToGain (v[2]) - 1.0f;
            s.gainB = dbToGain (v[1]) - 1.0f;
            break;
        case 23:  // age deepens the flutter and narrows the bandwidth
            // With v[1] = 0.5 and v[3] = 2, the depth is (0.3 + 0.5)·2 = 1.6.
            s.depth = (0.3f + v[1]) * v[3];
            // With v[1] = 0.5 and v[4] = 10000, the corner is 0.8·10000 = 8000 Hz.
            s.lowPass4 = onePoleCoefficient ((1.0f - 0.4f * v[1]) * v[4], fs);
            s.gainA = v[2];
            break;
        case 24:
            s.lowPass4 = onePoleCoefficient (3000.0, fs);
            s.gainA = v[2];
            break;
        case 25:
            s.lowPass0 = onePoleCoefficient (180.0, fs);
            s.gainA = dbToGain (v[1]) - 1.0f;
            s.lowPass4 = onePoleCoefficient (v[2], fs);
            break;
        case 26:
            s.gainA = dbToGain (v[0]);
            s.lowPass0 = onePoleCoefficient (1500.0, fs);
            s.gainB = dbToGain (v[1]) - 1.0f;
            break;
        case 27:
        case 28: s.lowPass4 = onePoleCoefficient (v[2], fs); break;
        case 52:
        case 54:  // a three-band tone stack before the shaper
            // Only 52 sets lowPass4; 54 leaves it at 0.
            s.lowPass0 = onePoleCoefficient (id == 52 ? 180.0 : 120.0, fs);
            s.lowPass2 = onePoleCoefficient (2200.0, fs);
            s.gainA = dbToGain (v[1]);
            s.gainB = dbToGain (v[2]);
            s.gainC = dbToGain (v[3]);
            if (id == 52)
                s.lowPass4 = onePoleCoefficient (5000.0f * v[4] + 4500.0f, fs);
            break;
        case 30:
            // At most 1, so a rate above fs holds every frame. A rate of 11025 at 44100 Hz gives
            // 0.25, which takes a new sample every fourth frame.
            s.holdStep = std::min (fs, static_cast<double> (v[1])) / fs;
            // v[0] = 8 gives 2^7 = 128, and processDegradation rounds x·128 then divides by 128.
            s.levels = std::pow (2.0f, std::round (v[0]) - 1.0f);
            s.jitter = v[2];
            s.lowPass0 = onePoleCoefficient (v[3], fs);
            break;
        case 49:
            s.front = v[0];
            // processVocalPresence adds gainA·body and gainB·(x − high) to the dry signal, so 0 dB
            // on either leaves that band unchanged.
            s.gainA = dbToGain (v[2]) - 1.0f;
            s.gainB = dbToGain (v[1]) - 1.0f;
            s.lowPass0 = onePoleCoefficient (std::max (v[3], 5.0f), fs);
            // This is 3500 Hz unless fs is below about 7778 Hz.
            s.lowPass2 = onePoleCoefficient (std::min (0.45 * fs, 3500.0), fs);
            s.attack = timeConstantCoefficient (0.006, fs);
            s.release = timeConstantCoefficient (0.18, fs);
            break;
        case 50:
            s.key = v[0];
            s.scale = v[1];
            // v[2] is taken in milliseconds.
            s.ratioCoefficient = timeConstantCoefficient (static_cast<double> (v[2]) * 0.001, fs);
            s.amount = v[3];
            break;
        case 51:
            s.key = v[0];
            s.scale = v[1];
            s.intervals = { v[2], v[3] };
            s.spread = v[4];
            s.voiceCoefficient = timeConstantCoefficient (0.02, fs);
            break;
        case 53:
            s.lowPass0 = onePoleCoefficient (v[0], fs);
            s.lowPass2 = onePoleCoefficient (v[1], fs);
            s.room = v[2];
            break;
        default: break;
    }
    return s;
}
} // namespace vyksuite::colour

#pragma once

#include "FilterDesign.h"
#include "../Lanes.h"

#include <array>
#include <cstddef>

namespace vyksuite
{
// Values derived from a product's parameters (and the sample rate): gains of dB settings,
// step coefficients of time constants, window lengths. The engine computes them when the
// parameters change (every frame while they are automated), so a frame with settled
// parameters does not repeat the exponentials and powers. Each is the very value the plain
// computation gives at that frame.

/** Products 2 to 5. */
struct CompressorValues
{
    float inputGain = 1.0f;   ///< 2: input drive; 4: drive
    float outputGain = 1.0f;  ///< output trim or makeup
    float attack = 0.0f;      ///< step coefficients
    float release = 0.0f;
    float slowRise = 0.0f;    ///< 4: the programme level's 100 ms rise
    float slowFall = 0.0f;    ///< 4: the programme level's fall, 3 x recovery
    float slope = 0.0f;
    float threshold = 0.0f;   ///< 5: from Crush
    float makeupDb = 0.0f;    ///< 5: automatic makeup from Crush
    float leftDrive = 1.0f;   ///< 4: drive and balance per channel
    float rightDrive = 1.0f;
    float quietBound = 0.0f;  ///< envelopes at or below it are in the flat part: no reduction
    float fullBound = 0.0f;   ///< 2: envelopes at or above it are reduced by the full 72 dB
    float quietGain = 1.0f;   ///< 5: the gain there (the makeup)
};

/** Products 6 and 7. */
struct EnvelopeShaperValues
{
    float fastRise = 0.0f, fastFall = 0.0f;  ///< 6: fast envelope; 7: level detector
    float slowRise = 0.0f, slowFall = 0.0f;  ///< 6: slow envelope
    float attack = 0.0f, release = 0.0f;     ///< 7: gain smoothing
    float floor = 1.0f;                      ///< 6: sensitivity floor
    float outputGain = 1.0f;
    int holdSamples = 0;                     ///< 7
};

/** Product 9. */
struct LimiterValues
{
    float ceiling = 1.0f;
    float inputGain = 1.0f;
    float release = 0.0f;
    float mix = 1.0f;
    std::size_t window = 1;  ///< frames after the one leaving the ring that the peak covers
};

/** Products 10 and 17. */
struct MultibandValues
{
    float lowSplit = 0.0f, highSplit = 0.0f;   ///< 10: crossover coefficients
    std::array<float, 3> rise {}, fall {};     ///< 10: per band; 17: rise[0], fall[0]
    float slope = 0.0f;
    float makeupGain = 1.0f;
    std::array<double, 4> frequency {};        ///< 17: bell frequencies
    std::array<SineCosine, 4> bellSineCosine {};  ///< 17: of the bells' designs
    std::array<float, 3> belowKnee {};         ///< 10: envelope bounds per band
    float belowThreshold = 0.0f, fullRange = 0.0f;  ///< 17: envelope bounds
};

/** Products 11 to 16, 18 and 20. */
struct FilterValues
{
    float outputGain = 1.0f;
    float shiftRatio = 1.0f;  ///< 20
    double phaseStep = 0.0;   ///< 20: LFO phase increment per frame
};

/** What the ladder's sub-steps take, in both lanes, made with the cut-off. */
struct LadderCoefficients
{
    Double2 G1 {}, G2 {}, G3 {};
    Double2 twoG {}, sixteenG {};
    Double2 inverseDenominator { 1.0, 1.0 };  ///< 1 / D
    Double2 feedbackOverD {};                 ///< k / ((1 + g) D)
};

/** Product 19. */
struct LadderValues
{
    float rise = 0.0f, fall = 0.0f;
    float drive = 1.0f;
    float outputGain = 1.0f;
    double feedback = 0.0;      ///< k
    double compensation = 1.0;  ///< c
    double cutoff = -1.0;       ///< the cut-off the coefficients below were made for
    double g = 0.0, G = 0.0, denominator = 1.0;

    LadderCoefficients coefficients;
};
} // namespace vyksuite

/*
 * Holds one constant row table per time product, each row giving id, display name, minimum,
 * maximum, default and unit; the row's position is the index the engine reads. The arrays are
 * inline constexpr, so every translation unit that includes the header shares one definition. Mix
 * here runs 0 to 1 with no unit. Ids such as decay or width sit at different positions from table
 * to table.
 */
#pragma once

// Parameter rows of the time family, one table per product, in catalog order. Every
// product's last row is its dry/wet mix.

#include "ParameterSpec.h"

namespace vyksuite::timerows
{
// Reverbs.
inline constexpr ParameterSpec chamber[] = {
    { "size", "Size", 0.4f, 2.0f, 1.0f, "" },
    { "decay", "Decay", 0.15f, 12.0f, 2.5f, "s" },
    { "predelay", "Predelay", 0.0f, 200.0f, 15.0f, "ms" },
    { "damping", "Damping", 500.0f, 18000.0f, 6500.0f, "Hz" },
    { "diffusion", "Diffusion", 0.0f, 0.8f, 0.65f, "" },
    { "width", "Width", 0.0f, 2.0f, 1.0f, "" },
    { "mix", "Mix", 0.0f, 1.0f, 0.35f, "" },
};

// Decay leads at index 0 here but is index 1 in chamber and index 3 in room, with the same 0.15 to
// 12 s range and 2.5 s default.
inline constexpr ParameterSpec plate[] = {
    { "decay", "Decay", 0.15f, 12.0f, 2.5f, "s" },
    { "diffusion", "Diffusion", 0.0f, 0.8f, 0.7f, "" },
    { "predelay", "Predelay", 0.0f, 200.0f, 15.0f, "ms" },
    { "damping", "Damping", 500.0f, 18000.0f, 6500.0f, "Hz" },
    { "modulation", "Modulation", 0.0f, 1.0f, 0.2f, "" },
    { "width", "Width", 0.0f, 2.0f, 1.0f, "" },
    { "mix", "Mix", 0.0f, 1.0f, 0.35f, "" },
};

// Drive defaults to its minimum of 1. Tone tops out at 12000 Hz, where the damping rows of the
// other reverbs reach 18000 Hz.
inline constexpr ParameterSpec spring[] = {
    { "tension", "Tension", 0.0f, 1.0f, 0.5f, "" },
    { "decay", "Decay", 0.15f, 12.0f, 2.5f, "s" },
    { "tone", "Tone", 500.0f, 12000.0f, 4500.0f, "Hz" },
    { "dispersion", "Dispersion", 0.0f, 0.85f, 0.65f, "" },
    { "drive", "Drive", 1.0f, 5.0f, 1.0f, "" },
    { "width", "Width", 0.0f, 2.0f, 1.0f, "" },
    { "mix", "Mix", 0.0f, 1.0f, 0.35f, "" },
};

// Early / late is a unitless 0 to 1 row at index 1, and size may go down to 0.3, below chamber's
// 0.4 and hall's 0.5.
inline constexpr ParameterSpec room[] = {
    { "size", "Size", 0.3f, 2.0f, 1.0f, "" },
    { "earlylate", "Early / Late", 0.0f, 1.0f, 0.5f, "" },
    { "damping", "Damping", 500.0f, 18000.0f, 6500.0f, "Hz" },
    { "decay", "Decay", 0.15f, 12.0f, 2.5f, "s" },
    { "predelay", "Predelay", 0.0f, 200.0f, 15.0f, "ms" },
    { "width", "Width", 0.0f, 2.0f, 1.0f, "" },
    { "mix", "Mix", 0.0f, 1.0f, 0.35f, "" },
};

// Modulation defaults to 0.4, twice plate's 0.2, and predelay sits at index 5.
inline constexpr ParameterSpec hall[] = {
    { "size", "Size", 0.5f, 2.0f, 1.0f, "" },
    { "decay", "Decay", 0.15f, 12.0f, 2.5f, "s" },
    { "modulation", "Modulation", 0.0f, 1.0f, 0.4f, "" },
    { "width", "Width", 0.0f, 2.0f, 1.0f, "" },
    { "damping", "Damping", 500.0f, 18000.0f, 6500.0f, "Hz" },
    { "predelay", "Predelay", 0.0f, 200.0f, 15.0f, "ms" },
    { "mix", "Mix", 0.0f, 1.0f, 0.35f, "" },
};

// Shift defaults to +12 semitones, the top of its ±12 range, and shimmer feedback stops at 0.8.
inline constexpr ParameterSpec shimmer[] = {
    { "shift", "Shift", -12.0f, 12.0f, 12.0f, "st" },
    { "decay", "Decay", 0.15f, 12.0f, 2.5f, "s" },
    { "feedback", "Shimmer feedback", 0.0f, 0.8f, 0.45f, "" },
    { "damping", "Damping", 500.0f, 18000.0f, 6500.0f, "Hz" },
    { "size", "Size", 0.5f, 2.0f, 1.0f, "" },
    { "width", "Width", 0.0f, 2.0f, 1.0f, "" },
    { "mix", "Mix", 0.0f, 1.0f, 0.35f, "" },
};

// Echoes.
inline constexpr ParameterSpec tapeEcho[] = {
    { "time", "Time", 10.0f, 1800.0f, 360.0f, "ms" },
    { "feedback", "Feedback", 0.0f, 0.95f, 0.4f, "" },
    { "age", "Age", 0.0f, 1.0f, 0.3f, "" },
    { "tone", "Tone", 500.0f, 16000.0f, 6500.0f, "Hz" },
    { "wow", "Wow", 0.0f, 1.0f, 0.3f, "" },
    { "width", "Width", 0.0f, 2.0f, 1.0f, "" },
    { "mix", "Mix", 0.0f, 1.0f, 0.35f, "" },
};

// Time reaches 1500 ms against tape echo's 1800 ms; clock noise spans only 0 to 0.01 and defaults
// to 0.
inline constexpr ParameterSpec bucketEcho[] = {
    { "time", "Time", 10.0f, 1500.0f, 280.0f, "ms" },
    { "feedback", "Feedback", 0.0f, 0.95f, 0.4f, "" },
    { "colour", "Clock colour", 0.0f, 1.0f, 0.5f, "" },
    { "tone", "Tone", 500.0f, 12000.0f, 4500.0f, "Hz" },
    { "noise", "Clock noise", 0.0f, 0.01f, 0.0f, "" },
    { "width", "Width", 0.0f, 2.0f, 1.0f, "" },
    { "mix", "Mix", 0.0f, 1.0f, 0.35f, "" },
};

// Left and right times default to 300 and 450 ms. The 2000 ms and 0.95 feedback maxima match the 2
// s, 0.95 case in tailLengthSeconds, which gives id 38, the product using this table, 300 s.
inline constexpr ParameterSpec stereoEcho[] = {
    { "timeL", "Time L", 1.0f, 2000.0f, 300.0f, "ms" },
    { "timeR", "Time R", 1.0f, 2000.0f, 450.0f, "ms" },
    { "feedback", "Feedback", 0.0f, 0.95f, 0.4f, "" },
    { "crossfeed", "Crossfeed", 0.0f, 1.0f, 0.65f, "" },
    { "damping", "Damping", 500.0f, 18000.0f, 6500.0f, "Hz" },
    { "width", "Width", 0.0f, 2.0f, 1.0f, "" },
    { "mix", "Mix", 0.0f, 1.0f, 0.35f, "" },
};

// Fifteen rows, the largest time table. Four taps of time, gain and pan fill indices 0 to 11 in
// that order, then feedback, damping and mix; tap gains may go negative.
inline constexpr ParameterSpec multiTap[] = {
    { "time1", "Tap 1 time", 1.0f, 2000.0f, 150.0f, "ms" },
    { "gain1", "Tap 1 gain", -1.0f, 1.0f, 0.7f, "" },
    { "pan1", "Tap 1 pan", -1.0f, 1.0f, -0.8f, "" },
    { "time2", "Tap 2 time", 1.0f, 2000.0f, 300.0f, "ms" },
    { "gain2", "Tap 2 gain", -1.0f, 1.0f, 0.5f, "" },
    { "pan2", "Tap 2 pan", -1.0f, 1.0f, 0.8f, "" },
    { "time3", "Tap 3 time", 1.0f, 2000.0f, 450.0f, "ms" },
    { "gain3", "Tap 3 gain", -1.0f, 1.0f, 0.35f, "" },
    { "pan3", "Tap 3 pan", -1.0f, 1.0f, -0.3f, "" },
    { "time4", "Tap 4 time", 1.0f, 2000.0f, 600.0f, "ms" },
    { "gain4", "Tap 4 gain", -1.0f, 1.0f, 0.25f, "" },
    { "pan4", "Tap 4 pan", -1.0f, 1.0f, 0.3f, "" },
    { "feedback", "Feedback", 0.0f, 0.95f, 0.4f, "" },
    { "damping", "Damping", 500.0f, 18000.0f, 6500.0f, "Hz" },
    { "mix", "Mix", 0.0f, 1.0f, 0.35f, "" },
};

// Modulation and stereo effects.
inline constexpr ParameterSpec chorus[] = {
    { "rate", "Rate", 0.02f, 10.0f, 0.4f, "Hz" },
    { "depth", "Depth", 0.0f, 10.0f, 3.0f, "ms" },
    { "voices", "Voices", 1.0f, 6.0f, 6.0f, "" },
    { "width", "Width", 0.0f, 2.0f, 1.0f, "" },
    { "delay", "Delay", 12.0f, 40.0f, 20.0f, "ms" },
    { "mix", "Mix", 0.0f, 1.0f, 0.35f, "" },
};

// Offset is signed, -5 to 5 ms, and through zero defaults to 1. Feedback and wet polarity both
// allow negative values.
inline constexpr ParameterSpec flanger[] = {
    { "delay", "Offset", -5.0f, 5.0f, 0.0f, "ms" },
    { "depth", "Depth", 0.0f, 5.0f, 3.0f, "ms" },
    { "feedback", "Feedback", -0.9f, 0.9f, 0.3f, "" },
    { "throughzero", "Through zero", 0.0f, 1.0f, 1.0f, "" },
    { "rate", "Rate", 0.02f, 10.0f, 0.4f, "Hz" },
    { "polarity", "Wet polarity", -1.0f, 1.0f, 1.0f, "" },
    { "mix", "Mix", 0.0f, 1.0f, 0.35f, "" },
};

// Stages is a float from 2 to 12 defaulting to its maximum, and feedback is limited to ±0.85.
inline constexpr ParameterSpec phaser[] = {
    { "stages", "Stages", 2.0f, 12.0f, 12.0f, "" },
    { "rate", "Rate", 0.02f, 10.0f, 0.4f, "Hz" },
    { "depth", "Depth", 0.0f, 1.0f, 0.7f, "" },
    { "feedback", "Feedback", -0.85f, 0.85f, 0.4f, "" },
    { "centre", "Centre", 100.0f, 3000.0f, 700.0f, "Hz" },
    { "spread", "Stereo phase", 0.0f, 180.0f, 90.0f, "deg" },
    { "mix", "Mix", 0.0f, 1.0f, 0.35f, "" },
};

// Fast is a 0 to 1 row defaulting to 0, and acceleration is given in seconds.
inline constexpr ParameterSpec rotary[] = {
    { "fast", "Fast", 0.0f, 1.0f, 0.0f, "" },
    { "acceleration", "Acceleration", 0.1f, 5.0f, 1.0f, "s" },
    { "balance", "Horn balance", 0.0f, 1.0f, 0.6f, "" },
    { "mic", "Mic distance", 0.0f, 1.0f, 0.6f, "" },
    { "crossover", "Crossover", 300.0f, 1800.0f, 800.0f, "Hz" },
    { "drive", "Drive", 1.0f, 4.0f, 1.0f, "" },
    { "mix", "Mix", 0.0f, 1.0f, 0.35f, "" },
};

// Stereo phase defaults to 0 degrees here but to 90 in phaser. Pan mode is a 0 to 1 row defaulting
// to 0.
inline constexpr ParameterSpec tremolo[] = {
    { "rate", "Rate", 0.02f, 10.0f, 0.4f, "Hz" },
    { "shape", "Shape", 0.0f, 1.0f, 0.0f, "" },
    { "depth", "Depth", 0.0f, 1.0f, 0.8f, "" },
    { "phase", "Stereo phase", 0.0f, 180.0f, 0.0f, "deg" },
    { "pan", "Pan mode", 0.0f, 1.0f, 0.0f, "" },
    { "mix", "Mix", 0.0f, 1.0f, 0.35f, "" },
};

// The only time table whose mix defaults to 1 rather than 0.35, and one of the two with a dB
// output row.
inline constexpr ParameterSpec stereoWidth[] = {
    { "width", "Width", 0.0f, 2.0f, 1.0f, "" },
    { "bassmono", "Bass mono", 0.0f, 1.0f, 1.0f, "" },
    { "frequency", "Bass cutoff", 40.0f, 500.0f, 150.0f, "Hz" },
    { "rotation", "Balance", -1.0f, 1.0f, 0.0f, "" },
    { "output", "Output", -18.0f, 12.0f, 0.0f, "dB" },
    { "mix", "Mix", 0.0f, 1.0f, 1.0f, "" },
};

// Detune goes up to 30 cents, and voice balance runs ±1 with default 0.
inline constexpr ParameterSpec doubler[] = {
    { "detune", "Detune", 0.0f, 30.0f, 9.0f, "cent" },
    { "delay", "Delay", 1.0f, 80.0f, 18.0f, "ms" },
    { "spread", "Spread", 0.0f, 1.0f, 1.0f, "" },
    { "window", "Grain window", 10.0f, 80.0f, 35.0f, "ms" },
    { "balance", "Voice balance", -1.0f, 1.0f, 0.0f, "" },
    { "mix", "Mix", 0.0f, 1.0f, 0.35f, "" },
};

// Shift spans ±2000 Hz with a 100 Hz default; fine adds ±10 Hz and stereo offset ±100 Hz.
inline constexpr ParameterSpec frequencyShifter[] = {
    { "shift", "Shift", -2000.0f, 2000.0f, 100.0f, "Hz" },
    { "fine", "Fine", -10.0f, 10.0f, 0.0f, "Hz" },
    { "ring", "Ring blend", 0.0f, 1.0f, 0.0f, "" },
    { "stereo", "Stereo offset", -100.0f, 100.0f, 0.0f, "Hz" },
    { "output", "Output", -18.0f, 12.0f, 0.0f, "dB" },
    { "mix", "Mix", 0.0f, 1.0f, 0.35f, "" },
};
} // namespace vyksuite::timerows

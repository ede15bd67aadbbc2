/*
 * Holds one constant row table per dynamics product, ids 2 to 20, each row giving id, display
 * name, minimum, maximum, default and unit. Tables hold five to thirteen rows, far below
 * ProductDescriptor::maxParameters. No id repeats inside a table, though ids such as mix and
 * output sit at different positions in different tables. Mix rows here run 0 to 100 percent,
 * unlike the 0 to 1 mix of the time family. The arrays are constexpr without inline, so each
 * translation unit that includes this header gets its own copy.
 */
#pragma once

// The parameter rows of the dynamics family, in catalog order: the row's position is the
// index under which the engine reads the value. Included by DynamicsCatalog.cpp only.

#include "ParameterSpec.h"

namespace vyksuite::dynamicsrows
{
// Compressors.
constexpr ParameterSpec product02Rows[] = {
    { "input", "Input", -12.0f, 36.0f, 12.0f, "dB" },
    { "attack", "Attack", 0.02f, 5.0f, 0.2f, "ms" },
    { "release", "Release", 20.0f, 1200.0f, 100.0f, "ms" },
    { "ratio", "Ratio", 2.0f, 20.0f, 4.0f, ":1" },
    { "output", "Output", -30.0f, 18.0f, -6.0f, "dB" },
    { "colour", "Iron", 0.0f, 1.0f, 0.25f, "" },
    { "mix", "Mix", 0.0f, 100.0f, 100.0f, "%" },
};

// Eight rows, with threshold at index 0 and mix at index 7. Inserting a row anywhere moves every
// later index the engine reads.
constexpr ParameterSpec product03Rows[] = {
    { "threshold", "Threshold", -48.0f, 0.0f, -18.0f, "dB" },
    { "ratio", "Ratio", 1.0f, 10.0f, 4.0f, ":1" },
    { "attack", "Attack", 0.1f, 100.0f, 10.0f, "ms" },
    { "release", "Release", 30.0f, 1500.0f, 200.0f, "ms" },
    { "sc_hpf", "SC HPF", 20.0f, 500.0f, 80.0f, "Hz" },
    { "knee", "Knee", 0.0f, 18.0f, 6.0f, "dB" },
    { "makeup", "Makeup", -12.0f, 24.0f, 0.0f, "dB" },
    { "mix", "Mix", 0.0f, 100.0f, 100.0f, "%" },
};

// Attack sits at index 4, after balance, not beside the other time constants as in product02Rows.
// Moving it would change what the engine reads at index 4.
constexpr ParameterSpec product04Rows[] = {
    { "drive", "Drive", 0.0f, 24.0f, 6.0f, "dB" },
    { "threshold", "Threshold", -36.0f, 0.0f, -12.0f, "dB" },
    { "recovery", "Recovery", 60.0f, 2000.0f, 400.0f, "ms" },
    { "balance", "Balance", -6.0f, 6.0f, 0.0f, "dB" },
    { "attack", "Attack", 1.0f, 100.0f, 20.0f, "ms" },
    { "warmth", "Warmth", 0.0f, 1.0f, 0.3f, "" },
    { "output", "Output", -24.0f, 18.0f, -3.0f, "dB" },
    { "mix", "Mix", 0.0f, 100.0f, 100.0f, "%" },
};

// Has no row with the id mix: the dry/wet amount is blend at index 3, defaulting to 50 % where the
// mix rows default to 100 %.
constexpr ParameterSpec product05Rows[] = {
    { "crush", "Crush", 0.0f, 100.0f, 60.0f, "%" },
    { "attack", "Attack", 0.1f, 50.0f, 3.0f, "ms" },
    { "sustain", "Sustain", 30.0f, 1500.0f, 250.0f, "ms" },
    { "blend", "Blend", 0.0f, 100.0f, 50.0f, "%" },
    { "tone", "Tone", 500.0f, 18000.0f, 8000.0f, "Hz" },
    { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" },
};

// Transient shaper and gate.
constexpr ParameterSpec product06Rows[] = {
    { "attack", "Attack", -18.0f, 18.0f, 3.0f, "dB" },
    { "sustain", "Sustain", -18.0f, 18.0f, 0.0f, "dB" },
    { "sensitivity", "Sensitivity", 0.0f, 100.0f, 50.0f, "%" },
    { "length", "Length", 20.0f, 500.0f, 100.0f, "ms" },
    { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" },
    { "mix", "Mix", 0.0f, 100.0f, 100.0f, "%" },
};

// Attack follows release here, at index 4. Range runs 0 to 90 dB with default 60, and the -40 dB
// default threshold lies midway in -80 to 0.
constexpr ParameterSpec product07Rows[] = {
    { "threshold", "Threshold", -80.0f, 0.0f, -40.0f, "dB" },
    { "range", "Range", 0.0f, 90.0f, 60.0f, "dB" },
    { "hold", "Hold", 0.0f, 500.0f, 50.0f, "ms" },
    { "release", "Release", 5.0f, 1500.0f, 100.0f, "ms" },
    { "attack", "Attack", 0.05f, 50.0f, 1.0f, "ms" },
    { "hysteresis", "Hysteresis", 0.0f, 18.0f, 6.0f, "dB" },
    { "expansion", "Expansion", 1.0f, 20.0f, 8.0f, ":1" },
    { "mix", "Mix", 0.0f, 100.0f, 100.0f, "%" },
};

// De-esser, limiter and three-band compressor.
constexpr ParameterSpec product08Rows[] = {
    { "frequency", "Frequency", 2000.0f, 12000.0f, 6500.0f, "Hz" },
    { "threshold", "Threshold", -60.0f, 0.0f, -24.0f, "dB" },
    { "range", "Range", 0.0f, 24.0f, 9.0f, "dB" },
    { "listen", "Listen", 0.0f, 1.0f, 0.0f, "" },
    { "width", "Width", 0.4f, 4.0f, 1.0f, "Q" },
    { "release", "Release", 10.0f, 300.0f, 70.0f, "ms" },
    { "mix", "Mix", 0.0f, 100.0f, 100.0f, "%" },
};

// Five rows, indices 0 to 4. This input defaults to 0 dB where product02Rows' input defaults to 12
// dB, and the ceiling default of -1 dB lies inside its -18 to 0 range.
constexpr ParameterSpec product09Rows[] = {
    { "ceiling", "Ceiling", -18.0f, 0.0f, -1.0f, "dB" },
    { "lookahead", "Lookahead", 0.1f, 10.0f, 5.0f, "ms" },
    { "release", "Release", 5.0f, 1000.0f, 100.0f, "ms" },
    { "input", "Input", -12.0f, 36.0f, 0.0f, "dB" },
    { "mix", "Mix", 0.0f, 100.0f, 100.0f, "%" },
};

// The crossover ranges do not overlap: the low one tops out at 1000 Hz and the high one starts at
// 1200 Hz, so any low setting stays below any high one. All three thresholds share -48 to 0 dB
// with default -18.
constexpr ParameterSpec product10Rows[] = {
    { "low_x", "Low Crossover", 60.0f, 1000.0f, 180.0f, "Hz" },
    { "high_x", "High Crossover", 1200.0f, 12000.0f, 3500.0f, "Hz" },
    { "low_threshold", "Low Threshold", -48.0f, 0.0f, -18.0f, "dB" },
    { "mid_threshold", "Mid Threshold", -48.0f, 0.0f, -18.0f, "dB" },
    { "high_threshold", "High Threshold", -48.0f, 0.0f, -18.0f, "dB" },
    { "ratio", "Ratio", 1.0f, 12.0f, 3.0f, ":1" },
    { "makeup", "Makeup", -12.0f, 24.0f, 0.0f, "dB" },
    { "mix", "Mix", 0.0f, 100.0f, 100.0f, "%" },
};

// Equalisers and dynamic bells.
constexpr ParameterSpec product11Rows[] = {
    { "low_boost", "Low Boost", 0.0f, 18.0f, 0.0f, "dB" },
    { "low_cut", "Low Cut", 0.0f, 18.0f, 0.0f, "dB" },
    { "low_freq", "Low Frequency", 30.0f, 300.0f, 80.0f, "Hz" },
    { "high_boost", "High Boost", 0.0f, 18.0f, 0.0f, "dB" },
    { "high_cut", "High Cut", 0.0f, 18.0f, 0.0f, "dB" },
    { "high_freq", "High Frequency", 2000.0f, 16000.0f, 8000.0f, "Hz" },
    { "bandwidth", "Bandwidth", 0.3f, 3.0f, 0.7f, "Q" },
    { "output", "Output", -18.0f, 12.0f, 0.0f, "dB" },
};

// The hpf default of 20 Hz equals its minimum, and the three gain rows run ±18 dB with default 0.
constexpr ParameterSpec product12Rows[] = {
    { "hpf", "HPF", 20.0f, 400.0f, 20.0f, "Hz" },
    { "low", "Low", -18.0f, 18.0f, 0.0f, "dB" },
    { "mid_freq", "Mid Frequency", 150.0f, 8000.0f, 1000.0f, "Hz" },
    { "mid_gain", "Mid Gain", -18.0f, 18.0f, 0.0f, "dB" },
    { "mid_q", "Mid Q", 0.3f, 5.0f, 0.8f, "Q" },
    { "high", "High", -18.0f, 18.0f, 0.0f, "dB" },
    { "output", "Output", -18.0f, 18.0f, 0.0f, "dB" },
    { "mix", "Mix", 0.0f, 100.0f, 100.0f, "%" },
};

// Slope is unitless, 0.25 to 1, with default 0.7.
constexpr ParameterSpec product13Rows[] = {
    { "frequency", "Frequency", 2000.0f, 20000.0f, 10000.0f, "Hz" },
    { "gain", "Gain", -18.0f, 18.0f, 0.0f, "dB" },
    { "slope", "Slope", 0.25f, 1.0f, 0.7f, "" },
    { "output", "Output", -18.0f, 18.0f, 0.0f, "dB" },
    { "mix", "Mix", 0.0f, 100.0f, 100.0f, "%" },
};

// Resonance defaults to 0.707 within 0.5 to 3 Q.
constexpr ParameterSpec product14Rows[] = {
    { "low_cut", "Low Cut", 15.0f, 150.0f, 25.0f, "Hz" },
    { "fundamental", "Fundamental", 30.0f, 350.0f, 80.0f, "Hz" },
    { "boost", "Boost", -18.0f, 18.0f, 3.0f, "dB" },
    { "resonance", "Resonance", 0.5f, 3.0f, 0.707f, "Q" },
    { "output", "Output", -18.0f, 18.0f, 0.0f, "dB" },
    { "mix", "Mix", 0.0f, 100.0f, 100.0f, "%" },
};

// Eight rows with no mix or output. gain1 to gain6 at indices 0 to 5 carry their band frequencies
// only in the display name, followed by a 0.5 to 1.5 times frequency scale and a global Q.
constexpr ParameterSpec product15Rows[] = {
    { "gain1", "60 Hz", -18.0f, 18.0f, 0.0f, "dB" },
    { "gain2", "180 Hz", -18.0f, 18.0f, 0.0f, "dB" },
    { "gain3", "540 Hz", -18.0f, 18.0f, 0.0f, "dB" },
    { "gain4", "1.6 kHz", -18.0f, 18.0f, 0.0f, "dB" },
    { "gain5", "4.8 kHz", -18.0f, 18.0f, 0.0f, "dB" },
    { "gain6", "12 kHz", -18.0f, 18.0f, 0.0f, "dB" },
    { "frequency", "Frequency Scale", 0.5f, 1.5f, 1.0f, "x" },
    { "q", "Global Q", 0.25f, 10.0f, 1.0f, "Q" },
};

// Thirteen rows, the largest table here. Twelve gains of ±15 dB, narrower than the ±18 dB of the
// other equalisers, sit at indices 0 to 11, with master at 12 and no mix row.
constexpr ParameterSpec product16Rows[] = {
    { "gain1", "31 Hz", -15.0f, 15.0f, 0.0f, "dB" },
    { "gain2", "63 Hz", -15.0f, 15.0f, 0.0f, "dB" },
    { "gain3", "125 Hz", -15.0f, 15.0f, 0.0f, "dB" },
    { "gain4", "250 Hz", -15.0f, 15.0f, 0.0f, "dB" },
    { "gain5", "500 Hz", -15.0f, 15.0f, 0.0f, "dB" },
    { "gain6", "1 kHz", -15.0f, 15.0f, 0.0f, "dB" },
    { "gain7", "2 kHz", -15.0f, 15.0f, 0.0f, "dB" },
    { "gain8", "3 kHz", -15.0f, 15.0f, 0.0f, "dB" },
    { "gain9", "4 kHz", -15.0f, 15.0f, 0.0f, "dB" },
    { "gain10", "6 kHz", -15.0f, 15.0f, 0.0f, "dB" },
    { "gain11", "8 kHz", -15.0f, 15.0f, 0.0f, "dB" },
    { "gain12", "16 kHz", -15.0f, 15.0f, 0.0f, "dB" },
    { "master", "Master", -24.0f, 12.0f, 0.0f, "dB" },
};

// The four range rows all default to -6 dB within ±18 dB; threshold is at index 6 and mix at 7.
constexpr ParameterSpec product17Rows[] = {
    { "range1", "Low Range", -18.0f, 18.0f, -6.0f, "dB" },
    { "range2", "Low Mid Range", -18.0f, 18.0f, -6.0f, "dB" },
    { "range3", "High Mid Range", -18.0f, 18.0f, -6.0f, "dB" },
    { "range4", "High Range", -18.0f, 18.0f, -6.0f, "dB" },
    { "frequency", "Frequency Scale", 0.5f, 2.0f, 1.0f, "x" },
    { "q", "Q", 0.4f, 5.0f, 1.0f, "Q" },
    { "threshold", "Threshold", -60.0f, 0.0f, -24.0f, "dB" },
    { "mix", "Mix", 0.0f, 100.0f, 100.0f, "%" },
};

// Mid and side each get a low and a high gain at indices 0 to 3, followed by the two frequency
// rows at 4 and 5.
constexpr ParameterSpec product18Rows[] = {
    { "mid_low", "Mid Low", -18.0f, 18.0f, 0.0f, "dB" },
    { "mid_high", "Mid High", -18.0f, 18.0f, 0.0f, "dB" },
    { "side_low", "Side Low", -18.0f, 18.0f, 0.0f, "dB" },
    { "side_high", "Side High", -18.0f, 18.0f, 0.0f, "dB" },
    { "low_freq", "Low Frequency", 40.0f, 1000.0f, 180.0f, "Hz" },
    { "high_freq", "High Frequency", 1500.0f, 16000.0f, 6000.0f, "Hz" },
    { "output", "Output", -18.0f, 18.0f, 0.0f, "dB" },
    { "mix", "Mix", 0.0f, 100.0f, 100.0f, "%" },
};

// Ladder and formant filters.
constexpr ParameterSpec product19Rows[] = {
    { "cutoff", "Cutoff", 20.0f, 20000.0f, 3000.0f, "Hz" },
    { "resonance", "Resonance", 0.0f, 1.0f, 0.2f, "" },
    { "drive", "Drive", 0.0f, 30.0f, 6.0f, "dB" },
    { "tracking", "Envelope Tracking", -4.0f, 4.0f, 0.0f, "oct" },
    { "response", "Response", 1.0f, 500.0f, 50.0f, "ms" },
    { "output", "Output", -24.0f, 12.0f, 0.0f, "dB" },
    { "mix", "Mix", 0.0f, 100.0f, 100.0f, "%" },
};

// Vowel is a unitless float from 0 to 4, and shift runs ±12 semitones.
constexpr ParameterSpec product20Rows[] = {
    { "vowel", "Vowel", 0.0f, 4.0f, 0.0f, "" },
    { "morph", "Morph", -1.0f, 1.0f, 0.0f, "" },
    { "rate", "Rate", 0.0f, 8.0f, 0.4f, "Hz" },
    { "depth", "Depth", 0.0f, 2.0f, 0.4f, "" },
    { "resonance", "Resonance", 1.0f, 15.0f, 5.0f, "Q" },
    { "shift", "Shift", -12.0f, 12.0f, 0.0f, "st" },
    { "output", "Output", -18.0f, 18.0f, 0.0f, "dB" },
    { "mix", "Mix", 0.0f, 100.0f, 100.0f, "%" },
};
} // namespace vyksuite::dynamicsrows

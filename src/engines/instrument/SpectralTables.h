#pragma once

// The spectral synthesiser's wavetables: three families of three frames, each frame a
// single cycle of 1024 samples (plus a copy of the first for interpolation) at eight
// band limits, from all 128 harmonics at level 0 down to the fundamental alone at level 7.

#include <cstddef>

namespace vyksuite
{
inline constexpr int spectralFamilies = 3;
inline constexpr int spectralFrames = 3;
inline constexpr int spectralLevels = 8;
inline constexpr int spectralCycle = 1024;
inline constexpr int spectralHarmonics = 128;
inline constexpr std::size_t spectralTableLength = spectralCycle + 1;
inline constexpr std::size_t spectralTableSize = spectralFamilies * spectralFrames * spectralLevels * spectralTableLength;

/** Where sample n of a table starts in the block of all tables. */
constexpr std::size_t spectralTableIndex (int family, int frame, int level, int n) noexcept
{
    return (static_cast<std::size_t> ((family * spectralFrames + frame) * spectralLevels + level)) * spectralTableLength
           + static_cast<std::size_t> (n);
}

/** Amplitude of harmonic h (1..128) in a frame of a family. */
double spectralAmplitude (int family, int frame, int h) noexcept;

/** Fills spectralTableSize floats with every table. */
void fillSpectralTables (float* tables) noexcept;
} // namespace vyksuite

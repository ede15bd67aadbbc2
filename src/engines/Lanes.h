#pragma once

// Two doubles in one vector register (SSE2 on x86-64): the type the engines use where two
// channels, two sub-samples or two voices run the same arithmetic side by side. Four doubles
// for runs of frames: one register in the AVX2 forms (WideVectors.h), two in the baseline.

#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vyksuite
{
using Double2 = double __attribute__ ((vector_size (16)));
using Int2 = std::int64_t __attribute__ ((vector_size (16)));
using UInt2 = std::uint64_t __attribute__ ((vector_size (16)));
using Double4 = double __attribute__ ((vector_size (32)));
using Int4x64 = std::int64_t __attribute__ ((vector_size (32)));

/** Broadcast of a double to both lanes. */
inline Double2 both (double v) noexcept { return Double2 { v, v }; }

/** Both lanes rounded to float and back, where float arithmetic stores a value between two
    double steps. Said with the conversion instructions: GCC 12's vectoriser drops the round
    trip when it is written as two casts of the lanes. */
inline Double2 throughFloat (Double2 v) noexcept
{
#if defined(__SSE2__)
    return _mm_cvtps_pd (_mm_cvtpd_ps (v));
#else
    volatile float l = static_cast<float> (v[0]), r = static_cast<float> (v[1]);
    return Double2 { static_cast<double> (l), static_cast<double> (r) };
#endif
}

/** a where the condition holds, otherwise b, said with bit masks. A loop that computes both
    and chooses stays vector code: with a plain ?: GCC 12 moves a costly value's arithmetic
    behind a branch, and the vectoriser cannot take the branch. */
inline double choose (bool condition, double a, double b) noexcept
{
    const std::uint64_t mask = 0 - static_cast<std::uint64_t> (condition);
    return std::bit_cast<double> ((std::bit_cast<std::uint64_t> (a) & mask) | (std::bit_cast<std::uint64_t> (b) & ~mask));
}
} // namespace vyksuite

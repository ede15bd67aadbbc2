#pragma once

// Two doubles in one vector register (SSE2 on x86-64): the type the engines use where two
// channels, two sub-samples or two voices run the same arithmetic side by side.

#include <cstdint>

namespace vyksuite
{
using Double2 = double __attribute__ ((vector_size (16)));
using Int2 = std::int64_t __attribute__ ((vector_size (16)));
using UInt2 = std::uint64_t __attribute__ ((vector_size (16)));

/** Broadcast of a double to both lanes. */
inline Double2 both (double v) noexcept { return Double2 { v, v }; }
} // namespace vyksuite

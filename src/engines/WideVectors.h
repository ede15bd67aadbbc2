#pragma once

// Loops over voices that the compiler turns into vector code can run four doubles wide on a
// processor with AVX2, while the plug-in still runs on any x86-64. Such a loop is written
// once, as an always-inlined body, and compiled twice: for AVX2 (VYK_WIDE_VECTORS) and for
// the baseline; the caller picks one with wideVectors(). AVX2 brings no fused multiply-add,
// so both are the same IEEE operations lane by lane and give the same bits (a test compares
// them). Not on Windows: GCC there does not keep the stack aligned for spilled AVX registers.

#if defined(__GNUC__) && defined(__x86_64__) && ! defined(_WIN32)
 #define VYK_WIDE_VECTORS __attribute__ ((target ("avx2")))
 #define VYK_HAS_WIDE_VECTORS 1
#else
 #define VYK_WIDE_VECTORS
 #define VYK_HAS_WIDE_VECTORS 0
#endif

#define VYK_ALWAYS_INLINE inline __attribute__ ((always_inline))

namespace vyksuite
{
/** Whether the wide forms may run: the processor has AVX2 and they are allowed. */
bool wideVectors() noexcept;

/** Allows or forbids the wide forms (tests compare the two). Allowed at the start. */
void allowWideVectors (bool allowed) noexcept;
} // namespace vyksuite

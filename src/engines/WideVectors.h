#pragma once

// Loops over voices that the compiler turns into vector code can run four doubles wide on a
// processor with AVX2, while the plug-in still runs on any x86-64: a function marked with
// this is compiled twice, for AVX2 and for the baseline, and the loader picks one for the
// processor at hand. AVX2 brings no fused multiply-add, so both are the same IEEE operations
// lane by lane and give the same bits. Where the loader cannot pick (Windows, other
// compilers) the baseline alone is built.

#if defined(__GNUC__) && ! defined(__clang__) && defined(__ELF__) && defined(__x86_64__)
 #define VYK_WIDE_VECTOR_CLONES __attribute__ ((target_clones ("avx2", "default")))
#else
 #define VYK_WIDE_VECTOR_CLONES
#endif

#pragma once

// The processing cycle's work on whole runs of samples, for blocks in which nothing moves:
// peaks, the wet mix with the dry signal and the clean-up of non-finite output, four samples
// at a time on the baseline x86-64 instruction set. Each gives exactly what the per-frame
// arithmetic gives.

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define VYK_BLOCK_KERNELS_SSE2 1
#endif

namespace vykplugin::blockkernels
{
#if VYK_BLOCK_KERNELS_SSE2
inline float horizontalMax (__m128 v) noexcept
{
    v = _mm_max_ps (v, _mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 0, 3, 2)));
    v = _mm_max_ps (v, _mm_shuffle_ps (v, v, _MM_SHUFFLE (2, 3, 0, 1)));
    return _mm_cvtss_f32 (v);
}
#endif

/** The largest magnitude of n samples, and of a running peak. */
inline float peak (const float* x, int n, float running) noexcept
{
    int i = 0;
#if VYK_BLOCK_KERNELS_SSE2
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    __m128 most = _mm_set1_ps (running);
    for (; i + 4 <= n; i += 4)
        most = _mm_max_ps (most, _mm_and_ps (_mm_loadu_ps (x + i), magnitude));
    running = horizontalMax (most);
#endif
    for (; i < n; ++i)
        running = std::max (running, std::abs (x[i]));
    return running;
}

/** out = (y - dry) + dry, the crossfade at a wet amount of exactly 1, with a result that is
    not finite replaced by 0; out may be dry. Returns the running peak of out. */
inline float mixFullyWet (float* out, const float* y, const float* dry, int n, float running) noexcept
{
    int i = 0;
#if VYK_BLOCK_KERNELS_SSE2
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const __m128 infinity = _mm_set1_ps (INFINITY);
    __m128 most = _mm_set1_ps (running);
    for (; i + 4 <= n; i += 4)
    {
        const __m128 d = _mm_loadu_ps (dry + i);
        const __m128 v = _mm_add_ps (_mm_sub_ps (_mm_loadu_ps (y + i), d), d);
        // Finite exactly when the magnitude is below infinity (false for NaN too).
        const __m128 size = _mm_and_ps (v, magnitude);
        const __m128 finite = _mm_cmplt_ps (size, infinity);
        _mm_storeu_ps (out + i, _mm_and_ps (v, finite));
        most = _mm_max_ps (most, _mm_and_ps (size, finite));
    }
    running = horizontalMax (most);
#endif
    for (; i < n; ++i)
    {
        const float v = (y[i] - dry[i]) + dry[i];
        out[i] = std::isfinite (v) ? v : 0.0f;
        running = std::max (running, std::abs (out[i]));
    }
    return running;
}

/** out = in with a sample that is not finite replaced by 0: the crossfade at a wet amount of
    exactly 0; out may be in. Returns the running peak of out. */
inline float copyFinite (float* out, const float* in, int n, float running) noexcept
{
    int i = 0;
#if VYK_BLOCK_KERNELS_SSE2
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const __m128 infinity = _mm_set1_ps (INFINITY);
    __m128 most = _mm_set1_ps (running);
    for (; i + 4 <= n; i += 4)
    {
        const __m128 v = _mm_loadu_ps (in + i);
        const __m128 size = _mm_and_ps (v, magnitude);
        const __m128 finite = _mm_cmplt_ps (size, infinity);
        _mm_storeu_ps (out + i, _mm_and_ps (v, finite));
        most = _mm_max_ps (most, _mm_and_ps (size, finite));
    }
    running = horizontalMax (most);
#endif
    for (; i < n; ++i)
    {
        out[i] = std::isfinite (in[i]) ? in[i] : 0.0f;
        running = std::max (running, std::abs (out[i]));
    }
    return running;
}

/** Copies n samples and returns the running peak of them. */
inline float copyWithPeak (float* destination, const float* source, int n, float running) noexcept
{
    int i = 0;
#if VYK_BLOCK_KERNELS_SSE2
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    __m128 most = _mm_set1_ps (running);
    for (; i + 4 <= n; i += 4)
    {
        const __m128 v = _mm_loadu_ps (source + i);
        _mm_storeu_ps (destination + i, v);
        most = _mm_max_ps (most, _mm_and_ps (v, magnitude));
    }
    running = horizontalMax (most);
#endif
    for (; i < n; ++i)
    {
        destination[i] = source[i];
        running = std::max (running, std::abs (source[i]));
    }
    return running;
}

/** Copies n samples unless source and destination are the same. */
inline void copy (float* destination, const float* source, int n) noexcept
{
    if (destination != source && n > 0)
        std::memcpy (destination, source, static_cast<size_t> (n) * sizeof (float));
}

/** n values of a ring of the given length from place first on, wrapping, into destination
    (n at most the length). */
inline void readRing (float* destination, const float* ring, std::size_t length, std::size_t first, std::size_t n) noexcept
{
    const std::size_t head = std::min (n, length - first);
    copy (destination, ring + first, static_cast<int> (head));
    copy (destination + head, ring, static_cast<int> (n - head));
}

/** n values into a ring of the given length from place first on, wrapping (n at most the
    length). */
inline void writeRing (float* ring, std::size_t length, std::size_t first, const float* source, std::size_t n) noexcept
{
    const std::size_t head = std::min (n, length - first);
    copy (ring + first, source, static_cast<int> (head));
    copy (ring, source + head, static_cast<int> (n - head));
}
} // namespace vykplugin::blockkernels

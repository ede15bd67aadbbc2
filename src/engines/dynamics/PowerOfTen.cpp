#include "PowerOfTen.h"
#include "../WideVectors.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

// Four doubles are one register in the wide form and two in the baseline; they never cross
// a call.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace vyksuite
{
namespace
{
using Float4 = float __attribute__ ((vector_size (16)));
using Int4 = std::int32_t __attribute__ ((vector_size (16)));

/** The sign bits of four doubles and of four floats as the low four bits of an int: one
    instruction each (two for the doubles in the baseline), where moving the lanes out one by
    one would cost more than the powers themselves. Not inlined always, and the doubles
    taken by reference: the wide form's instruction needs a caller compiled for AVX2, which
    the body becomes only once it is inlined into one; the compiler then inlines these too. */
#if VYK_HAS_WIDE_VECTORS
struct WideSigns
{
    VYK_WIDE_VECTORS static inline int of (const Double4& v) noexcept { return _mm256_movemask_pd (v); }
};
#endif

struct BaselineSigns
{
    static inline int of (const Double4& v) noexcept
    {
        return _mm_movemask_pd (Double2 { v[0], v[1] }) | (_mm_movemask_pd (Double2 { v[2], v[3] }) << 2);
    }
};

VYK_ALWAYS_INLINE int signsOf (Float4 v) noexcept
{
    return _mm_movemask_ps (v);
}

template <typename Signs>
VYK_ALWAYS_INLINE void powersOfTenBody (const float* y, float* out, int length) noexcept
{
    using namespace poweroften;

    // Sixty-four groups of four at a time; the lanes the library decides wait in a list until
    // the groups are done, so that the loop holds no call and no branch that rarely goes its
    // way.
    constexpr int groupsAtOnce = 64;
    const Int4x64 below = Int4x64 {} + belowFloat, toStart = Int4x64 {} + (undecidedReach - halfWay), width = Int4x64 {} + 2 * undecidedReach;
    int n = 0;
    while (n + 4 <= length)
    {
        const int groups = std::min (groupsAtOnce, (length - n) / 4);
        Float4 left[groupsAtOnce];
        int leftAt[groupsAtOnce], leftLanes[groupsAtOnce];
        int count = 0;
        for (int g = 0; g < groups; ++g, n += 4)
        {
            Float4 given;
            std::memcpy (&given, y + n, sizeof given);
            const Int4 inRange = (given >= lowest) & (given <= highest);
            const Float4 held = inRange != 0 ? given : Float4 {};
            const Double4 r = tenToTheLanes<Double4, Int4x64> (__builtin_convertvector (held, Double4));
            const Float4 rounded = __builtin_convertvector (r, Float4);
            std::memcpy (out + n, &rounded, sizeof rounded);

            // undecided () lane by lane: the sign of the moved bits less the width.
            const Int4x64 fromStart = (std::bit_cast<Int4x64> (r) + toStart) & below;
            const int lanes = Signs::of (std::bit_cast<Double4> (fromStart - width)) | (~signsOf (std::bit_cast<Float4> (inRange)) & 15);
            left[count] = given;
            leftAt[count] = n;
            leftLanes[count] = lanes;
            count += lanes != 0;
        }
        for (int i = 0; i < count; ++i)
            for (int k = 0; k < 4; ++k)
                if ((leftLanes[i] >> k) & 1)
                    out[leftAt[i] + k] = std::pow (10.0f, left[i][k]);
    }
    for (; n < length; ++n)
        out[n] = powerOfTen (y[n]);
}

#if VYK_HAS_WIDE_VECTORS
VYK_WIDE_VECTORS void powersOfTenWide (const float* y, float* out, int length) noexcept
{
    powersOfTenBody<WideSigns> (y, out, length);
}
#endif

void powersOfTenBaseline (const float* y, float* out, int length) noexcept
{
    powersOfTenBody<BaselineSigns> (y, out, length);
}
} // namespace

void powersOfTen (const float* y, float* out, int length) noexcept
{
#if VYK_HAS_WIDE_VECTORS
    if (wideVectors())
    {
        powersOfTenWide (y, out, length);
        return;
    }
#endif
    powersOfTenBaseline (y, out, length);
}
} // namespace vyksuite

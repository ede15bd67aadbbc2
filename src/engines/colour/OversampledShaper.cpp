/*
 * Shapes both channels at four times the rate. prepare sets the decimation coefficient and clears
 * the state. process interpolates each channel linearly from its previous input into four
 * sub-samples, shapes all eight in one shapeLanes call, then steps two cascaded one-pole
 * low-passes per channel over the shaped sub-samples. The SSE2 and scalar paths perform the same
 * float operations. repair zeroes a non-finite state, which would otherwise stay non-finite in the
 * recursive filters.
 */
#include "OversampledShaper.h"

#include "OnePole.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VYK_COLOUR_SSE2 1
#endif

namespace vyksuite::colour
{
void OversampledShaper::prepare (double sampleRate) noexcept
{
    // 0.42·fs; 48000 Hz gives 20160 Hz. For a positive rate the upper bound of 1.8·fs never takes
    // effect.
    float corner = std::max (static_cast<float> (0.42 * sampleRate), 5.0f);
    corner = static_cast<float> (std::min (static_cast<double> (corner), 0.45 * 4.0 * sampleRate));
    // The corner is measured against the oversampled rate. At 48000 Hz this is 1 −
    // e^(−2π·20160/192000) ≈ 0.483.
    coefficient = static_cast<float> (1.0 - std::exp (-2.0 * pi * static_cast<double> (corner) / (4.0 * sampleRate)));
    reset();
}

void OversampledShaper::reset() noexcept
{
    channels = {};
}

void OversampledShaper::process (float& left, float& right, const ShapeCurve& curve) noexcept
{
    // Sub-sample i of 1 to 4 lies at (i·(x − p))·0.25 + p between the previous input and this one.
    const float input[2] = { left, right };
    float s[8], y[8];
    for (std::size_t c = 0; c < 2; ++c)
    {
        const float x = input[c];
        const float p = channels[c].previous;
#if VYK_COLOUR_SSE2
        // With p = 0 and x = 1 the sub-samples are 0.25, 0.5, 0.75 and 1, so the fourth lands on
        // x.
        const __m128 steps = _mm_mul_ps (_mm_setr_ps (1.0f, 2.0f, 3.0f, 4.0f), _mm_set1_ps (x - p));
        _mm_storeu_ps (s + 4 * c, _mm_add_ps (_mm_mul_ps (steps, _mm_set1_ps (0.25f)), _mm_set1_ps (p)));
#else
        for (int i = 1; i <= 4; ++i)
            s[4 * c + static_cast<std::size_t> (i) - 1] = (static_cast<float> (i) * (x - p)) * 0.25f + p;
#endif
        // Stored after the interpolation, so the next frame starts from this input.
        channels[c].previous = x;
    }

    // s[0..3] holds the left sub-samples and s[4..7] the right.
    shapeLanes (curve, s, y);

#if VYK_COLOUR_SSE2
    // Both channels' decimation filters step together in two lanes; the same float
    // operations as one onePoleStep per channel, the flush done by a mask.
    const __m128 k = _mm_set1_ps (coefficient);
    const __m128 tiny = _mm_set1_ps (1.0e-20f);
    const __m128 magnitudeMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    // Lane 0 is left and lane 1 is right; lanes 2 and 3 carry zeros and are discarded.
    __m128 first = _mm_setr_ps (channels[0].first, channels[1].first, 0.0f, 0.0f);
    __m128 second = _mm_setr_ps (channels[0].second, channels[1].second, 0.0f, 0.0f);
    for (int i = 0; i < 4; ++i)
    {
        const __m128 sub = _mm_setr_ps (y[i], y[4 + i], 0.0f, 0.0f);
        first = _mm_add_ps (first, _mm_mul_ps (k, _mm_sub_ps (sub, first)));
        // Clearing the sign bit gives |first|, and lanes below 1e-20 are zeroed, matching
        // onePoleStep's flush.
        first = _mm_andnot_ps (_mm_cmplt_ps (_mm_and_ps (first, magnitudeMask), tiny), first);
        second = _mm_add_ps (second, _mm_mul_ps (k, _mm_sub_ps (first, second)));
        second = _mm_andnot_ps (_mm_cmplt_ps (_mm_and_ps (second, magnitudeMask), tiny), second);
    }
    float a[4], b[4];
    _mm_storeu_ps (a, first);
    _mm_storeu_ps (b, second);
    channels[0].first = a[0];
    channels[1].first = a[1];
    channels[0].second = b[0];
    channels[1].second = b[1];
#else
    for (std::size_t c = 0; c < 2; ++c)
    {
        auto& ch = channels[c];
        for (std::size_t i = 0; i < 4; ++i)
        {
            onePoleStep (ch.first, y[4 * c + i], coefficient);
            onePoleStep (ch.second, ch.first, coefficient);
        }
    }
#endif
    // Only the state after the fourth sub-sample is kept, which decimates by four.
    left = channels[0].second;
    right = channels[1].second;
}

bool OversampledShaper::repair() noexcept
{
    bool repaired = false;
    for (auto& ch : channels)
    {
        for (float* state : { &ch.previous, &ch.first, &ch.second })
        {
            // isfinite is false for NaN and for ±inf alike.
            if (! std::isfinite (*state))
            {
                *state = 0.0f;
                repaired = true;
            }
        }
    }
    return repaired;
}
} // namespace vyksuite::colour

// The de-esser over a run of frames with the same settings: the per-frame arithmetic, laid
// out for speed in three passes. The first is the one serial chain: both channels' band-pass
// sections side by side in one pair of double lanes, the detector and its envelope. The
// second turns the envelopes into gains four at a time, its logarithm and power from short
// polynomials. The third applies the gains and the mixes. The result agrees with the
// per-frame path within far less than 1e-6 per sample, and the state it leaves is the same
// kind, so the two paths can take turns.
#include "DeEsser.h"
#include "FastLevelGain.h"

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define VYK_DEESSER_SSE2 1
#endif

namespace vyksuite
{
namespace
{
constexpr double dbPerOctave = 6.020599913279624;          // 20 log10 (2)
constexpr double octavesPerNegativeDb = -0.16609640474436813;  // -log2 (10) / 20

inline float sanitised (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }

/** The soft-knee reduction of the de-esser for an overshoot, limited by the range. */
inline double reductionOf (double overshoot, double rangeDb) noexcept
{
    const double aboveKnee = std::max (overshoot + 0.5 * deesser::kneeDb, 0.0);
    const double reduction = overshoot >= 0.5 * deesser::kneeDb ? deesser::slope * overshoot
                                                                : deesser::slope * aboveKnee * aboveKnee / (2.0 * deesser::kneeDb);
    return std::min (reduction, rangeDb);
}

/** Gains (as the share 1 - gain taken from the band) and reductions for a run of envelopes. */
void sharesOf (const float* envelope, float* share, float* reduction, int count, float threshold, float range) noexcept
{
    int n = 0;
#if VYK_DEESSER_SSE2
    // Four envelopes at a time, in float: log2 from the exponent and an odd series in
    // t = (m - 1) / (m + 1) with the mantissa m in [sqrt(1/2), sqrt(2)); 2^y from its whole
    // part and a polynomial of the fraction. Both are within a few units in the last place of
    // float, so a gain is within about 1e-7 of the library's.
    const __m128 tiny = _mm_set1_ps (1.0e-12f), one = _mm_set1_ps (1.0f), root2 = _mm_set1_ps (1.41421356f);
    const __m128i mantissaMask = _mm_set1_epi32 (0x007fffff), exponentOne = _mm_set1_epi32 (0x3f800000);
    const __m128 thresholdV = _mm_set1_ps (threshold), rangeV = _mm_set1_ps (range);
    const __m128 halfKnee = _mm_set1_ps (0.5f * deesser::kneeDb), slope = _mm_set1_ps (deesser::slope);
    const __m128 kneeScale = _mm_set1_ps (deesser::slope / (2.0f * deesser::kneeDb));
    for (; n + 4 <= count; n += 4)
    {
        const __m128 e = _mm_max_ps (_mm_loadu_ps (envelope + n), tiny);
        const __m128i bits = _mm_castps_si128 (e);
        __m128 exponent = _mm_cvtepi32_ps (_mm_sub_epi32 (_mm_srli_epi32 (bits, 23), _mm_set1_epi32 (127)));
        __m128 m = _mm_castsi128_ps (_mm_or_si128 (_mm_and_si128 (bits, mantissaMask), exponentOne));
        const __m128 large = _mm_cmpgt_ps (m, root2);
        m = _mm_sub_ps (m, _mm_and_ps (large, _mm_mul_ps (m, _mm_set1_ps (0.5f))));
        exponent = _mm_add_ps (exponent, _mm_and_ps (large, one));
        const __m128 t = _mm_div_ps (_mm_sub_ps (m, one), _mm_add_ps (m, one));
        const __m128 t2 = _mm_mul_ps (t, t);
        __m128 series = _mm_add_ps (_mm_set1_ps (1.0f / 5.0f), _mm_mul_ps (t2, _mm_set1_ps (1.0f / 7.0f)));
        series = _mm_add_ps (_mm_set1_ps (1.0f / 3.0f), _mm_mul_ps (t2, series));
        series = _mm_add_ps (one, _mm_mul_ps (t2, series));
        const __m128 log2e = _mm_add_ps (exponent, _mm_mul_ps (_mm_set1_ps (2.88539008f), _mm_mul_ps (t, series)));

        const __m128 overshoot = _mm_sub_ps (_mm_mul_ps (_mm_set1_ps (static_cast<float> (dbPerOctave)), log2e), thresholdV);
        const __m128 aboveKnee = _mm_max_ps (_mm_add_ps (overshoot, halfKnee), _mm_setzero_ps());
        const __m128 inKnee = _mm_mul_ps (kneeScale, _mm_mul_ps (aboveKnee, aboveKnee));
        const __m128 above = _mm_cmpge_ps (overshoot, halfKnee);
        const __m128 r = _mm_min_ps (_mm_or_ps (_mm_and_ps (above, _mm_mul_ps (slope, overshoot)), _mm_andnot_ps (above, inKnee)), rangeV);
        _mm_storeu_ps (reduction + n, r);

        // 2^y with y = -r log2 (10) / 20, never below -126 here (the range is at most 24 dB).
        const __m128 y = _mm_mul_ps (r, _mm_set1_ps (static_cast<float> (octavesPerNegativeDb)));
        const __m128i whole = _mm_cvtps_epi32 (y);
        const __m128 f = _mm_mul_ps (_mm_sub_ps (y, _mm_cvtepi32_ps (whole)), _mm_set1_ps (0.693147181f));
        __m128 p = _mm_add_ps (_mm_set1_ps (1.0f / 120.0f), _mm_mul_ps (f, _mm_set1_ps (1.0f / 720.0f)));
        p = _mm_add_ps (_mm_set1_ps (1.0f / 24.0f), _mm_mul_ps (f, p));
        p = _mm_add_ps (_mm_set1_ps (1.0f / 6.0f), _mm_mul_ps (f, p));
        p = _mm_add_ps (_mm_set1_ps (0.5f), _mm_mul_ps (f, p));
        p = _mm_add_ps (one, _mm_mul_ps (f, p));
        p = _mm_add_ps (one, _mm_mul_ps (f, p));
        const __m128 gain = _mm_castsi128_ps (_mm_add_epi32 (_mm_castps_si128 (p), _mm_slli_epi32 (whole, 23)));
        _mm_storeu_ps (share + n, _mm_sub_ps (one, gain));
    }
#endif
    for (; n < count; ++n)
    {
        const double overshoot = dbPerOctave * fastmath::log2Positive (std::max (envelope[n], 1.0e-12f)) - threshold;
        reduction[n] = static_cast<float> (reductionOf (overshoot, range));
        share[n] = 1.0f - static_cast<float> (fastmath::exp2Of (octavesPerNegativeDb * reduction[n]));
    }
}
} // namespace

void DynamicsEngine::processDeEsserBlock (float* left, float* right, int frames, bool parametersChanged) noexcept
{
    const float* p = parameters.data();
    const float threshold = p[1], range = p[2], listen = p[3];
    const float mix = 0.01f * p[6];
    auto& band = filters[0];
    auto& cache = deEsserCache;
    designDeEsser (p, parametersChanged);

    constexpr int chunk = 64;
    alignas (16) float xL[chunk], xR[chunk], bL[chunk], bR[chunk], envelope[chunk], share[chunk], reduction[chunk];

    for (int start = 0; start < frames; start += chunk)
    {
        const int count = std::min (chunk, frames - start);
        for (int n = 0; n < count; ++n)
        {
            xL[n] = sanitised (left[start + n]);
            xR[n] = sanitised (right[start + n]);
        }

        // The fast run keeps the filter's checks off its recurrence: a state that overflows
        // stays non-finite to the run's end and is caught there, and the run is then done
        // again frame by frame with every check in place.
        const auto before = band;
        const float envelopeBefore = envelopes[0];
        if (! deEsserRunFast (xL, xR, bL, bR, envelope, count))
        {
            band = before;
            envelopes[0] = envelopeBefore;
            deEsserRunCareful (xL, xR, bL, bR, envelope, count);
        }

        sharesOf (envelope, share, reduction, count, threshold, range);

        // Only the band component is scaled; Listen fades to the band, Mix to the input.
        for (int n = 0; n < count; ++n)
        {
            float wL = xL[n] - share[n] * bL[n];
            float wR = xR[n] - share[n] * bR[n];
            wL = wL + (bL[n] - wL) * listen;
            wR = wR + (bR[n] - wR) * listen;
            left[start + n] = xL[n] + (wL - xL[n]) * mix;
            right[start + n] = xR[n] + (wR - xR[n]) * mix;
        }

        // The per-frame path continues from the last reduction and its gain.
        cache.lastReduction = reduction[count - 1];
        cache.lastGain = 1.0f - share[count - 1];
    }
    if (frames > 0)
        reductionDb = cache.lastReduction > 0.0f ? cache.lastReduction : 0.0f;
}

bool DynamicsEngine::deEsserRunFast (const float* xL, const float* xR, float* bL, float* bR, float* envelopeOut, int count) noexcept
{
#if VYK_DEESSER_SSE2
    auto& band = filters[0];
    const float attack = deEsserCache.attackCoefficient, release = deEsserCache.releaseCoefficient;
    float envelope = envelopes[0];

    const __m128d b0 = _mm_set_pd (band.right.b0, band.left.b0), b1 = _mm_set_pd (band.right.b1, band.left.b1);
    const __m128d b2 = _mm_set_pd (band.right.b2, band.left.b2), a1 = _mm_set_pd (band.right.a1, band.left.a1);
    const __m128d a2 = _mm_set_pd (band.right.a2, band.left.a2);
    const __m128d magnitude = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL));
    __m128d z1 = _mm_set_pd (band.right.z1, band.left.z1), z2 = _mm_set_pd (band.right.z2, band.left.z2);

    for (int n = 0; n < count; ++n)
    {
        // Transposed direct form II on both channels at once; the part of the new first state
        // that does not wait for the output is formed beside it.
        const __m128d x = _mm_cvtps_pd (_mm_setr_ps (xL[n], xR[n], 0.0f, 0.0f));
        const __m128d y = _mm_add_pd (_mm_mul_pd (b0, x), z1);
        z1 = _mm_sub_pd (_mm_add_pd (_mm_mul_pd (b1, x), z2), _mm_mul_pd (a1, y));
        z2 = _mm_sub_pd (_mm_mul_pd (b2, x), _mm_mul_pd (a2, y));

        const __m128 bands = _mm_cvtpd_ps (y);
        _mm_store_ss (bL + n, bands);
        _mm_store_ss (bR + n, _mm_shuffle_ps (bands, bands, 1));

        // The detector follows the louder band (the larger magnitude rounds to the larger).
        const __m128d size = _mm_and_pd (y, magnitude);
        const float detector = static_cast<float> (_mm_cvtsd_f64 (_mm_max_sd (size, _mm_unpackhi_pd (size, size))));
        const float k = detector > envelope ? attack : release;
        envelope = envelope - k * (detector - envelope);
        if (! std::isfinite (envelope))
            envelope = 0.0f;
        envelopeOut[n] = envelope;
    }

    alignas (16) double states[4];
    _mm_store_pd (states, z1);
    _mm_store_pd (states + 2, z2);
    for (const double v : states)
        if (! std::isfinite (v))
            return false;
    // States below 1e-25 are flushed once per run, long before they could become denormal.
    band.left.z1 = std::abs (states[0]) < 1.0e-25 ? 0.0 : states[0];
    band.right.z1 = std::abs (states[1]) < 1.0e-25 ? 0.0 : states[1];
    band.left.z2 = std::abs (states[2]) < 1.0e-25 ? 0.0 : states[2];
    band.right.z2 = std::abs (states[3]) < 1.0e-25 ? 0.0 : states[3];
    envelopes[0] = flushDenormal (envelope);
    return true;
#else
    // Without the vector unit every run takes the careful path.
    (void) xL, (void) xR, (void) bL, (void) bR, (void) envelopeOut, (void) count;
    return false;
#endif
}

void DynamicsEngine::deEsserRunCareful (const float* xL, const float* xR, float* bL, float* bR, float* envelopeOut, int count) noexcept
{
    auto& band = filters[0];
    const float attack = deEsserCache.attackCoefficient, release = deEsserCache.releaseCoefficient;
    float& envelope = envelopes[0];
    for (int n = 0; n < count; ++n)
    {
        bL[n] = static_cast<float> (band.left.processSample (static_cast<double> (xL[n])));
        bR[n] = static_cast<float> (band.right.processSample (static_cast<double> (xR[n])));
        band.left.clearIfNotFinite();
        band.right.clearIfNotFinite();
        const float detector = std::max (std::abs (bL[n]), std::abs (bR[n]));
        const float k = select (detector > envelope, attack, release);
        envelope = flushDenormal (envelope - k * (detector - envelope));
        if (! std::isfinite (envelope))
            envelope = 0.0f;
        envelopeOut[n] = envelope;
    }
}
} // namespace vyksuite

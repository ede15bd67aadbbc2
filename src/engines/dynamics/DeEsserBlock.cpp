// The de-esser over a run of frames with the same settings: the per-frame arithmetic, laid
// out for speed. Both channels' band-pass sections run side by side in one pair of double
// lanes; the detector and its envelope, the one serial chain, run in a tight loop; the gain
// computer is skipped where its result is known (below the knee, at the range) and elsewhere
// takes its logarithm and power from short polynomials. The frame's mix then runs over the
// whole run at once. It agrees with the per-frame path within far less than 1e-6 and keeps
// the same state, so the two can take turns.
#include "DeEsser.h"
#include "FastLevelGain.h"

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
#endif

namespace vyksuite
{
namespace
{
/** The de-esser's reduction in dB for an envelope between its bounds, as deEsserReduction
    computes it, in double with the fast logarithm. */
inline double reductionInKnee (float envelope, double thresholdDb, double rangeDb) noexcept
{
    constexpr double dbPerOctave = 6.020599913279624;  // 20 log10 (2)
    const double overshoot = dbPerOctave * fastmath::log2Positive (std::max (envelope, 1.0e-12f)) - thresholdDb;
    double reduction;
    if (overshoot <= -3.0)
        reduction = 0.0;
    else if (overshoot < 3.0)
        reduction = deesser::slope * (overshoot + 3.0) * (overshoot + 3.0) / 12.0;
    else
        reduction = deesser::slope * overshoot;
    return std::min (reduction, rangeDb);
}

/** The gain that applies a reduction in dB: 10^(-reduction / 20). */
inline double gainOfReduction (double reductionDb) noexcept
{
    return fastmath::exp2Of (-0.16609640474436813 * reductionDb);  // log2 (10) / 20
}

inline float sanitised (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }
} // namespace

void DynamicsEngine::processDeEsserBlock (float* left, float* right, int frames, bool parametersChanged) noexcept
{
    const float* p = parameters.data();
    const float threshold = p[1], range = p[2], listen = p[3];
    const float mix = 0.01f * p[6];
    auto& band = filters[0];
    auto& cache = deEsserCache;
    designDeEsser (p, parametersChanged);

    // The envelope bounds of the gain computer's shortcuts, for these settings.
    if (! cache.boundsValid || cache.boundsThreshold != threshold || cache.boundsRange != range)
        deriveDeEsserBounds (cache, threshold, range);
    cache.lastThreshold = threshold;
    cache.lastRange = range;
    const float belowKnee = cache.belowKnee, atRange = cache.atRange;
    const float attack = cache.attackCoefficient, release = cache.releaseCoefficient;
    float envelope = envelopes[0];
    float lastReduction = cache.lastReduction, lastGain = cache.lastGain;

    constexpr int chunk = 64;
    alignas (16) float xL[chunk], xR[chunk], bL[chunk], bR[chunk], share[chunk];

#if defined(__SSE2__) || defined(_M_X64)
    const __m128d b0 = _mm_set_pd (band.right.b0, band.left.b0), b1 = _mm_set_pd (band.right.b1, band.left.b1);
    const __m128d b2 = _mm_set_pd (band.right.b2, band.left.b2), a1 = _mm_set_pd (band.right.a1, band.left.a1);
    const __m128d a2 = _mm_set_pd (band.right.a2, band.left.a2);
    const __m128d magnitude = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL));
    const __m128d tiny = _mm_set1_pd (1.0e-25);
    __m128d z1 = _mm_set_pd (band.right.z1, band.left.z1), z2 = _mm_set_pd (band.right.z2, band.left.z2);
#endif

    for (int start = 0; start < frames; start += chunk)
    {
        const int count = std::min (chunk, frames - start);
        for (int n = 0; n < count; ++n)
        {
            xL[n] = sanitised (left[start + n]);
            xR[n] = sanitised (right[start + n]);
        }

        for (int n = 0; n < count; ++n)
        {
#if defined(__SSE2__) || defined(_M_X64)
            // Transposed direct form II on both channels at once; states below 1e-25 are
            // flushed, and a channel whose state is no longer finite restarts from rest.
            const __m128d x = _mm_set_pd (static_cast<double> (xR[n]), static_cast<double> (xL[n]));
            const __m128d y = _mm_add_pd (_mm_mul_pd (b0, x), z1);
            __m128d n1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (b1, x), _mm_mul_pd (a1, y)), z2);
            __m128d n2 = _mm_sub_pd (_mm_mul_pd (b2, x), _mm_mul_pd (a2, y));
            n1 = _mm_and_pd (n1, _mm_cmpnlt_pd (_mm_and_pd (n1, magnitude), tiny));
            n2 = _mm_and_pd (n2, _mm_cmpnlt_pd (_mm_and_pd (n2, magnitude), tiny));
            const __m128d finite = _mm_cmpeq_pd (_mm_add_pd (_mm_sub_pd (n1, n1), _mm_sub_pd (n2, n2)), _mm_setzero_pd());
            z1 = _mm_and_pd (n1, finite);
            z2 = _mm_and_pd (n2, finite);
            alignas (16) float bands[4];
            _mm_store_ps (bands, _mm_cvtpd_ps (y));
            bL[n] = bands[0];
            bR[n] = bands[1];
#else
            bL[n] = static_cast<float> (band.left.processSample (static_cast<double> (xL[n])));
            bR[n] = static_cast<float> (band.right.processSample (static_cast<double> (xR[n])));
            band.left.clearIfNotFinite();
            band.right.clearIfNotFinite();
#endif
        }

        // The detector follows the louder band; the envelope is the one serial chain.
        for (int n = 0; n < count; ++n)
        {
            const float detector = std::max (std::abs (bL[n]), std::abs (bR[n]));
            const float k = select (detector > envelope, attack, release);
            envelope = flushDenormal (envelope - k * (detector - envelope));
            if (! std::isfinite (envelope))
                envelope = 0.0f;

            float reduction;
            if (envelope <= belowKnee)
                reduction = std::min (0.0f, range);
            else if (envelope >= atRange)
                reduction = range;
            else
                reduction = static_cast<float> (reductionInKnee (envelope, threshold, range));

            if (reduction != lastReduction)
            {
                lastReduction = reduction;
                lastGain = reduction == 0.0f ? 1.0f : static_cast<float> (gainOfReduction (reduction));
            }
            share[n] = 1.0f - lastGain;
        }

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
    }

#if defined(__SSE2__) || defined(_M_X64)
    alignas (16) double states[2];
    _mm_store_pd (states, z1);
    band.left.z1 = states[0];
    band.right.z1 = states[1];
    _mm_store_pd (states, z2);
    band.left.z2 = states[0];
    band.right.z2 = states[1];
#endif
    envelopes[0] = envelope;
    cache.lastReduction = lastReduction;
    cache.lastGain = lastGain;
    if (frames > 0)
        reductionDb = lastReduction > 0.0f ? lastReduction : 0.0f;
}
} // namespace vyksuite

/*
 * Routes each frame of a dynamics product by its id. It clamps the parameters against the catalog
 * descriptor, zeroes a non-finite input, and calls the matching literal product on the shared
 * LiteralDynamicsState. It then blends the product's result back by the mix that product returns
 * and keeps its reduction for metering. Product 8 goes to its own de-esser engine with the raw
 * values, and product 9 writes its output itself.
 */
#pragma once

// The dynamics engine, literally: the frame (parameter intake, input sanitising, dispatch by
// product id, dry/wet mix, meter) around the literal products. It fits
// LiteralCycle<LiteralDynamicsEngine> for the tests of the whole processing cycle.

#include "LiteralCompressors.h"
#include "LiteralDeEsser.h"
#include "LiteralDynamicsState.h"
#include "LiteralEqualisers.h"
#include "LiteralFilters.h"
#include "LiteralLimiter.h"
#include "LiteralMultiband.h"
#include "catalog/Catalog.h"

namespace vykreference
{
struct LiteralDynamicsEngine
{
    int productId;
    vyksuite::ProductDescriptor descriptor;
    LiteralDynamicsState s;
    LiteralDeEsserEngine deEsser;  ///< product 8

    explicit LiteralDynamicsEngine (int id) : productId (id), descriptor (vyksuite::dynamicsCatalog (id)) {}

    void prepare (double rate)
    {
        // Rates under 8000 or non-finite give 44100, and rates above 384000 are capped.
        double fs = (std::isfinite (rate) && rate >= 8000.0) ? rate : 44100.0;
        if (fs > 384000.0)
            fs = 384000.0;
        // A fresh record resets every filter, envelope and counter. Only product 9 runs the
        // limiter's preparation, so for every other product maxLookaheadSamples stays 0 and the
        // cycle uses the input as its dry signal.
        s = LiteralDynamicsState {};
        s.fs = fs;
        if (productId == 9)
            literalPrepareLimiter (s);
        deEsser.prepare (fs);
    }

    int latencySamples() const { return s.maxLookaheadSamples; }
    float gainReductionDb() const { return s.reductionDb; }
    // Out-of-range bands are clamped, so 7 reads band 3 and −1 reads band 0.
    float bandGainDb (int band) const { return s.bandGainDb[static_cast<std::size_t> (std::clamp (band, 0, 3))]; }

    void process (float* left, float* right, const float* values)
    {
        if (productId == 8)
        {
            // The de-esser clamps and sanitises on its own and returns before the frame's mix.
            deEsser.process (*left, *right, values);
            s.reductionDb = deEsser.reduction;
            return;
        }

        float p[32] = {};
        for (int i = 0; i < descriptor.parameterCount; ++i)
        {
            const auto& spec = descriptor.parameters[i];
            // Null values make every parameter take its default; a NaN or infinite value also
            // falls back to the default.
            const float v = values != nullptr ? values[i] : spec.defaultValue;
            if (std::isfinite (v))
                p[i] = std::min (std::max (v, spec.minimum), spec.maximum);
            else
                p[i] = spec.defaultValue;
        }

        const float xL = std::isfinite (*left) ? *left : 0.0f;
        const float xR = std::isfinite (*right) ? *right : 0.0f;

        // Ids without a case keep this record: the sanitised input at mix 1 with no reduction.
        LiteralWet wet { xL, xR, 1.0f, 0.0f };
        switch (productId)
        {
            case 2: wet = literalFeedbackCompressor (s, p, xL, xR); break;
            case 3: wet = literalBusCompressor (s, p, xL, xR); break;
            case 4: wet = literalVariableMu (s, p, xL, xR); break;
            case 5: wet = literalParallelCrusher (s, p, xL, xR); break;
            case 6: wet = literalTransientShaper (s, p, xL, xR); break;
            case 7: wet = literalGate (s, p, xL, xR); break;
            // The limiter writes both outputs and skips the mix and meter update here.
            case 9: literalLimiter (s, p, xL, xR, *left, *right); return;
            case 10: wet = literalThreeBandCompressor (s, p, xL, xR); break;
            case 11: case 12: case 13: case 14: case 15: case 16: case 18:
                wet = literalEqualiser (s, productId, p, xL, xR);
                break;
            case 17: wet = literalDynamicBells (s, p, xL, xR); break;
            case 19: wet = literalLadder (s, p, xL, xR); break;
            case 20: wet = literalVowelFilter (s, p, xL, xR); break;
            default: break;
        }

        *left = xL + (wet.left - xL) * wet.mix;
        *right = xR + (wet.right - xR) * wet.mix;
        // A negative reduction reads as 0.
        s.reductionDb = wet.reduction > 0.0f ? wet.reduction : 0.0f;
    }
};
} // namespace vykreference

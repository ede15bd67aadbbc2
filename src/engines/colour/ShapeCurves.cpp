// The per-product transfer curves. Every float operation is the one the curve's formula
// names, in its order; only the tanh of the sub-samples comes from the eight-lane kernel.
#include "ShapeCurves.h"

#include "FastTanh.h"
#include "OnePole.h"

#include <cmath>

namespace vyksuite::colour
{
ShapeCurve makeShapeCurve (ProductId id, const float* v) noexcept
{
    ShapeCurve c;
    c.gain = dbToGain (v[0]);
    c.rootGain = std::sqrt (c.gain);

    switch (id)
    {
        case 21:
            c.curve = Curve::multitrackTape;
            c.offset = 0.2f * v[2];
            c.offsetShape = tanhLane (c.offset);
            break;
        case 22:
            c.curve = Curve::masterTape;
            c.factor = v[3];
            c.divisor = v[3] * c.rootGain;
            break;
        case 23:
            c.curve = Curve::cassette;
            c.factor = 1.0f + v[1];
            break;
        case 24:
            c.curve = Curve::tube;
            c.offset = v[1];
            c.offsetShape = tanhLane (v[1]);
            break;
        case 25:
        case 54: c.curve = Curve::plainTanh; break;
        case 26:
            // The console drives with its third value; the first is its input gain.
            c.curve = Curve::console;
            c.gain = dbToGain (v[2]);
            c.rootGain = std::sqrt (c.gain);
            break;
        case 27:
            c.curve = Curve::diode;
            c.factor = v[1];
            break;
        case 28:
            c.curve = Curve::cascadedFuzz;
            c.offset = v[1];
            c.offsetShape = tanhLane (3.0f * tanhLane (v[1]));
            break;
        case 29:
            c.curve = Curve::wavefold;
            c.fold = v[0];
            c.factor = v[1];
            c.offset = v[2];
            break;
        case 52:
            c.curve = Curve::guitarPreamp;
            c.gain = 0.4f * c.gain;
            break;
        default: c.curve = Curve::identity; break;
    }
    return c;
}

namespace
{
constexpr int lanes = 8;
constexpr float tanhOfBias52 = 0.07982977f;  // tanh(0.08), as the preamp's second stage uses it
} // namespace

void shapeLanes (const ShapeCurve& c, const float* s, float* y) noexcept
{
    float a[lanes], t[lanes];

    switch (c.curve)
    {
        case Curve::identity:
            for (int i = 0; i < lanes; ++i)
                y[i] = s[i];
            return;

        case Curve::multitrackTape:
        case Curve::tube:
            for (int i = 0; i < lanes; ++i)
                a[i] = c.gain * s[i] + c.offset;
            tanhLanes (a, t);
            for (int i = 0; i < lanes; ++i)
                y[i] = (t[i] - c.offsetShape) / c.rootGain;
            return;

        case Curve::masterTape:
            for (int i = 0; i < lanes; ++i)
                a[i] = c.gain * s[i] * c.factor;
            tanhLanes (a, t);
            for (int i = 0; i < lanes; ++i)
                y[i] = t[i] / c.divisor;
            return;

        case Curve::cassette:
            for (int i = 0; i < lanes; ++i)
                a[i] = c.gain * s[i] * c.factor;
            tanhLanes (a, t);
            for (int i = 0; i < lanes; ++i)
                y[i] = t[i] / c.rootGain;
            return;

        case Curve::plainTanh:
            for (int i = 0; i < lanes; ++i)
                a[i] = c.gain * s[i];
            tanhLanes (a, t);
            for (int i = 0; i < lanes; ++i)
                y[i] = t[i] / c.rootGain;
            return;

        case Curve::console:
            for (int i = 0; i < lanes; ++i)
                y[i] = std::atan (c.gain * s[i]) / c.rootGain;
            return;

        case Curve::diode:
            for (int i = 0; i < lanes; ++i)
            {
                const float d = c.gain * s[i];
                const float shaped = d >= 0.0f ? 1.0f - std::exp (-d) : -c.factor * (1.0f - std::exp (d / c.factor));
                y[i] = shaped / c.rootGain;
            }
            return;

        case Curve::cascadedFuzz:
            for (int i = 0; i < lanes; ++i)
                a[i] = c.gain * s[i] + c.offset;
            tanhLanes (a, t);
            for (int i = 0; i < lanes; ++i)
                a[i] = 3.0f * t[i];
            tanhLanes (a, t);
            for (int i = 0; i < lanes; ++i)
                y[i] = (t[i] - c.offsetShape) * 0.55f;
            return;

        case Curve::wavefold:
            for (int i = 0; i < lanes; ++i)
            {
                float fold = c.fold * (s[i] + c.offset);
                if (fold < 0.0f)
                    fold = fold * c.factor;
                y[i] = std::asin (std::sin (1.5707964f * fold)) * 0.63661975f;
            }
            return;

        case Curve::guitarPreamp:
            for (int i = 0; i < lanes; ++i)
                a[i] = c.gain * s[i];
            tanhLanes (a, t);
            for (int i = 0; i < lanes; ++i)
                a[i] = 2.0f * t[i] + 0.08f;
            tanhLanes (a, t);
            for (int i = 0; i < lanes; ++i)
                a[i] = (t[i] - tanhOfBias52) * 1.5f;
            tanhLanes (a, t);
            for (int i = 0; i < lanes; ++i)
                y[i] = t[i] * 0.55f;
            return;
    }
}
} // namespace vyksuite::colour

// The ladder's tanh and tanh of tanh against long double over the whole line, and at the
// points where a fault would show: zero, the sign, the far end of the segments, NaN; the
// guessed form of a chain whatever its guess was.
#include "engines/dynamics/SegmentTanh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using vyksuite::Double2;
namespace segmenttanh = vyksuite::segmenttanh;

namespace
{
struct Function
{
    const char* name;
    const segmenttanh::Segments& segments;
    long double (*exact) (long double);
    double bound;
};

long double exactTanh (long double x) { return std::tanh (x); }
long double exactTanhOfTanh (long double x) { return std::tanh (std::tanh (x)); }

const Function functions[] = {
    { "tanh", segmenttanh::tanhSegments, exactTanh, 3.0e-16 },
    { "tanh of tanh", segmenttanh::tanhOfTanhSegments, exactTanhOfTanh, 3.0e-16 },
};
} // namespace

TEST (SegmentTanh, CloseToTheFunctionOverTheWholeLine)
{
    for (const auto& f : functions)
    {
        SCOPED_TRACE (f.name);
        double worst = 0.0, worstAt = 0.0;
        // Steps of 1/1024 from -24 to 24 hit every segment's centre and both its edges; the
        // second lane takes other points, so that each lane must read its own segment.
        for (int i = -24 * 1024; i <= 24 * 1024; ++i)
        {
            const double a = i / 1024.0;
            const double b = -0.37 * a + 1.0e-3;
            const Double2 y = vyksuite::segmentTanh (Double2 { a, b }, f.segments);
            for (const auto& [x, value] : { std::pair { a, y[0] }, std::pair { b, y[1] } })
            {
                const double error = static_cast<double> (std::abs (static_cast<long double> (value) - f.exact (x)));
                if (! (error <= worst))
                {
                    worst = error;
                    worstAt = x;
                }
            }
        }
        EXPECT_LE (worst, f.bound) << "at " << worstAt;
    }
}

TEST (SegmentTanh, ZeroSignFarEndAndNaN)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    for (const auto& f : functions)
    {
        SCOPED_TRACE (f.name);
        auto at = [&f] (double x) { return vyksuite::segmentTanh (Double2 { x, 0.5 }, f.segments)[0]; };

        // Silence stays exact silence, and tiny values keep their size.
        EXPECT_EQ (at (0.0), 0.0);
        EXPECT_TRUE (std::signbit (at (-0.0)));
        EXPECT_NEAR (at (1.0e-300) / 1.0e-300, 1.0, 1.0e-14);
        EXPECT_NEAR (at (-3.0e-9) / -3.0e-9, 1.0, 1.0e-14);

        // Odd, bit for bit.
        for (const double x : { 0.01, 0.3, 1.0, 2.7, 7.5, 19.99 })
            EXPECT_EQ (at (-x), -at (x)) << x;

        // Held at the last segment's value beyond it, without reading past the table.
        const double end = static_cast<double> (f.exact (20.0L));
        for (const double x : { 20.0, 20.03, 1.0e10, 1.0e300, inf })
        {
            EXPECT_NEAR (at (x), end, 1.0e-16) << x;
            EXPECT_NEAR (at (-x), -end, 1.0e-16) << x;
        }
        EXPECT_TRUE (std::isnan (at (std::nan (""))));
    }
}

TEST (SegmentTanh, GuessedFormKeepsItsAccuracyWhateverItGuessed)
{
    // One place of a chain fed small steps (its guess mostly holds), jumps of every size,
    // sign changes, segment edges at the end of the reach, and values beyond the table, NaN
    // and infinity between them; the lanes take different walks.
    constexpr double inf = std::numeric_limits<double>::infinity();
    std::vector<double> walk;
    for (int i = -24 * 1024; i <= 24 * 1024; i += 3)
        walk.push_back (i / 1024.0);
    std::uint32_t dice = 1u;
    for (int i = 0; i < 20000; ++i)
    {
        dice = dice * 1664525u + 1013904223u;
        const double jump = ((dice >> 8) % 4000) / 100.0 - 20.0;  // -20..20
        walk.push_back (i % 3 == 0 ? walk.back() + jump / 256.0 : jump);
        if (i % 7 == 0)
            walk.push_back (-walk.back());
        if (i % 11 == 0)  // one and a half segments from the segment last used
            walk.push_back (std::round (walk.back() * 16.0) / 16.0 + (i % 2 == 0 ? 1.5 : -1.5) / 16.0);
    }
    for (const double x : { 0.0, -0.0, 1.0e300, -inf, 20.05, inf, std::nan (""), -19.95, 0.25, -1.0e-300 })
        walk.push_back (x);

    for (const auto& f : functions)
    {
        SCOPED_TRACE (f.name);
        vyksuite::SegmentGuess guess;
        double worst = 0.0, worstAt = 0.0;
        const double end = static_cast<double> (f.exact (20.0L));
        for (std::size_t i = 0; i < walk.size(); ++i)
        {
            const double a = walk[i], b = walk[walk.size() - 1 - i];
            const Double2 y = vyksuite::segmentTanhOfSixteenfold (Double2 { 16.0 * a, 16.0 * b }, f.segments, guess);
            for (const auto& [x, value] : { std::pair { a, y[0] }, std::pair { b, y[1] } })
            {
                if (std::isnan (x))
                {
                    EXPECT_TRUE (std::isnan (value));
                    continue;
                }
                const long double exact = std::isinf (x) ? std::copysign (end, x) : f.exact (x);
                const double error = static_cast<double> (std::abs (static_cast<long double> (value) - exact));
                if (! (error <= worst))
                {
                    worst = error;
                    worstAt = x;
                }
            }
        }
        EXPECT_LE (worst, f.bound) << "at " << worstAt;
    }
}

// The plot's coordinates, the node table of every equaliser and where the mouse finds a node.
#include "SpectrumTestSupport.h"

#include "spectrum/Nodes.h"
#include "spectrum/PlotGeometry.h"
#include "spectrum/ViewPainting.h"

#include <limits>

using namespace vykspectrumtest;
using namespace vykspectrum;

// Checks the plot's mapping from frequency, gain and level to pixels, the node table of each
// equaliser, where nodes are drawn and which node a click picks. Frequency runs on a log scale
// from 20 Hz at x 42 to the top frequency at width minus 42, and gain and level share the band
// from y 28 to 208, with values beyond held to the edges. Nodes name parameters by index into the
// product's values, with -1 for none. Each test builds its own plot and values, so they share no
// state.
TEST (PlotGeometry, RatesThatCannotBeDrawnAreDrawnAt44100)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Each case gives the published rate, the rate the plot is drawn at and the top of its axis;
    // the rows fit a top of the lesser of 20 kHz and 0.45 of the drawn rate, as 0.45 × 44100 =
    // 19845 and 0.45 × 8000 = 3600.
    const struct
    {
        double published, drawn, fmax;
    } cases[] = {
        { 48000, 48000, 20000 },   { 44100, 44100, 19845 }, { 96000, 96000, 20000 }, { 8000, 8000, 3600 },
        { 7999, 44100, 19845 },    { 0, 44100, 19845 },     { -48000, 44100, 19845 }, { nan, 44100, 19845 },
        { infinity, 44100, 19845 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (displayRate (c.published), c.drawn) << c.published;
        const auto plot = Plot::of (990, 240, c.published);
        EXPECT_NEAR (plot.fmax, c.fmax, 1e-9) << c.published;
        // The axis runs from 20 Hz at x 42 to fmax at W - 42, and every bin index is valid.
        EXPECT_DOUBLE_EQ (plot.xOf (20.0), 42.0) << c.published;
        EXPECT_DOUBLE_EQ (plot.xOf (plot.fmax), 948.0) << c.published;
        // The top bin is the truncated fraction of 2048, so at 48 kHz 20000 × 2048 / 48000 =
        // 853.33 gives bin 853.
        EXPECT_EQ (binOf (plot.fmax, displayRate (c.published)), static_cast<int> (plot.fmax * 2048.0 / displayRate (c.published)));
    }
    // Bin indices are held to 1 .. 1023: zero and NaN give 1 rather than the DC bin, and an absurd
    // frequency-to-rate ratio gives 1023.
    EXPECT_EQ (binOf (0.0, 48000), 1);
    EXPECT_EQ (binOf (1.0e30, 1.0e-30), 1023);
    EXPECT_EQ (binOf (nan, 48000), 1);
}

TEST (PlotGeometry, FrequencyGainAndLevelScales)
{
    const auto plot = Plot::of (990, 240, 48000);
    // 1000 Hz lies log 50 / log 1000 ≈ 0.566 of the way along the 906-pixel axis, about 513 pixels
    // past x 42.
    EXPECT_NEAR (plot.xOf (1000.0), 42.0 + 906.0 * std::log (50.0) / std::log (1000.0), 1e-9);
    EXPECT_DOUBLE_EQ (plot.xOf (5.0), 42.0);        // held to the plot
    EXPECT_DOUBLE_EQ (plot.xOf (30000.0), 948.0);
    EXPECT_NEAR (plot.frequencyAt (plot.xOf (1234.0)), 1234.0, 1e-9);
    EXPECT_DOUBLE_EQ (plot.frequencyAt (0.0), 20.0);
    EXPECT_DOUBLE_EQ (plot.frequencyAt (2000.0), 20000.0);

    // The rows fit ±24 dB over 180 pixels, 3.75 pixels per dB with 0 dB in the middle; -40 dB lies
    // beyond and is held to the bottom.
    EXPECT_DOUBLE_EQ (plot.yOfGain (0.0), 118.0);  // the middle of 28 .. 208
    EXPECT_DOUBLE_EQ (plot.yOfGain (24.0), 28.0);
    EXPECT_DOUBLE_EQ (plot.yOfGain (-40.0), 208.0);
    EXPECT_DOUBLE_EQ (plot.gainAt (plot.yOfGain (-7.5)), -7.5);

    // Levels run from 0 down to -96 dBFS over the same band, 1.875 pixels per dB, so -48 meets the
    // 0 dB gain line and the -100 floor sits on the bottom.
    EXPECT_DOUBLE_EQ (plot.yOfLevel (0.0), 28.0);
    EXPECT_DOUBLE_EQ (plot.yOfLevel (-96.0), 208.0);
    EXPECT_DOUBLE_EQ (plot.yOfLevel (-100.0), 208.0);
    EXPECT_DOUBLE_EQ (plot.yOfLevel (-48.0), plot.yOfGain (0.0));

    // With 42 pixels taken on each side, a width of 84 leaves no axis at all.
    EXPECT_TRUE (Plot::of (85, 61, 48000).hasRoom());
    EXPECT_FALSE (Plot::of (84, 240, 48000).hasRoom());
    EXPECT_FALSE (Plot::of (990, 60, 48000).hasRoom());
    EXPECT_FALSE (Plot::of (0, 0, 48000).hasRoom());
}

TEST (Nodes, TableOfEveryEqualiser)
{
    // product, node, gain, frequency and Q parameters, frequency, frequency scale, gain scale
    const struct
    {
        int product, node, gain, frequencyParameter, q;
        float frequency, frequencyScale, gainScale;
    } rows[] = {
        { 11, 0, 0, 2, -1, 80, 1, 1 },       { 11, 1, 1, 2, -1, 80, 1.8f, -1 },   { 11, 2, 3, 5, 6, 8000, 1, 1 },
        { 11, 3, 4, 5, -1, 8000, 1.3f, -1 }, { 12, 0, -1, 0, -1, 20, 1, 1 },      { 12, 1, 1, -1, -1, 110, 1, 1 },
        { 12, 2, 3, 2, 4, 1000, 1, 1 },      { 12, 3, 5, -1, -1, 9000, 1, 1 },    { 13, 0, 1, 0, 2, 10000, 1, 1 },
        { 14, 0, -1, 0, 3, 25, 1, 1 },       { 14, 1, 2, 1, -1, 80, 1, 1 },       { 15, 0, 0, 6, 7, 60, 60, 1 },
        { 15, 3, 3, 6, 7, 1600, 1600, 1 },   { 15, 5, 5, 6, 7, 12000, 12000, 1 }, { 16, 0, 0, -1, -1, 31, 1, 1 },
        { 16, 7, 7, -1, -1, 3000, 1, 1 },    { 16, 11, 11, -1, -1, 16000, 1, 1 }, { 17, 0, 0, 4, 5, 120, 120, 1 },
        { 17, 3, 3, 4, 5, 9000, 9000, 1 },   { 18, 0, 0, 4, -1, 180, 1, 1 },      { 18, 1, 1, 5, -1, 6000, 1, 1 },
        { 18, 2, 2, 4, -1, 180, 1, 1 },      { 18, 3, 3, 5, -1, 6000, 1, 1 },
    };
    for (const auto& r : rows)
    {
        const auto nodes = buildNodes (r.product);
        ASSERT_LT (r.node, static_cast<int> (nodes.size())) << r.product;
        const auto& n = nodes[static_cast<std::size_t> (r.node)];
        // Messages number nodes from one.
        const auto where = ::testing::Message() << "product " << r.product << " node " << r.node + 1;
        EXPECT_EQ (n.gainParameter, r.gain) << where;
        EXPECT_EQ (n.frequencyParameter, r.frequencyParameter) << where;
        EXPECT_EQ (n.qParameter, r.q) << where;
        EXPECT_EQ (n.frequency, r.frequency) << where;
        EXPECT_EQ (n.frequencyScale, r.frequencyScale) << where;
        EXPECT_EQ (n.gainScale, r.gainScale) << where;
    }

    // Products outside 11 .. 18, and -1, have no nodes.
    const std::pair<int, std::size_t> counts[] = { { 11, 4 }, { 12, 4 }, { 13, 1 }, { 14, 2 }, { 15, 6 },
                                                   { 16, 12 }, { 17, 4 }, { 18, 4 }, { 8, 0 }, { 19, 0 }, { -1, 0 } };
    for (const auto& [product, count] : counts)
        EXPECT_EQ (buildNodes (product).size(), count) << product;

    // Every parameter a node names exists in the product's catalog record.
    for (int product = 11; product <= 18; ++product)
    {
        const auto record = vyksuite::describeProduct (product);
        for (const auto& n : buildNodes (product))
            for (const int parameter : { n.gainParameter, n.frequencyParameter, n.qParameter })
                EXPECT_LT (parameter, record.parameterCount) << product;
    }
}

TEST (Nodes, PositionsFollowTheParametersAndStayOnThePlot)
{
    const auto plot = Plot::of (990, 240, 48000);
    std::array<float, 32> values {};

    // Product 11: low boost 6 dB at 100 Hz; the cut shelf above it, drawn downwards.
    const auto lundric = buildNodes (11);
    // For product 11, index 0 is the low boost, 1 the low cut and 2 the low frequency.
    values[0] = 6.0f;
    values[1] = 9.0f;
    values[2] = 100.0f;
    auto p = nodePosition (11, lundric, 0, values.data(), plot);
    EXPECT_NEAR (p.x, plot.xOf (100.0), 1e-3);
    EXPECT_NEAR (p.y, plot.yOfGain (6.0), 1e-9);
    // The cut node sits at 1.8 times the frequency, 180 Hz, and its gain scale of -1 draws the 9
    // dB cut as -9.
    p = nodePosition (11, lundric, 1, values.data(), plot);
    EXPECT_NEAR (p.x, plot.xOf (180.0), 1e-3);
    EXPECT_NEAR (p.y, plot.yOfGain (-9.0), 1e-9);

    // Product 18's side nodes sit 7 pixels below their mid twins.
    const auto brenvik = buildNodes (18);
    values = {};
    values[4] = 180.0f;
    values[5] = 6000.0f;
    const auto mid = nodePosition (18, brenvik, 0, values.data(), plot);
    const auto side = nodePosition (18, brenvik, 2, values.data(), plot);
    EXPECT_EQ (side.x, mid.x);
    EXPECT_EQ (side.y, mid.y + 7.0);

    // A node beyond the plot is drawn on its edge: 16 kHz at 44.1 kHz, +30 dB.
    const auto narrow = Plot::of (990, 240, 44100);
    const auto yestra = buildNodes (13);
    values = {};
    // 20 kHz lies above this plot's 19845 Hz top, and +30 dB above its +24 dB ceiling, so the node
    // lands on the top right corner.
    values[0] = 20000.0f;
    values[1] = 30.0f;
    p = nodePosition (13, yestra, 0, values.data(), narrow);
    EXPECT_DOUBLE_EQ (p.x, 948.0);
    EXPECT_DOUBLE_EQ (p.y, 28.0);
}

TEST (Nodes, HitTestTakesTheNearestWithin24PixelsAndTheEarlierOnATie)
{
    const auto plot = Plot::of (990, 240, 48000);
    const auto nodes = buildNodes (18);
    std::array<float, 32> values {};
    values[4] = 180.0f;
    values[5] = 6000.0f;
    const auto mid = nodePosition (18, nodes, 0, values.data(), plot);

    EXPECT_EQ (hitTest (18, nodes, values.data(), plot, mid.x, mid.y), 0);
    // Node 2 is product 18's side twin of node 0, 7 pixels lower with the same values.
    EXPECT_EQ (hitTest (18, nodes, values.data(), plot, mid.x, mid.y + 7.0), 2);   // on the side node
    // At 3.5 pixels the point is as near node 0 as node 2, and the tie goes to the lower index.
    EXPECT_EQ (hitTest (18, nodes, values.data(), plot, mid.x, mid.y + 3.5), 0);   // half way: the earlier node
    EXPECT_EQ (hitTest (18, nodes, values.data(), plot, mid.x + 23.9, mid.y), 0);
    // Reaching a node needs a distance strictly below 24 pixels, so exactly 24 misses.
    EXPECT_EQ (hitTest (18, nodes, values.data(), plot, mid.x - 24.0, mid.y), -1);  // 24 is not below 24
    // A point high above the plot, far from every node of product 12, finds none.
    EXPECT_EQ (hitTest (12, buildNodes (12), values.data(), plot, 500.0, 5.0), -1);
}

/*
 * Tests how CompressorGraph turns threshold, ratio and knee into pixel positions and curve points
 * on a 226-pixel square, how it shades under the curve up to the current level, and how positionOf
 * handles levels outside the drawable range. Each test changes the shared fixture graph with
 * updateCurve or setLevel, then checks its public fields or a rendered image.
 */
#include "panels/CompressorGraph.h"
#include "support/RenderTestHelpers.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using Point = juce::Point<float>;

// The compressor panel's layout: a 226-pixel square.
struct CompressorGraphTest : ::testing::Test
{
    CompressorGraphTest()
    {
        // The shading test repeats these two colours to build the pixel colours it expects.
        graph.curveColour = juce::Colour (0xff2ba0ef);
        graph.backgroundColour = juce::Colour (0xff1a1b1b);
        graph.setSize (226, 226);
    }

    CompressorGraph graph;
};
} // namespace

TEST_F (CompressorGraphTest, CurveGeometryFollowsThresholdRatioAndKnee)
{
    struct Case
    {
        const char* name;
        float thresholdParameter, ratio, knee;
        int thresholdX, kneeStartX, kneeEndX;
        Point p1, p2, p3, p4;
    };

    // Positions spread 70 dB over 226 pixels, so -35 dB lands at x = 113 and -10 dB at about 194,
    // while y counts down from 226 at the bottom.
    const Case cases[] = {
        // T = 0 dB: the full diagonal and nothing to the right of it.
        { "threshold 0", 0.0f, 4.0f, 0.0f, 226, 226, 226, { 226, 0 }, { 226, 0 }, { 226, 0 }, { 226, 0 } },
        // T = -35 dB: the diagonal to the middle, then a slope of 1/2.
        { "threshold 35, ratio 2",
          35.0f,
          2.0f,
          0.0f,
          113,
          113,
          113,
          { 113, 113 },
          { 113, 113 },
          { 113, 113 },
          { 226, 56.5f } },
        // The knee end at +5 dB lies as far from 0 dB as its start at -5 dB.
        { "knee 10 at threshold 0", 0.0f, 2.0f, 10.0f, 226, 210, 210, { 226, 0 }, { 210, 16 }, { 210, 8 }, { 226, 0 } },
        { "knee 20 at threshold 30",
          30.0f,
          4.0f,
          20.0f,
          130,
          97,
          162,
          { 130, 96 },
          { 97, 129 },
          { 162, 88 },
          { 226, 72 } },
    };

    for (const auto& c : cases)
    {
        graph.updateCurve (c.thresholdParameter, c.ratio, c.knee);

        EXPECT_EQ (graph.thresholdX, c.thresholdX) << c.name;
        EXPECT_EQ (graph.kneeStartX, c.kneeStartX) << c.name;
        EXPECT_EQ (graph.kneeEndX, c.kneeEndX) << c.name;
        // Every curve starts at the bottom-left corner, whatever the settings.
        EXPECT_EQ (graph.curvePoints[0], Point (0, 226)) << c.name;
        EXPECT_EQ (graph.curvePoints[1], c.p1) << c.name;
        EXPECT_EQ (graph.curvePoints[2], c.p2) << c.name;
        EXPECT_EQ (graph.curvePoints[3], c.p3) << c.name;
        // With threshold 35 and ratio 2, the 113 pixels of input past the threshold raise the
        // output only 56.5, so p4 goes from y 113 to y 56.5.
        EXPECT_EQ (graph.curvePoints[4], c.p4) << c.name;
    }

    const std::array<int, 6> labels{ 194, 162, 130, 97, 65, 33 }; // -10 dB .. -60 dB
    EXPECT_EQ (graph.labelPositions, labels);
}

TEST_F (CompressorGraphTest, ShadesUnderTheCurveUpToTheLevel)
{
    graph.updateCurve (35.0f, 2.0f, 0.0f);
    // Shaded pixels should be the curve colour at alpha 0x7f blended over the background.
    const auto shading = juce::Colour (0xff2ba0ef).withAlpha ((juce::uint8)0x7f);
    const auto background = juce::Colour (0xff1a1b1b);
    const auto shaded = background.overlaidWith (shading);

    graph.setLevel (-35.0f); // x = 113
    auto image = RenderTest::render (graph);
    EXPECT_TRUE (RenderTest::isNear (image.getPixelAt (60, 200), shaded));
    EXPECT_TRUE (RenderTest::isNear (image.getPixelAt (112, 150), shaded));
    EXPECT_TRUE (RenderTest::isNear (image.getPixelAt (140, 200), background)) << "right of the level";
    EXPECT_TRUE (RenderTest::isNear (image.getPixelAt (60, 100), background)) << "above the curve";

    graph.setLevel (-5.0f);
    image = RenderTest::render (graph);
    // At -5 dB the shading reaches about x = 210. At x = 200 the ratio-2 curve sits near y = 69.5,
    // so y 150 lies below it and y 60 lies above it.
    EXPECT_TRUE (RenderTest::isNear (image.getPixelAt (200, 150), shaded));
    EXPECT_TRUE (RenderTest::isNear (image.getPixelAt (200, 60), background)) << "above the flatter part";

    // Silence (-96 dB) lies left of the graph: nothing shaded.
    graph.setLevel (-96.0f);
    EXPECT_EQ (graph.positionOf (graph.level), 0);
    image = RenderTest::render (graph);
    EXPECT_TRUE (RenderTest::isNear (image.getPixelAt (60, 200), background));
}

TEST_F (CompressorGraphTest, LevelsThatCannotBeDrawnShadeNothing)
{
    // Minus infinity, NaN and levels far below the range all clamp to the left edge.
    for (auto level : { -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), -1000.0f })
        EXPECT_EQ (graph.positionOf (level), 0) << level;

    // 0 dB maps to the right edge, which is the full width.
    EXPECT_EQ (graph.positionOf (0.0f), 226);
}

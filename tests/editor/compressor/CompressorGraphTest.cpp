/*
 * Checks CompressorGraph's geometry on a 226-pixel square whose x axis spans -70 to 0 dB of input
 * and whose y axis spans 0 to -70 dB of output. The tests cover where the threshold, knee and dB
 * labels land, and that every one of the 227 curve points matches what a real Compressor puts out
 * once settled. They also cover how the shading under the curve follows the level, and that levels
 * which cannot be plotted map to column 0. Each test calls updateCurve or setLevel, then reads the
 * graph's public fields or renders it.
 */
#include "editor/compressor/CompressorGraph.h"
#include "dsp/dynamics/Compressor.h"
#include "support/RenderTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using Point = juce::Point<float>;

// The compressor panel's layout: a 226-pixel square.
struct CompressorGraphTest : ::testing::Test
{
    // The colours are fixed here because the shading test compares rendered pixels against these
    // exact values.
    CompressorGraphTest()
    {
        graph.curveColour = juce::Colour (0xff2ba0ef);
        graph.backgroundColour = juce::Colour (0xff1a1b1b);
        graph.setSize (226, 226);
    }

    CompressorGraph graph;
};
} // namespace

TEST_F (CompressorGraphTest, PositionsFollowThresholdAndKnee)
{
    struct Case
    {
        const char* name;
        float thresholdParameter, knee;
        int thresholdX, kneeStartX, kneeEndX;
        Point end;
    };

    // Expected columns are (70 + dB) × 226 / 70. For example, threshold 30 puts -30 dB at 129.14,
    // listed as 130, and knee 20 spans -40 to -20 dB, at 96.86 and 161.43, listed as 97 and 162.
    // The end point is the output at 0 dB input: above a knee ending at -20 dB it is -30 + 30 / 2
    // = -15 dB.
    const Case cases[] = {
        // T = 0 dB: the full diagonal.
        { "threshold 0", 0.0f, 0.0f, 226, 226, 226, { 226, 0 } },
        // T = -35 dB at 2:1: the diagonal to the middle, then a slope of 1/2 to -17.5 dB.
        { "threshold 35", 35.0f, 0.0f, 113, 113, 113, { 226, 56.5f } },
        // The knee end at +5 dB lies as far from 0 dB as its start at -5 dB.
        { "knee 10 at threshold 0", 0.0f, 10.0f, 226, 210, 210, { 226, 0.5f * 25.0f / 20.0f * 226.0f / 70.0f } },
        { "knee 20 at threshold 30", 30.0f, 20.0f, 130, 97, 162, { 226, 15.0f * 226.0f / 70.0f } },
    };

    for (const auto& c : cases)
    {
        graph.updateCurve (c.thresholdParameter, 2.0f, c.knee);

        EXPECT_EQ (graph.thresholdX, c.thresholdX) << c.name;
        EXPECT_EQ (graph.kneeStartX, c.kneeStartX) << c.name;
        EXPECT_EQ (graph.kneeEndX, c.kneeEndX) << c.name;
        // There is one point per column from 0 to 226 inclusive. The first is always (0, 226),
        // because -70 dB in lies below every tested threshold and comes out unchanged.
        ASSERT_EQ (graph.curvePoints.size(), 227u) << c.name;
        EXPECT_EQ (graph.curvePoints.front(), Point (0, 226)) << c.name;
        EXPECT_NEAR (graph.curvePoints.back().x, c.end.x, 1.0e-4f) << c.name;
        EXPECT_NEAR (graph.curvePoints.back().y, c.end.y, 1.0e-3f) << c.name;
    }

    // The label positions follow the same mapping: -10 dB gives 60 × 226 / 70 ≈ 193.7, listed as
    // 194.
    const std::array<int, 6> labels{ 194, 162, 130, 97, 65, 33 }; // -10 dB .. -60 dB
    EXPECT_EQ (graph.labelPositions, labels);
}

TEST_F (CompressorGraphTest, CurveIsWhatTheCompressorDoesAtEveryColumn)
{
    // A steady input at each column's level, run through a real compressor until its detector has
    // settled, comes out where the graph draws that column: the two can never tell different
    // stories about the knee or the ratio.
    struct Case
    {
        float thresholdParameter, ratio, knee;
    };

    for (const auto& c : { Case{ 30.0f, 4.0f, 20.0f }, Case{ 20.0f, 20.0f, 20.0f }, Case{ 45.0f, 2.0f, 0.0f },
                           Case{ 2.0f, 3.0f, 10.0f } })
    {
        graph.updateCurve (c.thresholdParameter, c.ratio, c.knee);
        ASSERT_EQ (graph.curvePoints.size(), 227u);

        for (const auto& point : graph.curvePoints)
        {
            // This inverts the x mapping, so column 113 is -35 dB.
            const auto inputDb = -70.0f + point.x * 70.0f / 226.0f;
            const auto input = std::pow (10.0f, inputDb / 20.0f);

            Compressor compressor, unused;
            // The threshold parameter is a positive number of dB below 0, so it is negated here: a
            // parameter of 30 means -30 dB.
            compressor.prepare (48000.0, -c.thresholdParameter, c.ratio, 0.1f, 20.0f, c.knee);
            std::vector<float> samples (200, input), scratch (3 * 200);
            const float ones[2] = { 1.0f, 1.0f };
            // Only the first compressor runs; the second is a placeholder that the pair call
            // requires.
            const bool running[2] = { true, false };
            Compressor::processPair (compressor, samples.data(), unused, nullptr, 200, ones, ones, running,
                                     scratch.data());
            const auto output = samples.back();

            // This maps the output level to y the same way the graph does, so -17.5 dB becomes
            // 56.5.
            const auto outputY = -20.0f * std::log10 (output) * 226.0f / 70.0f;
            ASSERT_NEAR (point.y, outputY, 0.01f) << "column " << point.x << ", threshold " << c.thresholdParameter
                                                  << ", ratio " << c.ratio << ", knee " << c.knee;
        }
    }
}

TEST_F (CompressorGraphTest, ShadesUnderTheCurveUpToTheLevel)
{
    graph.updateCurve (35.0f, 2.0f, 0.0f);
    const auto shading = juce::Colour (0xff2ba0ef).withAlpha ((juce::uint8)0x7f);
    const auto background = juce::Colour (0xff1a1b1b);
    const auto shaded = background.overlaidWith (shading);

    // -35 dB is column (70 - 35) × 226 / 70 = 113, so the shading stops there.
    graph.setLevel (-35.0f); // x = 113
    auto image = RenderTest::render (graph);
    // At x = 60 the input is about -51.4 dB, below the threshold, so the curve sits at y ≈ 166 and
    // y = 200 lies under it.
    EXPECT_TRUE (RenderTest::isNear (image.getPixelAt (60, 200), shaded));
    EXPECT_TRUE (RenderTest::isNear (image.getPixelAt (112, 150), shaded));
    EXPECT_TRUE (RenderTest::isNear (image.getPixelAt (140, 200), background)) << "right of the level";
    EXPECT_TRUE (RenderTest::isNear (image.getPixelAt (60, 100), background)) << "above the curve";

    // -5 dB is about column 210. At x = 200 the input is about -8.1 dB, which comes out at -35 +
    // 26.9 / 2 ≈ -21.5 dB, i.e. y ≈ 69. So y = 150 lies under the curve and y = 60 above it.
    graph.setLevel (-5.0f);
    image = RenderTest::render (graph);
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
    // Minus infinity, NaN and levels far below -70 dB all map to column 0, so no shading is drawn
    // for them.
    for (auto level : { -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), -1000.0f })
        EXPECT_EQ (graph.positionOf (level), 0) << level;

    EXPECT_EQ (graph.positionOf (0.0f), 226);
}

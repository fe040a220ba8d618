#include "editor/meters/Goniometer.h"
#include "editor/PanelTestSupport.h"
#include "support/RenderTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using Pairs = std::vector<std::pair<double, double>>;

// The meters panel's goniometer: 305 x 226, shape centre (152, 152), full radius 152 * 0.95.
constexpr float centre = 152.0f;
constexpr float fullRadius = 152.0f * 0.95f;

struct GoniometerTest : ::testing::Test
{
    GoniometerTest() { goniometer.setSize (305, 226); }

    // What the meters panel does with a fresh snapshot.
    void snapshot (const Pairs& pairs)
    {
        goniometer.samplePairs = pairs;
        goniometer.needsData = false;
        goniometer.renderSnapshot();
    }

    Pairs repeated (double left, double right, int count = 10) { return Pairs ((size_t)count, { left, right }); }

    // The corner of the drawn shape farthest from the centre, relative to the centre, y up.
    static juce::Point<float> farthestCorner (const Goniometer& g)
    {
        juce::Point<float> farthest;

        for (auto point : g.getShapePoints())
        {
            const juce::Point<float> relative (point.x - centre, centre - point.y);
            if (relative.getDistanceFromOrigin() > farthest.getDistanceFromOrigin())
                farthest = relative;
        }

        return farthest;
    }

    Goniometer goniometer;
};

int fullestBin (const std::vector<double>& bins)
{
    const auto largest = std::max_element (bins.begin(), bins.end());
    return *largest > 0.0 ? (int)std::distance (bins.begin(), largest) : -1;
}
} // namespace

TEST_F (GoniometerTest, PointsEachChannelRelationInItsDirectionWithItsCorrelation)
{
    struct Case
    {
        const char* name;
        double left, right;
        int bin;                   // -1: no bin
        juce::Point<float> screen; // expected direction on screen, y up
        float correlation;
    };

    const auto diagonal = std::sqrt (0.5f);
    const Case cases[] = {
        { "mono", 0.5, 0.5, 18, { 0.0f, 1.0f }, 1.0f },
        { "left only", 0.5, 0.0, 27, { -diagonal, diagonal }, 0.0f },
        { "right only", 0.0, 0.5, 9, { diagonal, diagonal }, 0.0f },
        { "left = -right, left positive", 0.5, -0.5, 36, { -1.0f, 0.0f }, -1.0f },
        { "left = -right, left negative", -0.5, 0.5, 0, { 1.0f, 0.0f }, -1.0f },
        { "both negative", -0.5, -0.5, -1, {}, 1.0f },
        { "left only, negative", -0.5, 0.0, -1, {}, 0.0f },
    };

    for (const auto& c : cases)
    {
        Goniometer fresh;
        fresh.setSize (305, 226);
        fresh.samplePairs = repeated (c.left, c.right);
        fresh.renderSnapshot();

        EXPECT_EQ (fullestBin (fresh.bins), c.bin) << c.name;
        EXPECT_FLOAT_EQ (fresh.correlation, c.correlation) << c.name;

        if (c.bin < 0)
            continue;

        EXPECT_NEAR (fresh.bins[(size_t)c.bin], std::hypot (c.left, c.right), 1.0e-12) << c.name;

        const auto corner = farthestCorner (fresh);
        const auto direction = corner / corner.getDistanceFromOrigin();
        EXPECT_GT (direction.x * c.screen.x + direction.y * c.screen.y, 0.999f) << c.name;
    }
}

TEST_F (GoniometerTest, CorrelationAveragesOverEveryPairSilentOnesIncluded)
{
    snapshot ({ { 0.5, 0.5 }, { 0.2, 0.1 }, { 0.0, 0.0 }, { 0.0, 0.0 } });
    EXPECT_FLOAT_EQ (goniometer.correlation, 0.5f);

    snapshot ({ { 0.5, 0.5 }, { -0.2, -0.1 }, { 0.3, 0.3 }, { 0.4, -0.4 } });
    EXPECT_FLOAT_EQ (goniometer.correlation, 0.5f);

    // An empty snapshot has no correlation of its own: the last one stays.
    snapshot ({});
    EXPECT_FLOAT_EQ (goniometer.correlation, 0.5f);

    // Only the first maxPairs count.
    auto pairs = repeated (0.5, 0.5, 1000);
    const auto opposite = repeated (0.9, -0.9, 500);
    pairs.insert (pairs.end(), opposite.begin(), opposite.end());
    snapshot (pairs);
    EXPECT_FLOAT_EQ (goniometer.correlation, 1.0f);
    EXPECT_EQ (goniometer.bins[36], 0.0);
}

TEST_F (GoniometerTest, QuietSignalsAreExpandedByTheFourthRootAndCollapseAtTheFloor)
{
    struct Case
    {
        double largest;
        float drawnFraction; // of the full radius
    };

    const Case cases[] = {
        { 2.0, 1.0f },          // above 1: normalised to full size
        { 1.0, 1.0f },          //
        { 0.01, 0.316228f },    // the fourth root
        { 1.0e-4, 0.1f },       //
        { 1.0e-5, 0.0562341f }, // just above the float 1e-5 (9.9999997e-6)
        { 9.9e-6, 0.0f },       // collapsed to the centre
    };

    for (const auto& c : cases)
    {
        goniometer.displayedBins.assign ((size_t)Goniometer::numBins, 0.0);
        const auto side = c.largest / std::sqrt (2.0);
        snapshot ({ { side, side } });

        EXPECT_NEAR (farthestCorner (goniometer).getDistanceFromOrigin() / fullRadius, c.drawnFraction, 1.0e-4)
            << c.largest;
    }

    for (auto point : goniometer.getShapePoints())
        EXPECT_EQ (point, juce::Point<float> (centre, centre));
}

TEST_F (GoniometerTest, SilenceShrinksTheShapeByAFifthPerSnapshot)
{
    snapshot (repeated (0.5, 0.5));
    ASSERT_DOUBLE_EQ (goniometer.displayedBins[18], std::hypot (0.5, 0.5));

    // Silent pairs and empty snapshots alike.
    snapshot (repeated (0.0, 0.0));
    EXPECT_DOUBLE_EQ (goniometer.displayedBins[18], std::hypot (0.5, 0.5) * 0.8);
    snapshot ({});
    EXPECT_DOUBLE_EQ (goniometer.displayedBins[18], std::hypot (0.5, 0.5) * 0.64);

    // A louder direction takes over at once.
    snapshot (repeated (0.0, 0.9));
    EXPECT_DOUBLE_EQ (goniometer.displayedBins[9], 0.9);
    EXPECT_DOUBLE_EQ (goniometer.displayedBins[18], std::hypot (0.5, 0.5) * 0.512);
}

TEST_F (GoniometerTest, RendersTheShapeIntoItsImage)
{
    // Unit-radius pairs in every direction from right only (0 degrees) to left only (90 degrees):
    // a filled fan on screen from 45 to 135 degrees.
    Pairs pairs;
    for (int degrees = 0; degrees <= 90; ++degrees)
    {
        const auto a = juce::degreesToRadians ((double)degrees);
        pairs.emplace_back (std::sin (a), std::cos (a));
    }

    snapshot (pairs);

    const auto& image = goniometer.getScopeImage();
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 305, 152));

    const auto at = [&] (float screenDegrees, float radius)
    {
        const auto a = juce::degreesToRadians (screenDegrees);
        return image.getPixelAt ((int)(centre + std::cos (a) * radius), (int)(centre - std::sin (a) * radius));
    };

    EXPECT_TRUE (RenderTest::isNear (at (90.0f, 80.0f), goniometer.fillColour));
    EXPECT_TRUE (RenderTest::isNear (at (60.0f, 80.0f), goniometer.fillColour));
    EXPECT_TRUE (RenderTest::isNear (at (20.0f, 80.0f), goniometer.backgroundColour));
    EXPECT_TRUE (RenderTest::isNear (at (160.0f, 80.0f), goniometer.backgroundColour));
}

TEST_F (GoniometerTest, CorrelationMarkerGlidesAnEighthPerPaint)
{
    snapshot (repeated (0.5, -0.5));
    ASSERT_FLOAT_EQ (goniometer.correlation, -1.0f);
    ASSERT_FLOAT_EQ (goniometer.displayedCorrelation, 1.0f);

    (void)RenderTest::render (goniometer);
    EXPECT_FLOAT_EQ (goniometer.displayedCorrelation, 0.75f);

    for (int paint = 0; paint < 100; ++paint)
        (void)RenderTest::render (goniometer);

    EXPECT_EQ (goniometer.displayedCorrelation, -1.0f) << "settles exactly";

    // Settled at -1: the bright marker spans the left half of the strip.
    const auto image = RenderTest::render (goniometer);
    const auto stripY = 226 - 28;
    EXPECT_TRUE (RenderTest::isNear (image.getPixelAt (40, stripY), juce::Colour (0xffd2d2d2)));
    EXPECT_TRUE (RenderTest::isNear (image.getPixelAt (250, stripY), juce::Colour (0xff484949)));
}

TEST_F (GoniometerTest, AsksForTheNextSnapshotOnlyOnceThePictureIsOnScreen)
{
    PanelTest::CountingWindow window ({ 0, 0, 305, 226 });
    window.addAndMakeVisible (goniometer);
    window.repaints = 0;

    snapshot (repeated (0.5, 0.5));
    EXPECT_EQ (window.repaints, 1);
    EXPECT_FALSE (goniometer.needsData) << "waits for the paint";

    (void)RenderTest::render (goniometer);
    EXPECT_TRUE (goniometer.needsData);

    // The same picture again: nothing to paint, so it asks for the next snapshot at once.
    window.repaints = 0;
    snapshot (repeated (0.5, 0.5));
    EXPECT_EQ (window.repaints, 0);
    EXPECT_TRUE (goniometer.needsData);

    // Hidden: a new picture is not painted, and no further snapshot is asked for until it is.
    goniometer.setVisible (false);
    window.repaints = 0;
    snapshot (repeated (0.0, 0.5));
    EXPECT_EQ (window.repaints, 0);
    EXPECT_FALSE (goniometer.needsData);
}

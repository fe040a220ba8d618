#include "editor/meters/LevelMeter.h"
#include "editor/PanelTestSupport.h"
#include "support/RenderTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const juce::Colour bar{ 0xffd2d2d2 };
const juce::Colour background{ 0xff353738 };
const juce::Colour clipArea{ 0xff1a1b1b };
const juce::Colour reductionBar{ 0xff2ba0ef };

// The four meters of the meters panel: 14 x 208, 7-pixel strip above a 201-pixel scale.
void makeLevelMeter (LevelMeter& meter)
{
    meter.minDb = -65.0f;
    meter.clipHeight = 4;
    meter.clipAreaHeight = 7;
    meter.clipAreaColour = clipArea;
    meter.backgroundColour = background;
    meter.barColour = bar;
    meter.setSize (14, 208);
}

// The compressor panel's gain-reduction meters: 14 x 208, all scale.
void makeReductionMeter (LevelMeter& meter)
{
    meter.inverted = true;
    meter.minDb = -65.0f;
    meter.clipAreaColour = clipArea;
    meter.backgroundColour = background;
    meter.barColour = reductionBar;
    meter.level = 1.0f;
    meter.peak = 1.0f;
    meter.setSize (14, 208);
}

float gainOf (float dB) { return std::pow (10.0f, dB / 20.0f); }

// The colour down the middle column of a rendered meter, at a row.
juce::Colour pixel (const juce::Image& image, int y) { return image.getPixelAt (7, y); }
} // namespace

TEST (LevelMeter, MapsLevelsToPixelOffsetsOnItsScale)
{
    LevelMeter normal, inverted;
    makeLevelMeter (normal);
    makeReductionMeter (inverted);

    ASSERT_EQ (normal.meterHeight, 201);
    ASSERT_EQ (inverted.meterHeight, 208);

    struct Case
    {
        float value;
        int normalOffset, invertedOffset;
    };

    // 201 / 65 and 208 / 65 pixels per dB; normal meters start below their 7-pixel strip.
    const Case cases[] = {
        { 1.0f, 7, 0 },                // full scale at the top of the scale area
        { 2.0f, 7, 0 },                // above full scale: clamped
        { -0.5f, 7 + 201, 208 },       // only magnitudes count: negative values clamp to 0
        { gainOf (-6.0f), 25, 19 },    // trunc (6 * 3.09) = 18; trunc (6 * 3.2) = 19
        { gainOf (-24.0f), 81, 76 },   //
        { gainOf (-65.0f), 208, 208 }, // the bottom of the scale
        { gainOf (-80.0f), 208, 208 }, // below the scale: limited to its height
        { 0.0f, 208, 208 },            // silence is -100 dB, limited likewise
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (normal.pixelOffsetFor (c.value), c.normalOffset) << c.value;
        EXPECT_EQ (inverted.pixelOffsetFor (c.value), c.invertedOffset) << c.value;
    }

    EXPECT_EQ (normal.pixelOffsetForDb (-60.0f), 192);
    EXPECT_EQ (inverted.pixelOffsetForDb (-60.0f), 192);
}

TEST (LevelMeter, BarRisesAtOnceAndFallsByAFifthPerTick)
{
    LevelMeter meter;
    makeLevelMeter (meter);

    meter.setLevel (0.5f);
    EXPECT_FLOAT_EQ (meter.level, 0.5f);

    meter.setLevel (-0.1f); // a magnitude of 0.1: falls from 0.5 towards it
    EXPECT_FLOAT_EQ (meter.level, 0.1f + 0.4f * 0.8f);
    EXPECT_FLOAT_EQ (meter.previousLevel, 0.5f);

    meter.setLevel (0.0f);
    EXPECT_FLOAT_EQ (meter.level, 0.42f * 0.8f);

    meter.setLevel (0.9f);
    EXPECT_FLOAT_EQ (meter.level, 0.9f);
}

TEST (LevelMeter, PeakHoldsThirtyTicksThenFalls)
{
    LevelMeter meter;
    makeLevelMeter (meter);

    meter.setLevel (0.5f);
    ASSERT_FLOAT_EQ (meter.peak, 0.5f);

    // The tick that set the peak counts as the first; the 30th starts the fall.
    for (int tick = 2; tick < 30; ++tick)
    {
        meter.setLevel (0.0f);
        ASSERT_FLOAT_EQ (meter.peak, 0.5f) << tick;
        ASSERT_FALSE (meter.peakDecaying) << tick;
    }

    meter.setLevel (0.0f);
    EXPECT_TRUE (meter.peakDecaying);
    EXPECT_FLOAT_EQ (meter.peak, 0.4f);

    // Falling, but never below the bar: a new level above the falling peak is not a new peak
    // unless it exceeds it.
    meter.setLevel (0.3f);
    EXPECT_FLOAT_EQ (meter.peak, 0.32f);
    meter.setLevel (0.3f);
    EXPECT_FLOAT_EQ (meter.peak, 0.3f);

    meter.setLevel (0.45f);
    EXPECT_FLOAT_EQ (meter.peak, 0.45f);
    EXPECT_FALSE (meter.peakDecaying);
    EXPECT_EQ (meter.holdCount, 1);
}

TEST (LevelMeter, ClipLightStaysLitUntilTheFirstDecayTickAtOrBelowFullScale)
{
    LevelMeter meter;
    makeLevelMeter (meter);

    meter.setLevel (2.0f);
    EXPECT_FLOAT_EQ (meter.peak, 2.0f);
    EXPECT_TRUE (meter.clipped);
    EXPECT_EQ (meter.pixelOffsetFor (meter.level), 7); // a full bar

    int ticks = 1;
    float peakBefore = meter.peak;

    while (meter.clipped && ticks < 100)
    {
        peakBefore = meter.peak;
        meter.setLevel (0.0f);
        ++ticks;
    }

    // Lit through the hold (30 ticks) and the decay ticks that leave the peak above 1
    // (2.0 -> 1.6 -> 1.28 -> 1.024), dark on the one that brings it to 0.8192.
    EXPECT_EQ (ticks, 33);
    EXPECT_GT (peakBefore, 1.0f);
    EXPECT_LE (meter.peak, 1.0f);
    EXPECT_LE (meter.level, 1.0f);

    // Lit again by a level above full scale, even while the peak is falling.
    meter.setLevel (1.01f);
    EXPECT_TRUE (meter.clipped);
}

TEST (LevelMeter, InvertedMeterShowsReductionAtOnceAndRecoversSlowly)
{
    LevelMeter meter;
    makeReductionMeter (meter);

    meter.setLevel (0.5f);
    EXPECT_FLOAT_EQ (meter.level, 0.5f);
    EXPECT_FLOAT_EQ (meter.peak, 0.5f);

    meter.setLevel (1.0f);
    EXPECT_FLOAT_EQ (meter.level, 1.0f - 0.5f * 0.8f);

    // The deepest reduction is held for the hold time, then rises by 1.2 per tick up to the bar.
    for (int tick = 3; tick < 30; ++tick)
    {
        meter.setLevel (1.0f);
        ASSERT_FLOAT_EQ (meter.peak, 0.5f) << tick;
    }

    meter.setLevel (1.0f);
    EXPECT_FLOAT_EQ (meter.peak, 0.6f);
    meter.setLevel (1.0f);
    EXPECT_FLOAT_EQ (meter.peak, 0.72f);

    for (int tick = 0; tick < 20; ++tick)
        meter.setLevel (1.0f);

    EXPECT_FLOAT_EQ (meter.peak, meter.level);

    // Reduction meters have no clip light, whatever they are given.
    meter.setLevel (3.0f);
    EXPECT_FALSE (meter.clipped);
}

TEST (LevelMeter, PaintsBarPeakAndClipStrip)
{
    LevelMeter meter;
    makeLevelMeter (meter);

    // -24 dB: bar from 81 down; peak line at 25 (-6 dB), drawn across rows 24 and 25.
    meter.level = gainOf (-24.0f);
    meter.peak = gainOf (-6.0f);

    auto image = RenderTest::render (meter);
    EXPECT_TRUE (RenderTest::isNear (pixel (image, 5), clipArea));
    EXPECT_TRUE (RenderTest::isNear (pixel (image, 40), background));
    EXPECT_TRUE (RenderTest::isNear (pixel (image, 80), background));
    EXPECT_TRUE (RenderTest::isNear (pixel (image, 81), bar));
    EXPECT_TRUE (RenderTest::isNear (pixel (image, 207), bar));
    EXPECT_FALSE (RenderTest::isNear (pixel (image, 24), background));
    EXPECT_FALSE (RenderTest::isNear (pixel (image, 25), background));

    // The dim clip light and the lit one.
    const auto dark = pixel (image, 1);
    meter.clipped = true;
    image = RenderTest::render (meter);
    EXPECT_TRUE (RenderTest::isNear (pixel (image, 1), juce::Colour (0xffdc5a57)));
    EXPECT_TRUE (RenderTest::isNear (dark, clipArea.overlaidWith (juce::Colour (0x33dc5a57))));

    // Silence: no bar at all.
    meter.level = 0.0f;
    meter.peak = 0.0f;
    image = RenderTest::render (meter);
    EXPECT_TRUE (RenderTest::isNear (pixel (image, 206), background));
}

TEST (LevelMeter, InvertedMeterPaintsReductionFromTheTop)
{
    LevelMeter meter;
    makeReductionMeter (meter);

    auto image = RenderTest::render (meter);
    EXPECT_TRUE (RenderTest::isNear (pixel (image, 3), background)) << "a gain of 1 shows no bar";

    meter.level = gainOf (-12.0f); // 38 pixels
    meter.peak = gainOf (-24.0f);
    image = RenderTest::render (meter);
    EXPECT_TRUE (RenderTest::isNear (pixel (image, 0), reductionBar));
    EXPECT_TRUE (RenderTest::isNear (pixel (image, 37), reductionBar));
    EXPECT_TRUE (RenderTest::isNear (pixel (image, 38), background));
    EXPECT_FALSE (RenderTest::isNear (pixel (image, 76), background));
    EXPECT_TRUE (RenderTest::isNear (pixel (image, 100), background));
}

TEST (LevelMeter, RepaintsOnlyWhenTheDrawingMovesAndOnlyWhenShowing)
{
    PanelTest::CountingWindow window ({ 0, 0, 20, 220 });
    LevelMeter meter;
    makeLevelMeter (meter);
    window.addAndMakeVisible (meter);
    window.repaints = 0;

    meter.setLevel (0.5f);
    EXPECT_EQ (window.repaints, 1);

    // A value that moves neither the bar nor the peak by a pixel.
    meter.setLevel (0.5001f);
    EXPECT_EQ (window.repaints, 1);

    // Silence: the bar and then the peak fall to the floor; after that, nothing is drawn again.
    for (int tick = 0; tick < 200; ++tick)
        meter.setLevel (0.0f);

    ASSERT_EQ (meter.pixelOffsetFor (meter.peak), 208);
    window.repaints = 0;

    for (int tick = 0; tick < 100; ++tick)
        meter.setLevel (0.0f);

    EXPECT_EQ (window.repaints, 0);

    meter.setVisible (false);
    window.repaints = 0;
    meter.setLevel (1.0f);
    EXPECT_EQ (window.repaints, 0);
    EXPECT_FLOAT_EQ (meter.level, 1.0f) << "hidden meters still advance";
}

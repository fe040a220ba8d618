#include "editor/eq/FilterVis.h"
#include "editor/EditorTestSupport.h"
#include "support/RenderTestHelpers.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

// Every callback the display sends, as text, e.g. "dotMoved 1 20000 0".
struct RecordingListener : FilterVis::Listener
{
    void dotDragStarted (int band, float f, float g) override { record ("dotDragStarted", band, f, g); }
    void dotDragEnded (int band) override { record ("dotDragEnded", band); }
    void qDragStarted (int band, float q) override { record ("qDragStarted", band, q); }
    void qDragEnded (int band) override { record ("qDragEnded", band); }
    void dotMoved (int band, float f, float g) override
    {
        record ("dotMoved", band, f, g);
        lastFrequency = f;
        lastGain = g;
    }
    void qChanged (int band, float q, float delta) override
    {
        record ("qChanged", band, q, delta);
        lastQ = q;
    }
    void dotDoubleClicked (int band) override { record ("dotDoubleClicked", band); }

    void record (const char* name, int band, float a = 0.0f, float b = 0.0f)
    {
        events.add (juce::String (name) + " " + juce::String (band) + " " + juce::String (a) + " " + juce::String (b));
    }

    juce::StringArray events;
    float lastFrequency = -1.0f, lastGain = -100.0f, lastQ = -1.0f;
};

void setCoefficients (FilterVis::Filter& filter, const juce::IIRCoefficients& c)
{
    filter.b0 = c.coefficients[0];
    filter.b1 = c.coefficients[1];
    filter.b2 = c.coefficients[2];
    filter.a0 = 1.0;
    filter.a1 = c.coefficients[3];
    filter.a2 = c.coefficients[4];
    filter.sampleRate = sampleRate;
}

// A display the size the EQ panel gives it, with four flat bands at 100 Hz, 500 Hz, 5 kHz and
// 12 kHz and a listener.
struct Display
{
    Display()
    {
        vis.setBounds (0, 0, 532, 224);
        vis.addListener (&listener);

        const float frequencies[] = { 100.0f, 500.0f, 5000.0f, 12000.0f };
        for (int band = 0; band < vis.numBands; ++band)
        {
            auto& filter = *vis.filters[band];
            filter.frequency = frequencies[band];
            filter.gain = 1.0f;
            filter.qNormalised = 0.5f;
            filter.colour = juce::Colours::red;
            setCoefficients (filter, juce::IIRCoefficients::makePeakFilter (sampleRate, frequencies[band], 0.8, 1.0));
            vis.positionDot (band);
        }

        listener.events.clear();
    }

    void setPeak (int band, float frequency, float gainDb)
    {
        auto& filter = *vis.filters[band];
        filter.frequency = frequency;
        filter.gain = juce::Decibels::decibelsToGain (gainDb);
        setCoefficients (filter, juce::IIRCoefficients::makePeakFilter (sampleRate, frequency, 0.8, filter.gain));
        vis.positionDot (band);
    }

    FilterVis vis;
    RecordingListener listener;
};
} // namespace

TEST (FilterVis, MapsFrequencyAndGainOntoTheDisplay)
{
    Display d;
    const auto& vis = d.vis;

    EXPECT_EQ (vis.frequencyToX (20.0f), 0);
    EXPECT_EQ (vis.frequencyToX (20000.0f), 532);
    EXPECT_EQ (vis.frequencyToX (632.456f), 266); // the geometric mean sits in the middle
    EXPECT_NEAR (vis.xToFrequency (532.0f), 20000.0f, 0.01f);

    // +-12 dB leave two pixels at the top and the bottom.
    EXPECT_FLOAT_EQ (vis.gainToY (12.0f), 2.0f);
    EXPECT_FLOAT_EQ (vis.gainToY (0.0f), 112.0f);
    EXPECT_FLOAT_EQ (vis.gainToY (-12.0f), 222.0f);
    EXPECT_FLOAT_EQ (vis.yToGain (57.0f), 6.0f);
    EXPECT_FLOAT_EQ (vis.yToGain (-50.0f), 12.0f);
    EXPECT_FLOAT_EQ (vis.yToGain (500.0f), -12.0f);

    // The dots' centres follow their band.
    EXPECT_EQ (d.vis.dots[0]->getBounds().getCentre(), juce::Point (vis.frequencyToX (100.0f), 112));
    EXPECT_EQ (d.vis.qHandles[0]->getBounds().getCentre(), juce::Point (vis.frequencyToX (100.0f), 112));
}

TEST (FilterVis, SumsTheEnabledBandsIntoTheTotalCurve)
{
    Display d;
    d.setPeak (1, 1000.0f, 6.0f);

    EXPECT_NEAR (d.vis.getBandResponseDb (1, 1000.0f), 6.0, 0.01);
    EXPECT_NEAR (d.vis.getTotalResponseDb (1000.0f), 6.0, 0.01);

    // Two equal peaks add up to +12 dB.
    d.setPeak (2, 1000.0f, 6.0f);
    EXPECT_NEAR (d.vis.getTotalResponseDb (1000.0f), 12.0, 0.01);

    // A disabled band leaves the total; with none left it is flat.
    d.vis.filters[2]->enabled = false;
    EXPECT_NEAR (d.vis.getTotalResponseDb (1000.0f), 6.0, 0.01);
    for (auto* filter : d.vis.filters)
        filter->enabled = false;
    EXPECT_DOUBLE_EQ (d.vis.getTotalResponseDb (1000.0f), 0.0);

    // A response of nothing is drawn at -100 dB, never lower.
    auto& silent = *d.vis.filters[0];
    silent.b0 = silent.b1 = silent.b2 = 0.0;
    EXPECT_DOUBLE_EQ (d.vis.getBandResponseDb (0, 1000.0f), FilterVis::floorDb);
}

TEST (FilterVis, DrawsAPeakWhereItsGainIs)
{
    Display d;
    d.setPeak (1, 1000.0f, 6.0f);
    d.vis.ghostCurvesEnabled = false;
    d.vis.analysersEnabled = false;

    const auto image = RenderTest::render (d.vis);
    // Clear of the band's dot and of the 1 kHz grid line; the peak is broad enough to be at
    // almost full height here.
    const auto x = d.vis.frequencyToX (1000.0f) + 10;
    // 6 dB is 6 * (224 - 4) / 24 = 55 px above the centre line.
    const auto peakY = 112 - 55;

    // The total curve passes through the peak's height in that column...
    int curveY = -1;
    for (int y = 0; y < 224; ++y)
        if (RenderTest::isNear (image.getPixelAt (x, y), juce::Colour (FilterVisColours::totalCurve), 40))
        {
            curveY = y;
            break;
        }
    EXPECT_NEAR (curveY, peakY, 2);

    // ...and the band's area is filled from there down to the 0 dB line, not beyond.
    EXPECT_GT (image.getPixelAt (x, 85).getRed(), 100);
    EXPECT_LT (image.getPixelAt (x, 128).getRed(), 40);
}

TEST (FilterVis, DotDragReportsFrequencyAndGainWithinTheDisplay)
{
    Display d;
    auto& dot = *d.vis.dots[1];

    // Past the right edge and the top: the centre stops at the edge, 20 kHz and +12 dB.
    EditorTest::dragCentreTo (dot, { 900, -300 });
    EXPECT_EQ (dot.getBounds().getCentre(), juce::Point (532, 0));
    EXPECT_FLOAT_EQ (d.listener.lastFrequency, 20000.0f);
    EXPECT_FLOAT_EQ (d.listener.lastGain, 12.0f);

    EditorTest::dragCentreTo (dot, { -50, 900 });
    EXPECT_FLOAT_EQ (d.listener.lastFrequency, 20.0f);
    EXPECT_FLOAT_EQ (d.listener.lastGain, -12.0f);

    EditorTest::dragCentreTo (dot, { 266, 57 });
    EXPECT_NEAR (d.listener.lastFrequency, 632.456f, 1.5f);
    EXPECT_NEAR (d.listener.lastGain, 6.0f, 1.0e-4f);

    EXPECT_TRUE (d.listener.events[0].startsWith ("dotDragStarted 1"));
    EXPECT_EQ (d.listener.events.strings.getLast(), "dotDragEnded 1 0 0");
}

TEST (FilterVis, DotWithoutGainStaysOnTheZeroLine)
{
    Display d;
    auto& dot = *d.vis.dots[0];
    dot.gainActive = false;
    dot.constrainer.gainActive = false;
    d.vis.positionDot (0);
    EXPECT_EQ (dot.getBounds().getCentre().y, 112);

    EditorTest::dragCentreTo (dot, { 300, 20 });
    EXPECT_EQ (dot.getBounds().getCentre(), juce::Point (300, 112));
    EXPECT_FLOAT_EQ (d.listener.lastGain, 0.0f);
}

TEST (FilterVis, QHandlesAndWheelStayWithinTheRange)
{
    Display d;
    auto& handles = *d.vis.qHandles[2];

    // Handle positions (top-left x inside the 120-px pair) and the q they report.
    const struct
    {
        bool left;
        int targetX;
        int expectedX;
        float expectedQ;
    } cases[] = {
        { true, 40, 40, 1.0f }, { true, 0, 0, 0.0f },      { true, 20, 20, 0.25f },   { true, 95, 40, 1.0f },
        { true, -30, 0, 0.0f }, { false, 70, 70, 1.0f },   { false, 110, 110, 0.0f }, { false, 90, 90, 0.25f },
        { false, 0, 70, 1.0f }, { false, 200, 110, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.left ? "left " : "right ") + juce::String (c.targetX));
        auto& handle = c.left ? handles.left : handles.right;
        EditorTest::drag (handle, { c.targetX, 30 });
        EXPECT_EQ (handle.getPosition(), juce::Point (c.expectedX, 0));
        EXPECT_FLOAT_EQ (d.listener.lastQ, c.expectedQ);
    }

    // Placing the pair for a q puts each handle where it reports that q.
    for (const auto q : { 0.0f, 0.3f, 0.64f, 1.0f })
    {
        handles.setQ (q);
        EXPECT_NEAR (handles.left.getQ(), q, 0.03f);
        EXPECT_NEAR (handles.right.getQ(), q, 0.03f);
        EXPECT_FLOAT_EQ (handles.leftX + handles.rightX, 120.0f); // symmetric about the dot
    }

    // The wheel adds its delta to the band's q, limited to 0..1, and reports the delta.
    auto& dot = *d.vis.dots[2];
    juce::MouseWheelDetails wheel{};
    const std::vector<std::pair<float, float>> wheelCases = { { 0.95f, 0.5f }, { 0.0f, -0.5f }, { 0.5f, 0.1f } };
    const float expected[] = { 1.0f, 0.0f, 0.6f };
    for (size_t i = 0; i < wheelCases.size(); ++i)
    {
        d.vis.filters[2]->qNormalised = wheelCases[i].first;
        wheel.deltaY = wheelCases[i].second;
        dot.mouseWheelMove (RenderTest::mouseEvent (dot, { 7.0f, 7.0f }), wheel);
        EXPECT_FLOAT_EQ (d.listener.lastQ, expected[i]);
        EXPECT_TRUE (d.listener.events.strings.getLast().endsWith (juce::String (wheel.deltaY)));
    }
}

TEST (FilterVis, SelectingADotShowsOnlyItsHandlesUntilTheBackgroundIsClicked)
{
    Display d;
    auto& vis = d.vis;

    EditorTest::click (*vis.dots[1]);
    for (int band = 0; band < vis.numBands; ++band)
    {
        EXPECT_EQ (vis.filters[band]->highlighted, band == 1);
        EXPECT_EQ (vis.qHandles[band]->isVisible(), band == 1);
    }
    // The dot lies above its own handles.
    EXPECT_GT (vis.getIndexOfChildComponent (vis.dots[1]), vis.getIndexOfChildComponent (vis.qHandles[1]));

    vis.mouseDown (RenderTest::mouseEvent (vis, { 10.0f, 10.0f }));
    for (int band = 0; band < vis.numBands; ++band)
    {
        EXPECT_FALSE (vis.filters[band]->highlighted);
        EXPECT_FALSE (vis.qHandles[band]->isVisible());
    }

    // A double-click reports the band and deselects it.
    EditorTest::doubleClick (*vis.dots[3]);
    EXPECT_TRUE (d.listener.events.contains ("dotDoubleClicked 3 0 0"));
    EXPECT_FALSE (vis.qHandles[3]->isVisible());
}

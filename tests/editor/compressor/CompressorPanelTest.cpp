/*
 * Drives a CompressorPanel attached to a real, prepared processor. The tests cover the knobs'
 * captions, suffixes, positions and parameter attachments, and the bypass buttons in both
 * directions. They check the reduction meters and graphs as timerCallback reads them after audio
 * has passed through the processor, and the graphs following parameter broadcasts. They also check
 * the mid/side versus left/right texts, and the link that moves the other channel's matching knob
 * during a drag. Host-side parameter changes reach the panel through the message loop, so several
 * checks pump messages until a condition holds instead of asserting at once.
 */
#include "editor/compressor/CompressorPanel.h"
#include "editor/PanelTestSupport.h"
#include "parameters/ParameterIds.h"
#include "state/StateProperties.h"
#include "support/MessagePump.h"
#include "support/RenderTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
using namespace ParameterIds;

struct CompressorPanelTest : ::testing::Test
{
    CompressorPanelTest()
    {
        processor.prepareToPlay (44100.0, PanelTest::SignalPlayer::blockSize);
        // These are the bounds the editor gives the panel, below its 85-pixel header, so the knob
        // positions checked later are in the editor's coordinates.
        panel.setBounds (0, 85, 566, 441);
    }

    ~CompressorPanelTest() override { processor.releaseResources(); }

    // A drag as the slider reports it: drag start, a value change, drag end.
    static void drag (SliderMox& knob, double to)
    {
        // The press and release open and close a drag gesture around a synchronous value change;
        // the link test depends on that gesture being open.
        knob.mouseDown (RenderTest::mouseEvent (knob, { 30.0f, 25.0f }));
        knob.setValue (to, juce::sendNotificationSync);
        knob.mouseUp (RenderTest::mouseEvent (knob, { 30.0f, 25.0f }));
    }

    void setLinked (bool linked)
    {
        processor.parameters.state.setProperty (StateProperties::knobsLinked,
                                                linked ? StateProperties::linked : StateProperties::unlinked, nullptr);
    }

    // This dereferences without a check, so it is only used for compressor fields the first test
    // has shown to exist.
    SliderMox& knob (int channel, int field) { return *panel.findKnob (compressor (channel, field)); }

    MoxduovexAudioProcessor processor;
    CompressorPanel panel{ processor };
};
} // namespace

TEST_F (CompressorPanelTest, KnobsCarryTheirCaptionsSuffixesAndParameters)
{
    struct Case
    {
        int field;
        const char* caption;
        const char* suffix;
    };

    const Case cases[] = {
        { compressorThreshold, "Threshold", "dB" },
        { compressorRatio, "Ratio", ":1" },
        { compressorAttack, "Attack", "ms" },
        { compressorRelease, "Release", "ms" },
        { compressorKnee, "Knee", "db" },
        { compressorMakeup, "Makeup", "dB" },
        { compressorMix, "Mix", "%" },
    };

    // Only channel 1 is moved, so channel 0's ratio keeps its value of 1.0 and the two read-outs
    // can be told apart.
    PanelTest::setParameter (processor, compressor (1, compressorRatio), 4.0f);

    for (int channel = 0; channel < 2; ++channel)
        for (const auto& c : cases)
        {
            auto* k = panel.findKnob (compressor (channel, c.field));
            ASSERT_NE (k, nullptr) << c.caption;
            EXPECT_EQ (k->getName(), compressor (channel, c.field));
            EXPECT_EQ (k->label.getText(), c.caption);
            EXPECT_EQ (k->getTextValueSuffix(), c.suffix) << c.caption;
            EXPECT_EQ (k->getNumDecimalPlacesToDisplay(), 1);
            EXPECT_TRUE (k->isVisible());
        }

    // Attached: the knob follows its parameter and its read-out shows the parameter's text.
    EXPECT_DOUBLE_EQ (knob (1, compressorRatio).getValue(), 4.0);
    // The read-out uses one decimal place and the ":1" suffix.
    EXPECT_EQ (knob (1, compressorRatio).labelDynamic.getText(), "4.0:1");
    EXPECT_DOUBLE_EQ (knob (0, compressorRatio).getValue(), 1.0);

    // The detector's high pass, labelled like its neighbours, reads "Off" at its lowest value.
    PanelTest::setParameter (processor, compressorHighPasses[1], 150.0f);
    for (int channel = 0; channel < 2; ++channel)
    {
        auto* k = panel.findKnob (compressorHighPasses[channel]);
        ASSERT_NE (k, nullptr);
        EXPECT_EQ (k->getName(), compressorHighPasses[channel]);
        EXPECT_EQ (k->label.getText(), "High Pass");
        EXPECT_EQ (k->getTextValueSuffix(), "Hz");
        EXPECT_TRUE (k->isVisible());
        // Channel 0 stays at the bottom of its range, which reads "Off" rather than a frequency.
        EXPECT_EQ (k->labelDynamic.getText(), channel == 0 ? "Off" : "150.0Hz");
    }
    // The range runs from 20 to 500 Hz on a logarithmic travel: sqrt(20 × 500) = 100 at the
    // half-way point.
    EXPECT_NEAR (panel.findKnob (compressorHighPasses[1])->getValue(), 150.0, 1.0e-3);
    // Half-way along the knob's travel is the geometric middle of 20 and 500 Hz.
    EXPECT_NEAR (panel.findKnob (compressorHighPasses[0])->proportionOfLengthToValue (0.5), 100.0, 1.0e-3);
}

TEST_F (CompressorPanelTest, KnobsSitInTwoRowsOfFourColumnsWithTheHighPassInTheSecondRow)
{
    // Threshold, Ratio, Attack, Release above; Knee, Makeup, Mix, High Pass below, in the same
    // columns; no knob overlaps another.
    const int columns[2][4] = { { 10, 77, 145, 212 }, { 292, 359, 426, 494 } };
    const int upper[] = { compressorThreshold, compressorRatio, compressorAttack, compressorRelease };
    const int lower[] = { compressorKnee, compressorMakeup, compressorMix };
    juce::Array<juce::Rectangle<int>> placed;

    for (int channel = 0; channel < 2; ++channel)
    {
        for (int k = 0; k < 4; ++k)
        {
            const auto& expected = k < 3 ? knob (channel, lower[k]) : *panel.findKnob (compressorHighPasses[channel]);
            // Rows start at y 295 and 366, and each knob is 60 by 69, which leaves 2 pixels
            // between the rows.
            EXPECT_EQ (knob (channel, upper[k]).getBounds(), juce::Rectangle<int> (columns[channel][k], 295, 60, 69));
            EXPECT_EQ (expected.getBounds(), juce::Rectangle<int> (columns[channel][k], 366, 60, 69));
            placed.add (knob (channel, upper[k]).getBounds(), expected.getBounds());
        }
    }

    // Every pair of the 16 placed rectangles is checked, across both channels.
    for (int a = 0; a < placed.size(); ++a)
        for (int b = a + 1; b < placed.size(); ++b)
            EXPECT_FALSE (placed[a].intersects (placed[b])) << a << " and " << b;
}

TEST_F (CompressorPanelTest, BypassButtonsDriveTheirCompressorsBypass)
{
    EXPECT_EQ (panel.getBypassButton (0).getName(), "BypassButtonMid");
    EXPECT_EQ (panel.getBypassButton (1).getName(), "BypassButtonSide");

    // The button writes only its own channel's bypass parameter; the mid bypass stays at 0.
    panel.getBypassButton (1).setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (PanelTest::parameterValue (processor, bypassSideCompressor), 1.0f);
    EXPECT_EQ (PanelTest::parameterValue (processor, bypassMidCompressor), 0.0f);

    // A host-side change to the parameter flips the matching button.
    PanelTest::setParameter (processor, bypassMidCompressor, 1.0f);
    EXPECT_TRUE (panel.getBypassButton (0).getToggleState());
}

TEST_F (CompressorPanelTest, BypassedCompressorShowsNoReductionAndItsShadingFallsBack)
{
    // The compressor's own bypass and the whole channel's bypass both count.
    for (const auto* bypassId : { bypassSideCompressor, bypassSide })
    {
        // Each bypass identifier gets a fresh processor and panel, so the previous case's bypass
        // and decayed meters do not carry over.
        MoxduovexAudioProcessor p;
        p.prepareToPlay (44100.0, PanelTest::SignalPlayer::blockSize);
        CompressorPanel compressorPanel (p);
        PanelTest::SignalPlayer player (p, PanelTest::testSignal);

        // These settings mean a -40 dB threshold at 8:1, so the test signal is well above the
        // threshold and the side compressor clearly reduces it.
        PanelTest::setParameter (p, compressor (1, compressorThreshold), 40.0f);
        PanelTest::setParameter (p, compressor (1, compressorRatio), 8.0f);

        for (int tick = 0; tick < 5; ++tick)
        {
            player.play (PanelTest::SignalPlayer::samplesPerTick);
            compressorPanel.timerCallback();
        }

        const auto& meter = compressorPanel.getReductionMeter (1);
        const auto& graph = compressorPanel.getGraph (1);
        // The meter level is a gain, where 1 means no reduction, so below 0.5 means more than 6 dB
        // of reduction. The graph level is in dB.
        ASSERT_LT (meter.level, 0.5f) << bypassId;
        ASSERT_GT (graph.level, -40.0f) << bypassId;

        PanelTest::setParameter (p, bypassId, 1.0f);

        // Each tick: the meter recovers a fifth of the way to no reduction, the shading keeps 0.8
        // of its distance above -96 dB.
        for (int tick = 0; tick < 3; ++tick)
        {
            const auto meterBefore = meter.level;
            const auto graphBefore = graph.level;
            compressorPanel.timerCallback();
            // For example, a meter at 0.4 rises to 1 - 0.6 × 0.8 = 0.52, and a graph at -20 dB
            // falls to -96 + 76 × 0.8 = -35.2 dB.
            EXPECT_FLOAT_EQ (meter.level, 1.0f - (1.0f - meterBefore) * 0.8f) << bypassId;
            EXPECT_FLOAT_EQ (graph.level, -96.0f + (graphBefore + 96.0f) * 0.8f) << bypassId;
        }

        // After about 100 more ticks, 0.8 raised to that power leaves no visible remainder, so
        // both the meter and the shading collapse to zero pixels.
        for (int tick = 0; tick < 100; ++tick)
            compressorPanel.timerCallback();

        EXPECT_EQ (meter.pixelOffsetFor (meter.level), 0) << "no bar";
        EXPECT_EQ (graph.positionOf (graph.level), 0) << "nothing shaded";
        EXPECT_EQ (compressorPanel.getReductionMeter (0).pixelOffsetFor (compressorPanel.getReductionMeter (0).level),
                   0)
            << "the mid compressor, at ratio 1, reduces nothing";

        p.releaseResources();
    }
}

TEST_F (CompressorPanelTest, GraphsFollowTheirCompressorsBroadcasts)
{
    PanelTest::setParameter (processor, compressor (0, compressorThreshold), 35.0f);
    PanelTest::setParameter (processor, compressor (0, compressorRatio), 2.0f);

    // The graph updates from the compressor's broadcast, not from the parameter call, so the test
    // must pump messages before it sees threshold -35 dB at column 113.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return panel.getGraph (0).thresholdX == 113; }));
    EXPECT_EQ (panel.getGraph (0).curvePoints.back(), juce::Point<float> (226.0f, 56.5f));
    // Channel 1 still has its 0 dB threshold, at column 226.
    EXPECT_EQ (panel.getGraph (1).thresholdX, 226);

    PanelTest::setParameter (processor, compressor (1, compressorKnee), 10.0f);
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return panel.getGraph (1).kneeStartX == 210; }));
    // Channel 0 has no knee, so its knee starts at its threshold column, 113.
    EXPECT_EQ (panel.getGraph (0).kneeStartX, 113);
}

TEST_F (CompressorPanelTest, ModeChangesTitlesAndLettersButNotTheKnobs)
{
    EXPECT_EQ (panel.getTitle (0), "MID COMPRESSOR");
    EXPECT_EQ (panel.getTitle (1), "SIDE COMPRESSOR");
    EXPECT_EQ (panel.getLetter (0), "M");
    EXPECT_EQ (panel.getLetter (1), "S");

    // Passing false switches the panel to left/right texts. The knobs keep their mid/side
    // parameter identifiers, as the name check below shows.
    panel.updateModeTexts (false);
    EXPECT_EQ (panel.getTitle (0), "LEFT COMPRESSOR");
    EXPECT_EQ (panel.getTitle (1), "RIGHT COMPRESSOR");
    EXPECT_EQ (panel.getLetter (0), "L");
    EXPECT_EQ (panel.getLetter (1), "R");
    EXPECT_NE (panel.findKnob (compressor (0, compressorRatio)), nullptr);
    EXPECT_EQ (knob (1, compressorRatio).getName(), "paramSideCompressorRatio");

    // A panel opened in L-R mode starts with the L-R texts.
    PanelTest::setParameter (processor, mode, 1.0f);
    // A panel reads the mode parameter when it is constructed.
    CompressorPanel opened (processor);
    EXPECT_EQ (opened.getTitle (1), "RIGHT COMPRESSOR");
}

TEST_F (CompressorPanelTest, LinkedDragMovesTheSameKnobOfTheOtherChannelByTheSameOffset)
{
    struct Case
    {
        const char* name;
        bool linked;
        int draggedChannel;
        double draggedFrom, draggedTo;
        double partnerFrom, partnerTo;
    };

    // The partner moves by the dragged knob's offset, not to its value: +2 takes 3 to 5. In the
    // clamped case, 19 + 2 stops at the ratio's top of 20.
    const Case cases[] = {
        { "linked", true, 0, 2.0, 4.0, 3.0, 5.0 },
        { "linked, from channel 1", true, 1, 3.0, 5.0, 2.0, 4.0 },
        { "linked, partner clamped at its top", true, 0, 2.0, 4.0, 19.0, 20.0 },
        { "unlinked", false, 0, 2.0, 4.0, 3.0, 3.0 },
    };

    for (const auto& c : cases)
    {
        const auto partnerChannel = 1 - c.draggedChannel;
        PanelTest::setParameter (processor, compressor (c.draggedChannel, compressorRatio), (float)c.draggedFrom);
        PanelTest::setParameter (processor, compressor (partnerChannel, compressorRatio), (float)c.partnerFrom);
        setLinked (c.linked);

        drag (knob (c.draggedChannel, compressorRatio), c.draggedTo);

        const auto partnerId = compressor (partnerChannel, compressorRatio);
        // The partner knob moves synchronously, but its parameter only changes once messages are
        // pumped.
        EXPECT_DOUBLE_EQ (knob (partnerChannel, compressorRatio).getValue(), c.partnerTo) << c.name;
        EXPECT_TRUE (TestSupport::pumpMessagesUntil (
            [&] { return PanelTest::parameterValue (processor, partnerId) == (float)c.partnerTo; }, 500))
            << c.name;
        EXPECT_EQ (PanelTest::parameterValue (processor, compressor (c.draggedChannel, compressorRatio)),
                   (float)c.draggedTo)
            << c.name;

        // Only the same control is linked.
        EXPECT_EQ (PanelTest::parameterValue (processor, compressor (partnerChannel, compressorAttack)), 10.0f);
    }

    // The detector's high pass is linked like the rest, by the same offset in hertz.
    setLinked (true);
    PanelTest::setParameter (processor, compressorHighPasses[1], 100.0f);
    // Channel 0's high pass starts at its lowest value, 20 Hz, so dragging it to 150 is an offset
    // of 130 Hz, which takes the partner from 100 to 230 Hz.
    drag (*panel.findKnob (compressorHighPasses[0]), 150.0);
    EXPECT_TRUE (TestSupport::pumpMessagesUntil (
        [&] { return std::abs (PanelTest::parameterValue (processor, compressorHighPasses[1]) - 230.0f) < 0.01f; },
        500))
        << PanelTest::parameterValue (processor, compressorHighPasses[1]);

    // After the drag, the link is gone: setting a knob otherwise moves nothing else.
    setLinked (true);
    // No press or release surrounds this change, so no drag gesture is open. Channel 1's ratio
    // therefore keeps the 3.0 set in the unlinked case.
    knob (0, compressorRatio).setValue (6.0, juce::sendNotificationSync);
    TestSupport::pumpMessages (30);
    EXPECT_EQ (PanelTest::parameterValue (processor, compressor (1, compressorRatio)), 3.0f);
}

#include "editor/meters/MetersPanel.h"
#include "editor/PanelTestSupport.h"
#include "editor/compressor/CompressorPanel.h"
#include "parameters/ParameterIds.h"
#include "support/RenderTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
struct MetersPanelTest : ::testing::Test
{
    MetersPanelTest()
    {
        processor.prepareToPlay (44100.0, PanelTest::SignalPlayer::blockSize);
        panel.setBounds (0, 0, 422, 254);
    }

    ~MetersPanelTest() override { processor.releaseResources(); }

    void tick (int count = 1)
    {
        for (int i = 0; i < count; ++i)
            panel.timerCallback();
    }

    MoxduovexAudioProcessor processor;
    MetersPanel panel{ processor };
    PanelTest::SignalPlayer player{ processor, PanelTest::testSignal };
};
} // namespace

TEST_F (MetersPanelTest, ScaleLabelsSitAtTheMetersOwnPositions)
{
    const std::array<int, 7> expected{ 7, 25, 44, 81, 118, 155, 192 };
    EXPECT_EQ (panel.scalePositions, expected);
}

TEST_F (MetersPanelTest, StoppedTransportLetsTheBarsFallAndTheGoniometerStay)
{
    player.play (PanelTest::SignalPlayer::samplesPerTick);
    tick();

    LevelMeter* meters[] = { &panel.midMeter, &panel.sideMeter, &panel.leftMeter, &panel.rightMeter };
    float levels[4];

    for (size_t m = 0; m < 4; ++m)
    {
        EXPECT_GT (meters[m]->level, 0.05f) << m;
        levels[m] = meters[m]->level;
    }

    ASSERT_FALSE (panel.goniometer.needsData);
    const auto bins = panel.goniometer.displayedBins;
    const auto correlation = panel.goniometer.correlation;
    (void)RenderTest::render (panel.goniometer); // on screen: the next snapshot may come

    // No blocks: every feed reads 0, so each bar falls by 0.8 per tick; peaks hold.
    tick();

    for (size_t m = 0; m < 4; ++m)
    {
        EXPECT_FLOAT_EQ (meters[m]->level, levels[m] * 0.8f) << m;
        EXPECT_FLOAT_EQ (meters[m]->peak, levels[m]) << m;
    }

    EXPECT_TRUE (panel.goniometer.needsData) << "no fresh snapshot was there to take";
    EXPECT_EQ (panel.goniometer.displayedBins, bins);
    EXPECT_EQ (panel.goniometer.correlation, correlation);
}

TEST_F (MetersPanelTest, TakesASnapshotOnlyOnceThePreviousOneWasPainted)
{
    player.play (PanelTest::SignalPlayer::samplesPerTick);
    tick();
    const auto bins = panel.goniometer.displayedBins;

    // Not painted yet: later audio waits in the processor's store.
    player.play (PanelTest::SignalPlayer::samplesPerTick);
    player.signal = [] (int) { return std::pair<float, float> (0.9f, 0.9f); };
    player.play (PanelTest::SignalPlayer::samplesPerTick);
    tick();
    EXPECT_EQ (panel.goniometer.displayedBins, bins);

    (void)RenderTest::render (panel.goniometer);
    tick();
    EXPECT_NE (panel.goniometer.displayedBins, bins);
}

// A stopped transport or a hidden editor costs the timers their checks and nothing more: once the
// displays rest, no repaint reaches the window.
TEST_F (MetersPanelTest, IdleDisplaysStopRepainting)
{
    PanelTest::CountingWindow window ({ 0, 0, 987, 526 });
    CompressorPanel compressorPanel (processor);
    window.addAndMakeVisible (panel);
    window.addAndMakeVisible (compressorPanel);
    compressorPanel.setBounds (0, 85, 566, 441);
    panel.setBounds (565, 85, 422, 254);

    const auto tickBoth = [&] (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            panel.timerCallback();
            compressorPanel.timerCallback();
        }
    };

    PanelTest::setParameter (processor, ParameterIds::compressor (0, ParameterIds::compressorThreshold), 30.0f);
    PanelTest::setParameter (processor, ParameterIds::compressor (0, ParameterIds::compressorRatio), 4.0f);

    for (int i = 0; i < 10; ++i)
    {
        player.play (PanelTest::SignalPlayer::samplesPerTick);
        tickBoth (1);
        (void)RenderTest::render (panel.goniometer);
    }

    window.repaints = 0;
    tickBoth (1);
    EXPECT_GT (window.repaints, 0) << "moving displays repaint";

    // Transport stopped: the meters fall to their floor, the compressor displays come to rest.
    tickBoth (150);
    window.repaints = 0;
    tickBoth (100);
    EXPECT_EQ (window.repaints, 0);

    // Audio running while the editor is hidden: nothing reaches the window either.
    window.setVisible (false);
    window.repaints = 0;

    for (int i = 0; i < 10; ++i)
    {
        player.play (PanelTest::SignalPlayer::samplesPerTick);
        tickBoth (1);
    }

    EXPECT_EQ (window.repaints, 0);
}

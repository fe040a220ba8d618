#include "editor/PanelTestSupport.h"
#include "editor/compressor/CompressorPanel.h"
#include "editor/global/GlobalPanel.h"
#include "editor/meters/MetersPanel.h"
#include "parameters/ParameterIds.h"
#include "support/RenderTestHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// The compressor page and the right-hand column as the editor lays them out, without the navbar
// and the tab row above them (the editor's y = 85 is y = 0 here).
class PanelsBoard : public juce::Component
{
public:
    explicit PanelsBoard (MoxduovexAudioProcessor& processor) :
        compressorPanel (processor), metersPanel (processor), globalPanel (processor)
    {
        setOpaque (true);
        setSize (987, 441);
        addAndMakeVisible (compressorPanel);
        addAndMakeVisible (metersPanel);
        addAndMakeVisible (globalPanel);
        compressorPanel.setBounds (0, 0, 566, 441);
        metersPanel.setBounds (565, 0, 422, 254);
        globalPanel.setBounds (566, 254, 421, 187);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff1a1b1b)); }

    CompressorPanel compressorPanel;
    MetersPanel metersPanel;
    GlobalPanel globalPanel;
};

bool writePng (const juce::Image& image, const juce::File& file)
{
    (void)file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}
} // namespace

// Renders the panels under a test signal through a prepared processor and checks that everything
// that should move did. With MOXDUOVEX_PANELS_PICTURE set to a file name it also writes the
// picture there (docs/compressor-panels.png is made this way).
TEST (PanelsPicture, CompressorPageAndRightColumnUnderSignal)
{
    using namespace ParameterIds;
    RenderTest::ScopedDefaultLook defaultLook;

    MoxduovexAudioProcessor processor;
    processor.prepareToPlay (44100.0, PanelTest::SignalPlayer::blockSize);

    PanelTest::setParameter (processor, compressor (0, compressorThreshold), 24.0f);
    PanelTest::setParameter (processor, compressor (0, compressorRatio), 4.0f);
    PanelTest::setParameter (processor, compressor (0, compressorKnee), 8.0f);
    PanelTest::setParameter (processor, compressor (0, compressorMakeup), 6.0f);
    PanelTest::setParameter (processor, compressor (1, compressorThreshold), 30.0f);
    PanelTest::setParameter (processor, compressor (1, compressorRatio), 2.0f);
    PanelTest::setParameter (processor, compressor (1, compressorMix), 70.0f);
    PanelTest::setParameter (processor, midDrive, 3.0f);
    PanelTest::setParameter (processor, midPan, -30.0f);
    PanelTest::setParameter (processor, sideOutGain, -4.5f);

    PanelsBoard board (processor);
    PanelTest::SignalPlayer player (processor, PanelTest::testSignal);

    // A second of signal, then a quieter stretch so the bars fall below their held peaks.
    for (int tick = 0; tick < 64; ++tick)
    {
        if (tick == 60)
            player.signal = [] (int i)
            {
                const auto [l, r] = PanelTest::testSignal (i);
                return std::pair<float, float> (l * 0.15f, r * 0.15f);
            };

        player.play (PanelTest::SignalPlayer::samplesPerTick);
        board.metersPanel.timerCallback();
        board.compressorPanel.timerCallback();
        (void)RenderTest::render (board.metersPanel.goniometer); // its paint asks for the next snapshot
    }

    const auto image = board.createComponentSnapshot (board.getLocalBounds(), true, 2.0f);

    EXPECT_GT (board.metersPanel.leftMeter.level, 0.01f);
    EXPECT_GT (board.metersPanel.leftMeter.peak, board.metersPanel.leftMeter.level);
    EXPECT_LT (board.compressorPanel.getReductionMeter (0).level, 0.9f);
    EXPECT_GT (board.compressorPanel.getGraph (0).level, -70.0f);
    EXPECT_NE (board.metersPanel.goniometer.radiusScale, 0.0f);

    if (const auto* path = std::getenv ("MOXDUOVEX_PANELS_PICTURE"))
    {
        EXPECT_TRUE (writePng (image, juce::File::getCurrentWorkingDirectory().getChildFile (path)));
    }

    processor.releaseResources();
}

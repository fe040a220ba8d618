/*
 * Builds the meters panel. It configures the four level meters alike, lays them out with the
 * goniometer at fixed pixel positions, and on every timer tick pulls the processor's peaks and
 * goniometer snapshots into them. Scale labels are placed from the mid meter's dB-to-pixel
 * mapping, which fits all four meters because they share height and settings.
 */
#include "editor/meters/MetersPanel.h"

#include "editor/look/Fonts.h"
#include "editor/look/Palette.h"
#include "plugin/MoxduovexAudioProcessor.h"

namespace
{
void configureLevelMeter (LevelMeter& meter)
{
    meter.inverted = false;
    meter.showPeak = true;
    meter.minDb = -65.0f;
    meter.clipHeight = 4;
    meter.clipAreaHeight = 7;
    meter.clipAreaColour = colourBackground;
    meter.backgroundColour = colourPanel;
    meter.barColour = colourTextBright;
    meter.level = 0.0f;
    meter.peak = 0.0f;
}
} // namespace

MetersPanel::MetersPanel (MoxduovexAudioProcessor& processorToUse) : processor (processorToUse)
{
    for (auto* meter : { &midMeter, &sideMeter, &leftMeter, &rightMeter })
        configureLevelMeter (*meter);

    for (auto* child :
         std::initializer_list<juce::Component*>{ &goniometer, &midMeter, &sideMeter, &leftMeter, &rightMeter })
    {
        // Each child fills its whole bounds in paint, so marking it opaque spares the panel from
        // repainting behind it.
        child->setOpaque (true);
        addAndMakeVisible (child);
    }

    startTimer (timerIntervalMs);
}

MetersPanel::~MetersPanel() { stopTimer(); }

//==============================================================================
void MetersPanel::resized()
{
    goniometer.setBounds (0, 14, 305, 226);
    midMeter.setBounds (321, 14, 14, 208);
    sideMeter.setBounds (337, 14, 14, 208);
    leftMeter.setBounds (375, 14, 14, 208);
    rightMeter.setBounds (391, 14, 14, 208);

    // After the meters, so that their own mapping is current.
    for (size_t k = 0; k < scaleValues.size(); ++k)
        scalePositions[k] = midMeter.pixelOffsetForDb ((float)-scaleValues[k]);
}

void MetersPanel::paint (juce::Graphics& g)
{
    g.fillAll (colourBackground);

    g.setColour (colourTextBright);
    g.setFont (makeCondensedFont (12.0f));
    g.drawText ("M", 318, 226, 20, 20, juce::Justification::centred);
    g.drawText ("S", 334, 226, 20, 20, juce::Justification::centred);
    g.drawText ("L", 372, 226, 20, 20, juce::Justification::centred);
    g.drawText ("R", 388, 226, 20, 20, juce::Justification::centred);

    g.setColour (colourScaleText);
    g.setFont (makeCondensedFont (11.0f));

    for (size_t k = 0; k < scaleValues.size(); ++k)
    {
        const auto isTop = k == 0;
        // scaleValues hold dB below full scale as positive numbers, so every label but the top one
        // gets a minus sign.
        const auto text = isTop ? juce::String ("0") : "-" + juce::String (scaleValues[k]);
        g.drawText (text, 348, scalePositions[k] + (isTop ? 8 : 6), 30, 20, juce::Justification::centred);
    }
}

void MetersPanel::timerCallback()
{
    // A new snapshot only once the previous one is on screen; until then the processor keeps
    // collecting into the same store.
    if (goniometer.needsData && processor.takeGoniometerSnapshot (goniometer.samplePairs))
    {
        // This is cleared before renderSnapshot because renderSnapshot sets it back to true at
        // once when the picture did not change. Clearing it afterwards would stall snapshots until
        // some other paint came.
        goniometer.needsData = false;
        goniometer.renderSnapshot();
    }

    // One setLevel per tick is what advances each meter's fall and hold, so a held peak lasts
    // holdTicks ticks: 30 * 34 ms, about one second.
    midMeter.setLevel (processor.takeMeterPeakMid());
    sideMeter.setLevel (processor.takeMeterPeakSide());
    leftMeter.setLevel (processor.takeMeterPeakLeft());
    rightMeter.setLevel (processor.takeMeterPeakRight());
}

#pragma once

#include "editor/meters/Goniometer.h"
#include "editor/meters/LevelMeter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class MoxduovexAudioProcessor;

// The upper half of the editor's right-hand column: the goniometer with its correlation strip and
// four level meters, Mid and Side (the processing channels before the pan) and Left and Right (the
// output), with one dB scale between the pairs. No controls.
//
// A 34 ms timer pulls the processor's meter feeds and goniometer snapshots. It runs as long as the
// panel exists; while nothing moves (transport stopped, editor hidden) a tick repaints nothing.
class MetersPanel : public juce::Component, public juce::Button::Listener, public juce::Timer
{
public:
    explicit MetersPanel (MoxduovexAudioProcessor& processorToUse);
    ~MetersPanel() override;

    void resized() override;
    void paint (juce::Graphics&) override;
    void timerCallback() override;
    void buttonClicked (juce::Button*) override {}

    static constexpr int timerIntervalMs = 34;

    Goniometer goniometer;
    LevelMeter midMeter, sideMeter, leftMeter, rightMeter;

    static constexpr int numScaleValues = 7;
    std::array<int, numScaleValues> scaleValues{ 0, 6, 12, 24, 36, 48, 60 };
    std::array<int, numScaleValues> scalePositions{};

private:
    MoxduovexAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MetersPanel)
};

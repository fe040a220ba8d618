#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MoxduovexAudioProcessor;

// Placeholder until the real panel lands: an empty component with the interface the editor uses.
class GlobalPanel : public juce::Component
{
public:
    explicit GlobalPanel (MoxduovexAudioProcessor& processorToUse);

    // Words for the two channels in the knob names: "Mid"/"Side" or "Left"/"Right".
    juce::String midWord{ "Mid" }, sideWord{ "Side" };
    void updateModeTexts();

private:
    MoxduovexAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalPanel)
};

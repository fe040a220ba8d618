#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MoxduovexAudioProcessor;

// Placeholder until the real panel lands: an empty component with the interface the editor uses.
class CompressorPanel : public juce::Component
{
public:
    explicit CompressorPanel (MoxduovexAudioProcessor& processorToUse);

    // Titles and channel letters for M-S (true) or L-R (false).
    void updateModeTexts (bool msMode);

private:
    MoxduovexAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompressorPanel)
};

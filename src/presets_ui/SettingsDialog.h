#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MoxduovexAudioProcessor;

// Placeholder until the real panel lands: an empty component with the interface the editor uses.
class SettingsDialog : public juce::Component
{
public:
    explicit SettingsDialog (MoxduovexAudioProcessor& processorToUse);

    // Re-reads the settings and the version before the dialog is shown.
    void refreshControls();

private:
    MoxduovexAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsDialog)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MoxduovexAudioProcessor;

// Placeholder until the real panel lands: an empty component with the interface the editor uses.
class Navbar : public juce::Component
{
public:
    explicit Navbar (MoxduovexAudioProcessor& processorToUse);

private:
    MoxduovexAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Navbar)
};

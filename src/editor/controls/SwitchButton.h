#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A pill-shaped two-state switch whose knob sits at the left end when off and at the right end when
// on. The owner makes clicks toggle it and attaches it to its parameter.
class SwitchButton : public juce::Button
{
public:
    SwitchButton();

    void resized() override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchButton)
};

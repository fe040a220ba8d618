#pragma once

#include "dsp/eq/EqBandType.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <optional>

// Shows an EQ band's filter type as a small curve in the band colour. It never changes the type
// itself: its click goes to the EQ panel, which opens the type popup.
class FilterTypeButton : public juce::Button
{
public:
    FilterTypeButton (const juce::String& name, juce::Colour colour);

    // Shows the icon of a type; no type (a selector with nothing chosen) shows nothing.
    void setFilterType (std::optional<EqBands::Type> type);

    // The icons are the picture; the button itself draws nothing.
    void paintButton (juce::Graphics&, bool, bool) override {}

    static constexpr int iconWidth = 34;
    static constexpr int iconHeight = 19;

    // One icon per type, in the order of their numbers.
    std::array<std::unique_ptr<juce::Drawable>, EqBands::numTypes> typeIcons;
    juce::Colour colour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterTypeButton)
};

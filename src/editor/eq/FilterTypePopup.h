#pragma once

#include "dsp/eq/EqBandType.h"
#include "editor/look/LookAndFeelVariants.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class MoxduovexAudioProcessor;

// The five filter types of one EQ band stacked in a call-out box: choosing one writes the band's
// Type parameter and closes the box.
class FilterTypePopup : public juce::Component, public juce::Button::Listener
{
public:
    // typeParameterID is the band's Type parameter; editorScale the editor's current scale, which
    // the popup follows so it matches the editor's size on screen.
    FilterTypePopup (MoxduovexAudioProcessor& processorToUse, const juce::String& typeParameterID,
                     juce::Colour bandColour, float editorScale);
    ~FilterTypePopup() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    // Closes the box and lets go of the processor: whatever is clicked afterwards writes nothing.
    void dismiss();

    // Opens a popup as a desktop-level call-out box pointing at the given screen area; the box owns
    // the popup and deletes it when it closes.
    static void launch (std::unique_ptr<FilterTypePopup> popup, juce::Rectangle<int> screenArea);

    // One button per type, in the order of their numbers.
    static constexpr int numTypes = EqBands::numTypes;
    // The buttons' names, in type order ("High Pass" .. "Low Pass").
    static const std::array<const char*, numTypes> buttonNames;
    // The normalised Type value each button writes; 0.3 and 0.7 land on the shelves.
    static constexpr std::array<float, numTypes> typeValues{ 0.0f, 0.3f, 0.5f, 0.7f, 1.0f };

    MoxduovexAudioProcessor* processor = nullptr;
    juce::String typeParameterID;
    float scale = 1.0f;
    std::array<std::unique_ptr<juce::Drawable>, numTypes> icons;
    std::array<std::unique_ptr<juce::DrawableButton>, numTypes> buttons;
    juce::Colour colour;
    LookAndFeelFilterTypePopupButton buttonLookAndFeel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterTypePopup)
};

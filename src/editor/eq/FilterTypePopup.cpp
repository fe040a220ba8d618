/*
 * Builds five icon buttons inside a call-out box, one per filter type in type order. A click
 * writes that type's normalised value to the band's Type parameter through the edit history and
 * closes the box. dismiss clears the processor pointer first, so a click that arrives later only
 * closes the box.
 */
#include "editor/eq/FilterTypePopup.h"

#include "editor/look/Icons.h"
#include "editor/look/Palette.h"
#include "plugin/MoxduovexAudioProcessor.h"

#include <cmath>

// Component names of the buttons, indexed by type number like icons and buttons.
const std::array<const char*, FilterTypePopup::numTypes> FilterTypePopup::buttonNames{
    "curveHighPassButton", "curveLowShelfButton", "curvePeakButton", "curveHighShelfButton", "curveLowPassButton"
};

FilterTypePopup::FilterTypePopup (MoxduovexAudioProcessor& processorToUse, const juce::String& parameterID,
                                  juce::Colour bandColour, float editorScale) :
    processor (&processorToUse),
    typeParameterID (parameterID), scale (editorScale), colour (bandColour)
{
    for (const auto type : EqBands::allTypes)
    {
        const auto slot = (size_t)EqBands::indexOf (type);
        auto& icon = icons[slot];
        icon = Icons::create (Icons::forFilterType (type), colour);

        auto& button = buttons[slot];
        button = std::make_unique<juce::DrawableButton> (buttonNames[slot], juce::DrawableButton::ImageFitted);
        button->setImages (icon.get());
        // The icon inset follows the editor scale: 11 px at 1.0.
        button->setEdgeIndent ((int)(11.0f * scale));
        button->setColour (juce::DrawableButton::backgroundColourId, colourPanel);
        button->setLookAndFeel (&buttonLookAndFeel);
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    // Five equal rows: the height is kept a multiple of five.
    const auto rowsHeight = std::round (170.0f * scale / (float)numTypes);
    // At scale 1 each row is 34 px, giving 45 by 170. At 1.25 the row rounds from 42.5 to 43,
    // giving 56 by 215.
    setSize ((int)(45.0f * scale), (int)rowsHeight * numTypes);
}

FilterTypePopup::~FilterTypePopup()
{
    // buttonLookAndFeel is declared after buttons and so is destroyed first; clearing it here
    // keeps the buttons from pointing at a destroyed look.
    for (auto& button : buttons)
        button->setLookAndFeel (nullptr);
}

void FilterTypePopup::paint (juce::Graphics& g) { g.fillAll (colourPanel); }

void FilterTypePopup::resized()
{
    // Integer division; with the constructor's height the five rows fill the popup exactly.
    const auto rowHeight = getHeight() / numTypes;

    for (int i = 0; i < numTypes; ++i)
        buttons[(size_t)i]->setBounds (0, i * rowHeight, getWidth(), rowHeight);
}

void FilterTypePopup::buttonClicked (juce::Button* button)
{
    for (int type = 0; type < numTypes; ++type)
    {
        if (button != buttons[(size_t)type].get())
            continue;

        // After dismiss the processor is null, so nothing is written.
        if (auto* parameter = processor != nullptr ? processor->parameters.getParameter (typeParameterID) : nullptr)
            processor->editHistory.writeFromEditor (*parameter, typeValues[(size_t)type]);
        break;
    }

    // The box closes whether or not anything was written.
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->exitModalState (0);
}

void FilterTypePopup::dismiss()
{
    processor = nullptr;

    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->exitModalState (0);
}

void FilterTypePopup::launch (std::unique_ptr<FilterTypePopup> popup, juce::Rectangle<int> screenArea)
{
    juce::CallOutBox::launchAsynchronously (std::move (popup), screenArea, nullptr);
}

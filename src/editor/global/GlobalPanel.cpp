#include "editor/global/GlobalPanel.h"

#include "editor/look/Fonts.h"
#include "editor/look/Palette.h"
#include "parameters/ParameterIds.h"
#include "plugin/MoxduovexAudioProcessor.h"

namespace
{
// Knobs by identifier, in the order of their pairs (channel 0, channel 1). The two pan knobs of a
// row share one place; only the pair of the current mode is visible.
struct KnobPlace
{
    const char* parameterId;
    juce::Rectangle<int> bounds;
};

const KnobPlace knobPlaces[] = {
    { ParameterIds::midInGain, { 22, 41, 60, 69 } },   { ParameterIds::sideInGain, { 22, 112, 60, 69 } },
    { ParameterIds::midDrive, { 127, 41, 60, 69 } },   { ParameterIds::sideDrive, { 122, 112, 70, 69 } },
    { ParameterIds::midPan, { 232, 41, 60, 69 } },     { ParameterIds::sidePan, { 232, 112, 60, 69 } },
    { ParameterIds::leftPan, { 232, 41, 60, 69 } },    { ParameterIds::rightPan, { 232, 112, 60, 69 } },
    { ParameterIds::midOutGain, { 336, 41, 60, 69 } }, { ParameterIds::sideOutGain, { 336, 112, 60, 69 } },
};

// " Gain", dropped from the gain knobs' captions: the column headings say it.
constexpr int gainWordLength = 5;
} // namespace

GlobalPanel::GlobalPanel (MoxduovexAudioProcessor& processorToUse) : processor (processorToUse)
{
    using namespace ParameterIds;

    centredKnobLook.arcFromCentre = true;
    buttonLook.maxTextHeight = 12.0f;

    for (const auto& place : knobPlaces)
        knobParameterIds.add (place.parameterId);

    createButton (midSoloButton, soloMid);
    createButton (sideSoloButton, soloSide);
    createButton (midBypassButton, bypassMid);
    createButton (sideBypassButton, bypassSide);
    midSoloButton.addListener (this);
    sideSoloButton.addListener (this);
    midSoloButton.recordInto (processor.editHistory, processor.parameters.getParameter (soloMid)->getParameterIndex());
    sideSoloButton.recordInto (processor.editHistory,
                               processor.parameters.getParameter (soloSide)->getParameterIndex());

    for (const auto& id : knobParameterIds)
        createKnob (id);

    const auto msMode = processor.parameters.getRawParameterValue (mode)->load() < 0.5f;
    midWord = msMode ? "Mid" : "Left";
    sideWord = msMode ? "Side" : "Right";
    updateModeTexts();
    showPanKnobsFor (msMode);
}

GlobalPanel::~GlobalPanel()
{
    midSoloButton.removeListener (this);
    sideSoloButton.removeListener (this);

    for (auto* button : std::initializer_list<juce::TextButton*>{ &midBypassButton, &sideBypassButton, &midSoloButton,
                                                                  &sideSoloButton })
        button->setLookAndFeel (nullptr);

    for (auto* knob : knobs)
        knob->setLookAndFeel (nullptr);
}

void GlobalPanel::createButton (juce::TextButton& button, const char* parameterId)
{
    button.setLookAndFeel (&buttonLook);
    button.setClickingTogglesState (true);
    buttonAttachments.add (
        new juce::AudioProcessorValueTreeState::ButtonAttachment (processor.parameters, parameterId, button));
    addAndMakeVisible (button);
}

void GlobalPanel::createKnob (const juce::String& parameterId)
{
    using namespace ParameterIds;

    auto* knob = knobs.add (new SliderMox());

    // The drive knobs keep the editor's default look; gains and pans are bipolar.
    if (parameterId != midDrive && parameterId != sideDrive)
        knob->setLookAndFeel (&centredKnobLook);

    addAndMakeVisible (knob);
    knob->addListener (this);
    knobAttachments.add (
        new juce::AudioProcessorValueTreeState::SliderAttachment (processor.parameters, parameterId, *knob));
    knob->setName (parameterId);

    PanelKnobs::configure (*knob, isGainParameter (parameterId) ? "dB" : "", 2);
}

bool GlobalPanel::isGainParameter (const juce::String& parameterId)
{
    using namespace ParameterIds;
    return parameterId == midInGain || parameterId == sideInGain || parameterId == midOutGain ||
           parameterId == sideOutGain;
}

//==============================================================================
void GlobalPanel::updateModeTexts()
{
    for (auto* knob : knobs)
    {
        const auto id = knob->getName();
        auto text = processor.parameters.getParameter (id)->getName (1024);

        if (text.contains (ParameterIds::channelWords[0]))
            text = text.replaceFirstOccurrenceOf (ParameterIds::channelWords[0], midWord);
        else if (text.contains (ParameterIds::channelWords[1]))
            text = text.replaceFirstOccurrenceOf (ParameterIds::channelWords[1], sideWord);

        if (isGainParameter (id))
            text = text.dropLastCharacters (gainWordLength);

        knob->label.setText (text, juce::dontSendNotification);
        PanelKnobs::showValue (*knob);
    }
}

void GlobalPanel::showPanKnobsFor (bool msMode)
{
    using namespace ParameterIds;

    for (auto* knob : knobs)
    {
        const auto id = knob->getName();

        if (id == midPan || id == sidePan)
            knob->setVisible (msMode);
        else if (id == leftPan || id == rightPan)
            knob->setVisible (!msMode);
    }
}

SliderMox* GlobalPanel::findKnob (const juce::String& parameterId) const
{
    const auto index = knobParameterIds.indexOf (parameterId);
    return index >= 0 ? knobs[index] : nullptr;
}

juce::TextButton& GlobalPanel::getSoloButton (int channel) noexcept
{
    return channel == 0 ? midSoloButton : sideSoloButton;
}

juce::TextButton& GlobalPanel::getBypassButton (int channel) noexcept
{
    return channel == 0 ? midBypassButton : sideBypassButton;
}

//==============================================================================
void GlobalPanel::paint (juce::Graphics& g)
{
    const auto h = getHeight();
    const auto c = (int)((float)getWidth() * 0.25f);

    g.fillAll (colourPanel);

    // Column dividers, the left edge included.
    g.setColour (colourBackground);
    for (int column = 0; column < 4; ++column)
        g.fillRect (column * c, 0, 1, h);

    g.setColour (colourTextBright);
    g.setFont (makeCondensedFont (15.0f));

    const char* headings[] = { "INPUT", "SATURATION", "PANNING", "OUTPUT" };
    for (int column = 0; column < 4; ++column)
        g.drawText (headings[column], column * c, 9, c, 20, juce::Justification::centred);
}

void GlobalPanel::resized()
{
    for (const auto& place : knobPlaces)
        if (auto* knob = findKnob (place.parameterId))
            knob->setBounds (place.bounds);

    // Each row's "S" and "B" are centred 18 px apart (at y 58 and 76, and 128 and 146), where
    // buttons 24 px high would overlap by 6 px and the bypass, on top, would take clicks on the
    // lower part of "S". Buttons 18 px high around the same centres meet halfway between the
    // letters and draw them exactly where the taller ones did: the letters' height is capped at
    // 12 px either way.
    midSoloButton.setBounds (397, 49, 14, 18);
    midBypassButton.setBounds (397, 67, 14, 18);
    sideSoloButton.setBounds (397, 119, 14, 18);
    sideBypassButton.setBounds (397, 137, 14, 18);
}

//==============================================================================
void GlobalPanel::buttonClicked (juce::Button* button)
{
    // The solo buttons exclude each other, written like any editor-side parameter change.
    const auto* otherSolo = button == &midSoloButton    ? ParameterIds::soloSide
                            : button == &sideSoloButton ? ParameterIds::soloMid
                                                        : nullptr;

    if (otherSolo != nullptr && button->getToggleState() && static_cast<SoloButton*> (button)->isBeingClickedByUser())
        processor.editHistory.writeFromEditor (*processor.parameters.getParameter (otherSolo), 0.0f);
}

void GlobalPanel::sliderValueChanged (juce::Slider* slider) { link.valueChanged (*slider); }

void GlobalPanel::sliderDragStarted (juce::Slider* slider)
{
    // Knobs come in pairs: channel 0 at even indexes, channel 1 right after it.
    const auto index = knobParameterIds.indexOf (slider->getName());

    if (index >= 0)
        link.dragStarted (*slider, knobs[index % 2 == 0 ? index + 1 : index - 1]);
}

void GlobalPanel::sliderDragEnded (juce::Slider*) { link.dragEnded(); }

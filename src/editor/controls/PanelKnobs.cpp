/*
 * Gives every panel the same knob setup, read-out refresh and link test, and carries out the Link
 * gesture handling. For each gesture dragStarted records where both knobs started and opens an
 * edit-history action, valueChanged moves the partner by the dragged knob's offset, and dragEnded
 * clears both pointers and closes the action. A drag that dragStarted turned away leaves
 * draggedKnob null, so its value changes only refresh read-outs.
 */
#include "editor/controls/PanelKnobs.h"

#include "plugin/MoxduovexAudioProcessor.h"
#include "state/StateProperties.h"

namespace PanelKnobs
{
void configure (SliderMox& knob, const juce::String& valueSuffix, int decimalPlaces)
{
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setRotaryParameters (rotaryStart, rotaryEnd, true);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 70, 20);
    knob.setTextValueSuffix (valueSuffix);
    knob.setNumDecimalPlacesToDisplay (decimalPlaces);
    knob.setVelocityModeParameters (1.0, 1, 0.0, true, juce::ModifierKeys::shiftModifier);
}

void showValue (SliderMox& knob)
{
    knob.labelDynamic.setText (knob.getTextFromValue (knob.getValue()), juce::dontSendNotification);
}

bool areLinked (const MoxduovexAudioProcessor& processor)
{
    return processor.parameters.state[StateProperties::knobsLinked].toString() == StateProperties::linked;
}

//==============================================================================
void Link::dragStarted (juce::Slider& dragged, SliderMox* partner)
{
    const auto* typedInto = dynamic_cast<SliderMox*> (&dragged);

    // A typed value is also committed through a drag notification. The knob's flag tells it apart
    // from a real drag, and a slider that is not a SliderMox counts as dragged.
    if (partner == nullptr || !areLinked (processor) || (typedInto != nullptr && typedInto->isCommittingTypedValue()))
        return;

    draggedKnob = &dragged;
    partnerKnob = partner;
    draggedStartValue = dragged.getValue();
    partnerStartValue = partner->getValue();

    // Knobs are named by their parameters.
    auto& history = processor.editHistory;
    action.emplace (history);
    if (auto* parameter = processor.parameters.getParameter (partner->getName()))
        history.touch (parameter->getParameterIndex());
}

void Link::valueChanged (juce::Slider& slider)
{
    if (auto* knob = dynamic_cast<SliderMox*> (&slider))
        showValue (*knob);

    // Example: the dragged knob starts at 2.0 and the partner at 5.0; dragging to 3.5 sets the
    // partner to 6.5, which the partner's range may clamp.
    if (&slider == draggedKnob && partnerKnob != nullptr)
        partnerKnob->setValue (partnerStartValue + (slider.getValue() - draggedStartValue), juce::sendNotificationSync);
}

void Link::dragEnded()
{
    draggedKnob = nullptr;
    partnerKnob = nullptr;
    action.reset();
}
} // namespace PanelKnobs

#pragma once

#include "editor/controls/SliderMox.h"
#include "history/EditHistory.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

class MoxduovexAudioProcessor;

// What the knobs of every panel (EQ, compressor, global) have in common: their slider settings,
// their value read-out, and the linking of a knob to the same control of the other channel.
namespace PanelKnobs
{
// The knobs' rotary range: 139 degrees either side of straight up (221 and 499 degrees).
inline constexpr float rotaryStart = 3.8571801f;
inline constexpr float rotaryEnd = 8.7091904f;

// Rotary, vertical drag, no text box, the value suffix and decimal places given; velocity mode is
// off until the user holds Shift.
void configure (SliderMox& knob, const juce::String& valueSuffix, int decimalPlaces);

// Sets the knob's value read-out to the text of its current value, without notification.
void showValue (SliderMox& knob);

// Whether the state tree says the knobs are linked; read at each gesture, so the link button
// and restored states take effect at once.
bool areLinked (const MoxduovexAudioProcessor& processor);

// What a panel's slider listener does with its knobs: every change refreshes the knob's value
// read-out, and while the state says the knobs are linked, a dragged knob moves its partner (the
// same control of the other channel) by the same offset from where both started. The partner's
// slider clamps the result to its own range. Only gestures are linked: host automation and preset
// loads never reach a listener's drag callbacks, and a typed value is the typed knob's alone. The
// partner moves at once, within the dragged knob's step of the edit history.
class Link
{
public:
    explicit Link (MoxduovexAudioProcessor& processorToUse) : processor (processorToUse) {}

    // From the panel's sliderDragStarted, with the dragged knob's partner (nullptr: it has none).
    void dragStarted (juce::Slider& dragged, SliderMox* partner);
    // From the panel's sliderValueChanged.
    void valueChanged (juce::Slider& slider);
    // From the panel's sliderDragEnded.
    void dragEnded();

    MoxduovexAudioProcessor& processor;
    juce::Slider* draggedKnob = nullptr;
    SliderMox* partnerKnob = nullptr;
    double draggedStartValue = 0.0;
    double partnerStartValue = 0.0;

private:
    // The linked drag's action: the partner's change joins the dragged knob's.
    std::optional<EditHistory::ScopedAction> action;
};
} // namespace PanelKnobs

#pragma once

#include "controls/SliderMox.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MoxduovexAudioProcessor;

// What the compressor and global panels' knobs have in common: their slider settings, their
// value read-out, and the linking of a knob to the same control of the other channel.
namespace PanelKnobs
{
// The knobs' rotary range: 139 degrees either side of straight up.
inline constexpr float rotaryStart = 3.85718f;
inline constexpr float rotaryEnd = 8.70919f;

// Rotary, vertical drag, no text box, the value suffix and decimal places given; velocity mode is
// off until the user holds Shift.
void configure (SliderMox& knob, const juce::String& valueSuffix, int decimalPlaces);

// Sets the knob's value read-out to the text of its current value, without notification.
void showValue (SliderMox& knob);

// Whether the state tree says the knobs are linked; read at each gesture, so the link button
// and restored states take effect at once.
bool areLinked (const MoxduovexAudioProcessor& processor);

// While one knob is dragged, moves its partner by the same offset from where both started. The
// partner's slider clamps the result to its own range. Only gestures are linked: host automation
// and preset loads never reach a listener's drag callbacks.
class Link
{
public:
    void start (SliderMox& dragged, SliderMox& partner);
    // From the panel's sliderValueChanged; ignores every slider but the dragged one.
    void follow (const juce::Slider& slider);
    void end() noexcept;

    SliderMox* draggedKnob = nullptr;
    SliderMox* partnerKnob = nullptr;
    double draggedStartValue = 0.0;
    double partnerStartValue = 0.0;
};
} // namespace PanelKnobs

#pragma once

#include "editor/controls/CenteredEditableLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SliderMox;

// Watches the pointer over a SliderMox (and its two labels) and fades the value read-out in once
// the pointer rests on the knob, out when it leaves, and out a second after an edit. Moving across
// the knob without stopping never shows the value.
class SliderMoxLabelFader : public juce::MouseListener, public juce::MultiTimer
{
public:
    explicit SliderMoxLabelFader (SliderMox& sliderToServe);
    ~SliderMoxLabelFader() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void timerCallback (int timerID) override;

    // Called by the slider when the read-out's editor opens and closes.
    void editorShown();
    void editingFinished();

    enum TimerIds
    {
        hoverTimerId = 1, // checks every 100 ms whether the pointer has come to rest
        hideTimerId = 2   // hides the read-out once, 1000 ms after an edit
    };

    static constexpr int hoverIntervalMs = 100;
    static constexpr int hideDelayMs = 1000;
    static constexpr int fadeMs = 60;

    // Faded-out read-outs are animated towards this alpha and never hidden, so they still take the
    // double-click that opens their editor.
    static constexpr float hiddenAlpha = 0.0001f;

    SliderMox& owner;
    bool mouseIsOver = false;
    bool isEditing = false;
    juce::Point<int> restPosition;
    juce::Point<int> lastMousePosition;
    juce::ComponentAnimator animator;
    float moveThreshold = 6.0f;

private:
    void fadeIn();
    void fadeOut();
    void fadeTo (float alpha);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderMoxLabelFader)
};

// The knob of every continuous parameter: a juce::Slider drawn by its look-and-feel as a 48-px knob
// in its top 50 px, with a caption (label) and a value read-out (labelDynamic) below it. The
// read-out fades in on hover and can be double-clicked to type a value ("2.5kHz", "30%L").
//
// The owning panel sets the style, range, attachment and caption, and in its sliderValueChanged
// sets labelDynamic's text to getTextFromValue (getValue()) without notification.
class SliderMox : public juce::Slider
{
public:
    SliderMox();
    ~SliderMox() override;

    void resized() override;
    // A turn of the wheel is one input for the edit history, joined with the turns that follow it.
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    // The value as shown: frequencies of 1 kHz and more in kHz when showKHz is set, shelf Q on its
    // compressed scale when shelfQ is set, else the parameter's own text.
    juce::String getTextFromValue (double value) override;

    // Turns the slider into a knob over a normalised position on the 20 Hz - 20 kHz axis, shown in
    // kHz from 1 kHz up: sets logFrequency, showKHz and logFrequencyRange together.
    void useFrequencyAxis();

    struct LogFrequencyRange
    {
        double minimum = 0.0;
        double maximum = 0.0;
        double logMinimum = 0.0;
        double logMaximum = 0.0;
    };

    juce::Label label{ "label" };
    CenteredEditableLabel labelDynamic{ "labelDynamic" };

    // The value is a normalised position 0..1 between logFrequencyRange's minimum and maximum.
    bool logFrequency = false;
    LogFrequencyRange logFrequencyRange;
    // Display values of 1000 and more are written in kHz.
    bool showKHz = false;
    // The slider is the Q of a shelving band: Q 0.2..12 is shown, and typed, as 0.2..2.5.
    bool shelfQ = false;

    SliderMoxLabelFader labelFader{ *this };

    // Whether the value typed into the read-out is being set: that drag notification is the typed
    // value's, which knob linking leaves alone.
    bool isCommittingTypedValue() const noexcept { return committingTypedValue; }

private:
    void commitTypedValue();

    bool committingTypedValue = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderMox)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Keeps the keyboard in a text field the user has just clicked into while the host's own window
// takes it back. A click in an embedded editor is answered twice: the editor's window takes the
// keyboard focus (the framework does at every press), and the window manager hands it to the
// host's window, which takes it in its own time; where the host is the later (Ardour when its
// loop is busy), the keys typed next go to the host's shortcuts instead of the field, since a
// VST3 host passes none on to the framework's views. So for a while after a click into one of the
// editor's text fields, whenever the keyboard focus has moved to the host's window around the
// editor, the editor's window takes it back. Focus moved to any other window is left there. Linux
// (X11) only; elsewhere nothing.
class TextFieldFocusKeeper : private juce::MouseListener, private juce::Timer
{
public:
    explicit TextFieldFocusKeeper (juce::Component& editorToWatch);
    ~TextFieldFocusKeeper() override;

    // How long after the click the field keeps the keyboard, and how often it is looked at.
    static constexpr int holdMs = 1500;
    static constexpr int checkMs = 15;

private:
    void mouseDown (const juce::MouseEvent&) override;
    void timerCallback() override;
    // Whether the keyboard focus is in the host's window around the editor's, outside the editor's.
    bool hostHasTheKeyboard (juce::ComponentPeer&);

    juce::Component& editor;
    juce::Component::SafePointer<juce::TextEditor> field;
    juce::uint32 holdUntil = 0;
    void* display = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextFieldFocusKeeper)
};

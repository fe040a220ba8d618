#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A label whose in-place editor centres the text, and which becomes fully opaque when it is
// double-clicked, even while faded out. It is the value read-out of every SliderMox.
class CenteredEditableLabel : public juce::Label
{
public:
    using juce::Label::Label;

    void mouseDoubleClick (const juce::MouseEvent&) override;

protected:
    juce::TextEditor* createEditorComponent() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CenteredEditableLabel)
};

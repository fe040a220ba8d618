#include "editor/controls/CenteredEditableLabel.h"

void CenteredEditableLabel::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (isEditableOnDoubleClick() && isEnabled() && !event.mods.isPopupMenu())
        showEditor();

    // A faded-out read-out is still there to be double-clicked; show it at once rather than
    // waiting for a fade.
    if (getAlpha() != 1.0f)
        setAlpha (1.0f);
}

juce::TextEditor* CenteredEditableLabel::createEditorComponent()
{
    auto* textEditor = juce::Label::createEditorComponent();
    textEditor->setJustification (juce::Justification::centredTop);
    textEditor->setIndents (4, 0);
    return textEditor;
}

/*
 * Checks CenteredEditableLabel in two ways. A table of double-click cases expects the editor to
 * open only when the label is editable on double-click, enabled and not clicked with the popup
 * button, and expects its alpha to return to 1 in every case. A second test opens the editor
 * directly and checks that it centres the text, fills it with the label's text and takes the
 * label's font, focus and editing background colour.
 */
#include "editor/controls/CenteredEditableLabel.h"
#include "support/RenderTestHelpers.h"

#include <gtest/gtest.h>

TEST (CenteredEditableLabel, DoubleClickOpensTheEditorWhenAllowedAndAlwaysShowsTheLabel)
{
    struct Case
    {
        // The first three fields set up the label and the click; opensEditor is the result the
        // case expects.
        bool editableOnDoubleClick, enabled, popupClick, opensEditor;
    };

    const Case cases[] = {
        { true, true, false, true },   // the usual double-click on a faded value read-out
        { true, true, true, false },   // a right-button double-click
        { true, false, false, false }, // disabled
        { false, true, false, false }, // not editable
    };

    RenderTest::HeadlessWindow window;

    for (const auto& c : cases)
    {
        CenteredEditableLabel label ("labelDynamic", "1.5kHz");
        label.setSize (70, 20);
        window.addAndMakeVisible (label);
        label.setEditable (false, c.editableOnDoubleClick, false);
        label.setEnabled (c.enabled);
        // A near-zero alpha stands for a faded-out read-out, so the test can see the double-click
        // raise it to exactly 1 even in cases where no editor opens.
        label.setAlpha (0.0001f);

        // In JUCE a right-button click counts as a popup-menu click; the left button is the
        // ordinary case.
        const auto modifiers = c.popupClick ? juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)
                                            : juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        // The event sits at the middle of the 70 x 20 label and carries a click count of 2.
        label.mouseDoubleClick (RenderTest::mouseEvent (label, { 35.0f, 10.0f }, modifiers, 2));

        // The inputs are streamed after the check so a failure names the row it came from.
        EXPECT_EQ (label.isBeingEdited(), c.opensEditor) << c.editableOnDoubleClick << c.enabled << c.popupClick;
        EXPECT_EQ (label.getAlpha(), 1.0f) << c.editableOnDoubleClick << c.enabled << c.popupClick;

        // Any open editor is discarded before the label is destroyed at the end of the iteration.
        label.hideEditor (true);
    }
}

TEST (CenteredEditableLabel, EditorCentresTheTextAndKeepsTheLabelsLook)
{
    RenderTest::HeadlessWindow window;
    CenteredEditableLabel label ("labelDynamic", "2.5kHz");
    label.setSize (70, 20);
    window.addAndMakeVisible (label);
    label.setFont (juce::Font (12.0f));
    label.setColour (juce::Label::textColourId, juce::Colours::orange);
    label.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::darkblue);
    label.setEditable (false, true, false);
    label.showEditor();

    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);

    // The editor is expected to be centred on the top line, with a left indent of 4 and no top
    // indent.
    EXPECT_EQ (editor->getJustificationType(), juce::Justification (juce::Justification::centredTop));
    EXPECT_EQ (editor->getLeftIndent(), 4);
    EXPECT_EQ (editor->getTopIndent(), 0);
    EXPECT_EQ (editor->getText(), "2.5kHz");
    // Passing false asks whether the editor itself holds focus, not one of its children.
    EXPECT_TRUE (editor->hasKeyboardFocus (false));
    EXPECT_FLOAT_EQ (editor->getFont().getHeight(), 12.0f);
    EXPECT_EQ (editor->findColour (juce::TextEditor::backgroundColourId), juce::Colours::darkblue);

    label.hideEditor (true);
}

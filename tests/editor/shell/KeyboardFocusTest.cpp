// Typing into the editor's text fields inside a host. Hosts embed the editor's window in one of
// their own, and the window manager gives the keyboard focus to that top-level window at every
// click; the click then takes it back for the editor's window, whose focus-in arrives after the
// click has already focused the field. The events are sent through the window's peer in that
// order, as the platform layer delivers them.
#include "editor/EditorTestSupport.h"
#include "support/FindChild.h"
#include "support/HeadlessWindow.h"

#include <gtest/gtest.h>

class KeyboardFocusTest : public EditorTest::EditorFixture
{
protected:
    void SetUp() override
    {
        auto& e = openEditor();
        window.setSize (e.getWidth(), e.getHeight());
        window.addAndMakeVisible (e);
        keepTheCursor (e);
        TestSupport::pumpMessages (20);
    }

    // A click that brings another cursor would ask the platform to show it in the window's native
    // window, which the headless window does not have.
    static void keepTheCursor (juce::Component& component)
    {
        component.setMouseCursor (juce::MouseCursor::NormalCursor);
        for (auto* child : component.getChildren())
            keepTheCursor (*child);
    }

    void TearDown() override { window.removeAllChildren(); }

    juce::ComponentPeer& peer() { return *window.getPeer(); }

    void click (juce::Component& target)
    {
        const auto position = window.getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();
        const auto time = juce::Time::currentTimeMillis() + 1000 * ++clicks; // never a double-click
        const auto send = [&] (juce::ModifierKeys buttons, juce::int64 at)
        {
            peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                                     juce::MouseInputSource::defaultPressure,
                                     juce::MouseInputSource::defaultOrientation, at);
        };
        send (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), time);
        send (juce::ModifierKeys(), time + 60);
    }

    void type (const juce::String& text)
    {
        for (auto character : text)
            peer().handleKeyPress (juce::KeyPress ((int)character, juce::ModifierKeys(), character));
    }

    HeadlessWindow window;
    int clicks = 0;
};

TEST_F (KeyboardFocusTest, TheSaveDialogsNameFieldTakesTheKeysWhenTheHostMovesTheFocusBetweenClicks)
{
    auto& dialog = editor->presetSaveDialog;
    auto* nameField = findChild<juce::TextEditor> (dialog, "nameEditor");
    auto* tree = findChild<juce::FileTreeComponent> (dialog);
    auto* openButton = findChild<juce::DrawableButton> (editor->navbar, "saveButton");
    ASSERT_TRUE (nameField != nullptr && tree != nullptr && openButton != nullptr);

    // What the user clicked last before the name field.
    const std::pair<const char*, juce::Component*> before[] = {
        { "the header's save button", openButton },
        { "the folder tree", tree },
    };

    for (const auto& [what, previous] : before)
    {
        SCOPED_TRACE (what);
        if (!dialog.isVisible())
            click (*openButton);
        ASSERT_TRUE (dialog.isVisible());
        if (previous != openButton)
            click (*previous);

        // The host's window and ours trade the focus a few times before the user gets to the field.
        peer().handleFocusLoss();
        peer().handleFocusGain();
        TestSupport::pumpMessages (700);
        peer().handleFocusLoss();
        click (*nameField);
        peer().handleFocusGain();
        type ("Bass 2");

        // The click selected the old name, so typing replaced it.
        EXPECT_EQ (nameField->getText(), "Bass 2");
        EXPECT_TRUE (nameField->hasKeyboardFocus (false));
    }

    // Closed, the dialog's field no longer takes what is typed.
    auto* closeButton = findChild<juce::DrawableButton> (dialog, "closeButton");
    ASSERT_NE (closeButton, nullptr);
    click (*closeButton);
    ASSERT_FALSE (dialog.isVisible());
    type ("x");
    EXPECT_EQ (nameField->getText(), "Bass 2");
}

TEST_F (KeyboardFocusTest, OnlyTextFieldsTakeTheKeyboardFocus)
{
    // Whatever held the focus last gets it back from the framework when the editor's window
    // regains it, over a field clicked meanwhile; so nothing else may hold it.
    juce::StringArray takers;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        if (c.getWantsKeyboardFocus() && dynamic_cast<juce::TextEditor*> (&c) == nullptr)
            takers.add (typeid (c).name() + juce::String (" ") + c.getName());

        for (auto* child : c.getChildren())
            visit (*child);
    };
    visit (*editor);

    EXPECT_TRUE (takers.isEmpty()) << takers.joinIntoString (", ");
}

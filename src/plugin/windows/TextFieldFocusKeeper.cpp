/*
 * For holdMs after a press into one of the watched editor's text fields, polls every checkMs for
 * the X11 keyboard focus. When it sits in the host's window around the editor but outside the
 * editor's own window, the focus is pulled back to the editor and the field. mouseDown arms the
 * timer from any press in the editor's tree, and timerCallback either ends the hold or acts.
 * hostHasTheKeyboard asks the X server on a connection opened on first use and closed by the
 * destructor.
 */
#include "plugin/windows/TextFieldFocusKeeper.h"

#include "plugin/windows/HostWindows.h"

#if JUCE_LINUX
#include <X11/Xlib.h>
#endif

TextFieldFocusKeeper::TextFieldFocusKeeper (juce::Component& editorToWatch) : editor (editorToWatch)
{
    // true delivers presses on every nested child, such as the fields' inner parts.
    editor.addMouseListener (this, true);
}

TextFieldFocusKeeper::~TextFieldFocusKeeper()
{
    stopTimer();
    editor.removeMouseListener (this);
#if JUCE_LINUX
    if (display != nullptr)
        XCloseDisplay (static_cast<Display*> (display));
#endif
}

void TextFieldFocusKeeper::mouseDown (const juce::MouseEvent& event)
{
    // The press may land on the field's own parts (its viewport and text holder).
    auto* clicked = event.originalComponent;
    auto* textField = dynamic_cast<juce::TextEditor*> (clicked);
    if (textField == nullptr && clicked != nullptr)
        textField = clicked->findParentComponentOfClass<juce::TextEditor>();

    field = textField;
    if (field == nullptr)
    {
        // A press anywhere else ends any hold still running.
        stopTimer();
        return;
    }

    holdUntil = juce::Time::getMillisecondCounter() + (juce::uint32)holdMs;
    startTimer (checkMs);
}

void TextFieldFocusKeeper::timerCallback()
{
    auto* peer = editor.getPeer();
    if (field == nullptr || !field->isShowing() || peer == nullptr || juce::Time::getMillisecondCounter() > holdUntil)
    {
        stopTimer();
        return;
    }

    if (!peer->isFocused() && hostHasTheKeyboard (*peer))
    {
        // When the window has the keyboard again, the framework gives it back to the field.
        peer->grabFocus();
        if (!field->hasKeyboardFocus (false))
            field->grabKeyboardFocus();
    }
}

bool TextFieldFocusKeeper::hostHasTheKeyboard (juce::ComponentPeer& peer)
{
#if JUCE_LINUX
    if (display == nullptr)
        display = XOpenDisplay (nullptr);
    auto* x = static_cast<Display*> (display);
    if (x == nullptr)
        return false;

    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus (x, &focus, &revert);
    const auto window = (unsigned long)(juce::pointer_sized_uint)peer.getNativeHandle();
    const auto top = HostWindows::topLevelOf (x, window);
    // Focus inside the editor's own window is excluded, since top contains that window too.
    return focus != None && focus != PointerRoot && top != 0 && HostWindows::isWithin (x, focus, top) &&
           !HostWindows::isWithin (x, focus, window);
#else
    juce::ignoreUnused (peer);
    return false;
#endif
}

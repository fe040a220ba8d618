#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Opens the editor's menus once the host has answered the click that asked for them.
//
// The framework's menus close themselves as soon as the framework believes its windows have lost
// the keyboard focus to another program's, and it believes so once its window, after having held
// the focus, loses it. A press in an embedded editor's window takes the focus (the framework does
// at every press), and the window manager hands it to the host's window, which takes it in its
// own time: on a busy machine only after the menu has opened, which then closed again before it
// could be used, the choice lost. So where the editor's window is embedded in a host's and still
// holds the focus from the click, the menu waits until the host has taken it (or for at most
// waitLimitMs, for a host that does not); then the editor's window takes the focus back, which
// the host has no reason to take again, and the menu opens. Linux (X11) only; elsewhere, and in a
// window of its own, the menu opens at once.
class PopupLauncher : private juce::Timer
{
public:
    ~PopupLauncher() override;

    // Message thread: calls open, now or once the focus has settled; a launch still waiting is
    // replaced. Nothing is called once the component is gone.
    void launch (juce::Component& clicked, std::function<void()> open);

    static constexpr int waitLimitMs = 1500;
    static constexpr int checkMs = 5;

private:
    enum class Focus
    {
        inEditor, // the editor's window, embedded in a host's, has the keyboard focus
        inHost,   // the host's window around the editor's has it
        elsewhere // another program's window, or the editor's window is one of its own
    };

    void timerCallback() override;
    Focus whereIsTheFocus (juce::ComponentPeer& peer);
    void openNow (bool takeFocusBack);

    juce::Component::SafePointer<juce::Component> component;
    std::function<void()> pending;
    juce::uint32 giveUpAt = 0;
    void* display = nullptr;
};

#include "plugin/windows/HostWindowFollower.h"

#include "plugin/windows/HostWindows.h"

#if JUCE_LINUX
#include <X11/Xlib.h>
#endif

#include <cmath>

HostWindowFollower::HostWindowFollower (juce::Component& editorToFollow) : editor (editorToFollow) {}

HostWindowFollower::~HostWindowFollower()
{
    stopTimer();
#if JUCE_LINUX
    if (display != nullptr)
        XCloseDisplay (static_cast<Display*> (display));
#endif
}

void HostWindowFollower::editorResized()
{
    auto* peer = editor.getPeer();
    if (peer == nullptr || &peer->getComponent() == &editor)
        return;

    // The wrapper's window has the host's size until it takes the editor's; while they agree, the
    // size came from the host.
    const auto& window = peer->getComponent();
    const auto area = window.getLocalArea (&editor, editor.getLocalBounds());
    if (area.getWidth() == window.getWidth() && area.getHeight() == window.getHeight())
        return;

    const auto scale = peer->getPlatformScaleFactor();
    target = { (int)std::lround (area.getWidth() * scale), (int)std::lround (area.getHeight() * scale) };
    startTimer (settleMs);
}

void HostWindowFollower::timerCallback()
{
    stopTimer();

#if JUCE_LINUX
    auto* peer = editor.getPeer();
    if (peer == nullptr)
        return;

    if (display == nullptr)
        display = XOpenDisplay (nullptr);
    auto* x = static_cast<Display*> (display);
    if (x == nullptr)
        return;

    const auto handle = (::Window) (juce::pointer_sized_uint)peer->getNativeHandle();
    unsigned long root = 0;
    const auto container = HostWindows::parentOf (x, handle, root);
    XWindowAttributes containerAttributes{};
    if (container == 0 || container == root || XGetWindowAttributes (x, container, &containerAttributes) == 0)
        return; // a window of its own: the host sizes nothing around it

    const auto dx = containerAttributes.width - target.getWidth();
    const auto dy = containerAttributes.height - target.getHeight();
    const auto top = HostWindows::topLevelOf (x, handle);
    XWindowAttributes topAttributes{};
    if ((dx == 0 && dy == 0) || top == 0 || XGetWindowAttributes (x, top, &topAttributes) == 0)
        return;

    XResizeWindow (x, top, (unsigned)juce::jmax (1, topAttributes.width - dx),
                   (unsigned)juce::jmax (1, topAttributes.height - dy));
    XFlush (x);
#endif
}

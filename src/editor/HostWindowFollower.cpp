#include "editor/HostWindowFollower.h"

#include "editor/HostWindows.h"

#if JUCE_LINUX
#include <X11/Xlib.h>
#include <X11/Xutil.h>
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
    if (peer == nullptr || &peer->getComponent() == &editor || restoring)
        return;

    // The wrapper's window has the host's size until it takes the editor's; while they agree, the
    // size came from the host (and while the editor's own size is held, the timer restores it).
    const auto& window = peer->getComponent();
    const auto area = window.getLocalArea (&editor, editor.getLocalBounds());
    if (area.getWidth() == window.getWidth() && area.getHeight() == window.getHeight())
        return;

    const auto scale = peer->getPlatformScaleFactor();
    ownSize = editor.getLocalBounds();
    target = { (int)std::lround (area.getWidth() * scale), (int)std::lround (area.getHeight() * scale) };
    holdUntil = juce::Time::getMillisecondCounter() + (juce::uint32)holdMs;
    holding = true;
    lastTop = lastContainer = requestedTop = {};
    if (!isTimerRunning())
        startTimer (checkMs);
}

void HostWindowFollower::timerCallback()
{
    if (!holding || juce::Time::getMillisecondCounter() > holdUntil)
    {
        holding = false;
        stopTimer();
        return;
    }

    // A late answer of the host's has taken the editor's size: the editor takes its own back, which
    // asks the host for it once more.
    if (editor.getLocalBounds() != ownSize)
    {
        const juce::ScopedValueSetter<bool> settingOwnSize (restoring, true);
        editor.setSize (ownSize.getWidth(), ownSize.getHeight());
        return;
    }

    if (bringHostWindowToTarget())
    {
        holding = false;
        stopTimer();
    }
}

bool HostWindowFollower::bringHostWindowToTarget()
{
#if JUCE_LINUX
    auto* peer = editor.getPeer();
    if (peer == nullptr)
        return true;

    if (display == nullptr)
        display = XOpenDisplay (nullptr);
    auto* x = static_cast<Display*> (display);
    if (x == nullptr)
        return true;

    const auto handle = (::Window) (juce::pointer_sized_uint)peer->getNativeHandle();
    unsigned long root = 0;
    const auto container = HostWindows::parentOf (x, handle, root);
    const auto top = HostWindows::topLevelOf (x, handle);
    XWindowAttributes containerAttributes{}, topAttributes{};
    if (container == 0 || container == root || top == 0 ||
        XGetWindowAttributes (x, container, &containerAttributes) == 0 ||
        XGetWindowAttributes (x, top, &topAttributes) == 0)
        return true; // a window of its own: the host sizes nothing around it

    const juce::Rectangle<int> containerSize (containerAttributes.width, containerAttributes.height);
    const juce::Rectangle<int> topSize (topAttributes.width, topAttributes.height);
    if (containerSize == target)
        return true;

    // While the host is still laying its window out, the difference between the two is not yet
    // the room around the editor.
    const auto settled = containerSize == lastContainer && topSize == lastTop;
    lastContainer = containerSize;
    lastTop = topSize;
    if (!settled)
        return false;

    // The window has the size asked for, and the host has yet to give the editor its share.
    if (topSize == requestedTop)
        return false;

    const auto width = juce::jmax (1, topSize.getWidth() - (containerSize.getWidth() - target.getWidth()));
    const auto height = juce::jmax (1, topSize.getHeight() - (containerSize.getHeight() - target.getHeight()));

    // Until the host has taken in the editor's smaller request, its window manager keeps the window
    // at the host's old smallest size.
    XSizeHints hints{};
    long supplied = 0;
    if (XGetWMNormalHints (x, top, &hints, &supplied) != 0 && (hints.flags & PMinSize) != 0 &&
        (hints.min_width > width || hints.min_height > height))
        return false;

    requestedTop = { width, height };
    XResizeWindow (x, top, (unsigned)width, (unsigned)height);
    XFlush (x);
    return false;
#else
    return true;
#endif
}

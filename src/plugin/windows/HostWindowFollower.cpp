#include "plugin/windows/HostWindowFollower.h"

#include "plugin/windows/HostWindows.h"

#if JUCE_LINUX
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#include <cmath>

HostWindowFollower::HostWindowFollower (juce::Component& editorToFollow, std::function<void (bool)> whileAskingToUse) :
    editor (editorToFollow), whileAsking (std::move (whileAskingToUse))
{
}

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
#if JUCE_LINUX
    if (askedSizes.isEmpty())
        sizeBefore = getContainerSize (*peer);
    askedSizes.addIfNotAlreadyThere (target);

    if (whileAsking != nullptr && !asking)
    {
        asking = true;
        whileAsking (true);
    }
#endif
    startTimer (settleMs);
}

juce::Rectangle<int> HostWindowFollower::getContainerSize (juce::ComponentPeer& peer)
{
#if JUCE_LINUX
    if (display == nullptr)
        display = XOpenDisplay (nullptr);
    auto* x = static_cast<Display*> (display);
    if (x == nullptr)
        return {};

    unsigned long root = 0;
    const auto container = HostWindows::parentOf (x, (::Window) (juce::pointer_sized_uint)peer.getNativeHandle(), root);
    XWindowAttributes attributes{};
    if (container == 0 || container == root || XGetWindowAttributes (x, container, &attributes) == 0)
        return {};
    return { attributes.width, attributes.height };
#else
    juce::ignoreUnused (peer);
    return {};
#endif
}

void HostWindowFollower::doneAsking()
{
    if (asking)
    {
        asking = false;
        whileAsking (false);
    }
}

void HostWindowFollower::timerCallback()
{
    stopTimer();
    if (bringHostWindowToTarget())
    {
        startTimer (settleMs);
        return;
    }

    // The host's window has had its chance to take the editor's size.
    waits = 0;
    askedSizes.clear();
    doneAsking();
}

bool HostWindowFollower::bringHostWindowToTarget()
{
#if JUCE_LINUX
    auto* peer = editor.getPeer();
    if (peer == nullptr)
        return false;

    if (display == nullptr)
        display = XOpenDisplay (nullptr);
    auto* x = static_cast<Display*> (display);
    if (x == nullptr)
        return false;

    const auto handle = (::Window) (juce::pointer_sized_uint)peer->getNativeHandle();
    unsigned long root = 0;
    const auto container = HostWindows::parentOf (x, handle, root);
    XWindowAttributes containerAttributes{};
    if (container == 0 || container == root || XGetWindowAttributes (x, container, &containerAttributes) == 0)
        return false; // a window of its own: the host sizes nothing around it

    // A size neither the host's window had nor the editor asked for is someone else's, the user's
    // who has meanwhile resized the window (a busy host may give it that late): it stands.
    const juce::Rectangle<int> now (containerAttributes.width, containerAttributes.height);
    if (now != sizeBefore && !askedSizes.contains (now))
        return false;

    const auto dx = containerAttributes.width - target.getWidth();
    const auto dy = containerAttributes.height - target.getHeight();
    const auto top = HostWindows::topLevelOf (x, handle);
    XWindowAttributes topAttributes{};
    if ((dx == 0 && dy == 0) || top == 0 || XGetWindowAttributes (x, top, &topAttributes) == 0)
        return false;

    const auto width = juce::jmax (1, topAttributes.width - dx);
    const auto height = juce::jmax (1, topAttributes.height - dy);

    // A busy host may not have taken in the editor's size request yet: its window's smallest size
    // is then still the old one, which the window manager would hold it to.
    XSizeHints hints{};
    long supplied = 0;
    const auto heldLarger = XGetWMNormalHints (x, top, &hints, &supplied) != 0 && (hints.flags & PMinSize) != 0 &&
                            (hints.min_width > width || hints.min_height > height);
    if (heldLarger && ++waits <= maximumWaits)
        return true;

    XResizeWindow (x, top, (unsigned)width, (unsigned)height);
    XFlush (x);
#endif
    return false;
}

#include "editor/HostWindowFollower.h"

#if JUCE_LINUX
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

#include <cmath>

#if JUCE_LINUX
namespace
{
::Window parentOf (Display* display, ::Window window, ::Window& root)
{
    ::Window parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return 0;
    if (children != nullptr)
        XFree (children);
    return parent;
}

bool isManagedClient (Display* display, ::Window window)
{
    const auto state = XInternAtom (display, "WM_STATE", True);
    if (state == None)
        return false;

    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    const auto found = XGetWindowProperty (display, window, state, 0, 0, False, AnyPropertyType, &type, &format, &count,
                                           &left, &data) == Success &&
                       type != None;
    if (data != nullptr)
        XFree (data);
    return found;
}

// The host's top-level window: the first ancestor the window manager manages, or the one just
// below the root where none is managed.
::Window topLevelOf (Display* display, ::Window window)
{
    ::Window root = 0;
    for (auto current = parentOf (display, window, root); current != 0; current = parentOf (display, current, root))
    {
        if (current == root)
            return 0;
        if (isManagedClient (display, current))
            return current;

        ::Window ignored = 0;
        if (parentOf (display, current, ignored) == root)
            return current;
    }
    return 0;
}
} // namespace
#endif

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
    ::Window root = 0;
    const auto container = parentOf (x, handle, root);
    XWindowAttributes containerAttributes{};
    if (container == 0 || container == root || XGetWindowAttributes (x, container, &containerAttributes) == 0)
        return; // a window of its own: the host sizes nothing around it

    const auto dx = containerAttributes.width - target.getWidth();
    const auto dy = containerAttributes.height - target.getHeight();
    const auto top = topLevelOf (x, handle);
    XWindowAttributes topAttributes{};
    if ((dx == 0 && dy == 0) || top == 0 || XGetWindowAttributes (x, top, &topAttributes) == 0)
        return;

    XResizeWindow (x, top, (unsigned)juce::jmax (1, topAttributes.width - dx),
                   (unsigned)juce::jmax (1, topAttributes.height - dy));
    XFlush (x);
#endif
}

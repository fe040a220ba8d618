/*
 * Walks the X11 window tree around an embedded window to find the host's top-level window and to
 * tell whether one window lies inside another. parentOf wraps XQueryTree and is the step both
 * upward walks repeat until they reach the root it reports. isManagedClient decides whether a
 * window carries the window manager's WM_STATE property, which topLevelOf uses as its first
 * stopping rule.
 */
#include "plugin/windows/HostWindows.h"

#include <juce_core/system/juce_TargetPlatform.h>

#if JUCE_LINUX
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace HostWindows
{
namespace
{
    bool isManagedClient (Display* display, ::Window window)
    {
        // With only-if-exists set, no atom is created; None means no client has ever had WM_STATE,
        // so no window can be managed.
        const auto state = XInternAtom (display, "WM_STATE", True);
        if (state == None)
            return false;

        Atom type = None;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        // A length of 0 fetches no data, only the property's type; type None means the window
        // lacks it.
        const auto found = XGetWindowProperty (display, window, state, 0, 0, False, AnyPropertyType, &type, &format,
                                               &count, &left, &data) == Success &&
                           type != None;
        if (data != nullptr)
            XFree (data);
        return found;
    }
} // namespace

bool isManaged (void* display, unsigned long window)
{
    return isManagedClient (static_cast<Display*> (display), window);
}

unsigned long parentOf (void* display, unsigned long window, unsigned long& root)
{
    ::Window parent = 0, rootWindow = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree (static_cast<Display*> (display), window, &rootWindow, &parent, &children, &count) == 0)
        return 0;
    if (children != nullptr)
        XFree (children);
    root = rootWindow;
    return parent;
}

unsigned long topLevelOf (void* display, unsigned long window)
{
    unsigned long root = 0;
    for (auto current = parentOf (display, window, root); current != 0; current = parentOf (display, current, root))
    {
        // Reached only when the window's own parent is the root, since later steps return before
        // climbing to it: the window stands alone, and 0 says so.
        if (current == root)
            return 0;
        if (isManagedClient (static_cast<Display*> (display), current))
            return current;

        unsigned long ignored = 0;
        if (parentOf (display, current, ignored) == root)
            return current;
    }
    return 0;
}

bool isWithin (void* display, unsigned long window, unsigned long ancestor)
{
    unsigned long root = 0;
    // The walk starts at window itself, so a window counts as within itself; root is known only
    // after the first parentOf call.
    for (auto current = window; current != 0; current = parentOf (display, current, root))
    {
        if (current == ancestor)
            return true;
        if (current == root)
            return false;
    }
    return false;
}
} // namespace HostWindows
#endif

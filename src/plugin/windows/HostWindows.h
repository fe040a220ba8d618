#pragma once

// The X11 windows a host embeds the editor's window in, for the helpers that reach into them.
// Displays and windows are Xlib's, passed as their plain values so that this header does not bring
// in Xlib's macros. Linux (X11) only.
namespace HostWindows
{
// The window's parent, and the screen's root in root; 0 when the window is gone.
unsigned long parentOf (void* display, unsigned long window, unsigned long& root);

// The host's top-level window: the first ancestor the window manager manages, or the one just
// below the root where none is managed; 0 for a window of its own.
unsigned long topLevelOf (void* display, unsigned long window);

// Whether the window manager manages window (a client's top-level window).
bool isManaged (void* display, unsigned long window);

// Whether window is ancestor or lies inside it.
bool isWithin (void* display, unsigned long window, unsigned long ancestor);
} // namespace HostWindows

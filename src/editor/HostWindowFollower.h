#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Brings the host's window to the editor's size where the host leaves it elsewhere. LV2 hosts built
// on GTK 2 and suil (Ardour among them) take the editor's size requests as a size request of their
// container: their window grows to fit a larger editor but keeps its size when the editor gets
// smaller, and the container then forces its old size back onto the editor. So when the editor
// takes a size of its own (its corner, "Reset GUI scaling"), the host's top-level window is
// resized by the difference between the editor and the window it is embedded in, as a user would
// resize it, and the host lays its window out again around the editor.
//
// The host answers late: it lays its window out in its idle time, its window manager holds the
// window to the smallest size the host last set until the host has taken in a smaller request, and
// a drag of the editor's corner leaves a train of layouts for sizes the editor has since left. So
// for a while after the editor took a size of its own, sizes the host gives the editor are taken as
// those late answers and the editor goes back to its own size, and the host's window is resized,
// again if need be, once its layout has settled and its window manager lets it. A size that comes
// from the host later (the user resizes the host's window) is left alone. Linux (X11) only;
// elsewhere nothing.
class HostWindowFollower : private juce::Timer
{
public:
    explicit HostWindowFollower (juce::Component& editorToFollow);
    ~HostWindowFollower() override;

    // Message thread: the editor has a new size.
    void editorResized();

    // How long the host is given to take the editor's own size, and how often it is looked at.
    static constexpr int holdMs = 1500;
    static constexpr int checkMs = 40;

private:
    void timerCallback() override;
    // Whether the host's window and its container now have the editor's size; resizes the host's
    // window towards it where the host's layout has settled.
    bool bringHostWindowToTarget();

    juce::Component& editor;
    void* display = nullptr;

    // While the host has not yet taken the editor's own size: that size, in the editor's
    // coordinates and in the window system's pixels, and until when it is held.
    bool holding = false;
    bool restoring = false;
    juce::Rectangle<int> ownSize, target;
    juce::uint32 holdUntil = 0;

    // The host's top-level window and its container as last seen, to tell a settled layout from
    // one still under way, and the size last asked of the top-level window.
    juce::Rectangle<int> lastTop, lastContainer, requestedTop;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostWindowFollower)
};

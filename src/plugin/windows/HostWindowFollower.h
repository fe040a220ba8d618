#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Brings the host's window to the editor's size where the host leaves it elsewhere. LV2 hosts built
// on GTK 2 and suil (Ardour among them) take the editor's size requests as a size request of their
// container: their window grows to fit a larger editor but keeps its size when the editor gets
// smaller, and the container then forces its old size back onto the editor. So when the editor
// takes a size of its own (its corner, "Reset GUI scaling"), the host's top-level window is
// resized by the difference between the editor and the window it is embedded in, as a user would
// resize it, and the host lays its window out again around the editor. A size that comes from the
// host (the window the editor lives in has it already) is left alone.
//
// Ardour's VST3 window sets its size request only once, from the view's first size, and changes it
// later only for a view that says it cannot be resized: a resizable view's window grows with it but
// never gets smaller than its first size. So a VST3 editor says it cannot be resized (whileAsking
// true) from its own new size until the host's window has taken it: the host then takes that
// size as its request, as LV2 hosts do, and the window follows as above. Linux (X11) only;
// elsewhere nothing.
class HostWindowFollower : private juce::Timer
{
public:
    // whileAsking, when given, is called with true when the editor takes a size of its own, before
    // the host is told of it, and with false once the host's window has been brought to it.
    explicit HostWindowFollower (juce::Component& editorToFollow,
                                 std::function<void (bool asking)> whileAsking = nullptr);
    ~HostWindowFollower() override;

    // Message thread: the editor has a new size.
    void editorResized();

    // The host first takes in the editor's size request (GTK lays out and sets its window's
    // smallest size in its idle time); a resize of its window before that would be held to the
    // old smallest size by the window manager.
    static constexpr int settleMs = 150;
    // How many more times it is given that, before the window is resized all the same.
    static constexpr int maximumWaits = 20;

private:
    void timerCallback() override;
    // Resizes the host's top-level window so that the editor's gets the target size; true to try
    // again a little later.
    bool bringHostWindowToTarget();
    void doneAsking();
    // The size of the window the editor's is embedded in, in the window system's pixels; empty for
    // a window of its own.
    juce::Rectangle<int> getContainerSize (juce::ComponentPeer& peer);

    juce::Component& editor;
    std::function<void (bool)> whileAsking;
    bool asking = false;
    int waits = 0;
    void* display = nullptr;
    // The editor's own size, in the window system's pixels, that the host's window is to take.
    juce::Rectangle<int> target;
    // The sizes the editor took of its own since the host's window last followed, and the size the
    // window it is embedded in had before them: the sizes the host may lay its window out for.
    juce::Array<juce::Rectangle<int>> askedSizes;
    juce::Rectangle<int> sizeBefore;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostWindowFollower)
};

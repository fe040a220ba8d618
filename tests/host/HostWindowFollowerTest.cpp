// The editor's window embedded the way suil embeds an LV2 UI (a container window inside a host's
// top-level window, managed by a window manager on a virtual display) while the host keeps its
// window at whatever size it had: when the editor takes a size of its own, the host's window is
// brought to it; a size the host gave is left alone.
#include "plugin/windows/HostWindowFollower.h"
#include "HostedEditorHarness.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

// After everything else: its macros (None, Bool, Status) would clash with the other headers.
#include <X11/Xlib.h>

namespace
{
constexpr int hostBar = 34; // a host's own controls above the editor, as Ardour has

struct HostWindow
{
    explicit HostWindow (juce::Rectangle<int> editorArea)
    {
        x = XOpenDisplay (nullptr);
        top = XCreateSimpleWindow (x, DefaultRootWindow (x), 100, 100, (unsigned)editorArea.getWidth(),
                                   (unsigned)(editorArea.getHeight() + hostBar), 0, 0, 0x404040);
        container = XCreateSimpleWindow (x, top, 0, hostBar, (unsigned)editorArea.getWidth(),
                                         (unsigned)editorArea.getHeight(), 0, 0, 0);
        XMapWindow (x, container);
        XMapWindow (x, top);
        XSync (x, False);
    }

    ~HostWindow()
    {
        XDestroyWindow (x, top);
        XCloseDisplay (x);
    }

    juce::Rectangle<int> size (Window window) const
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes (x, window, &attributes);
        return { attributes.width, attributes.height };
    }

    Display* x = nullptr;
    Window top = 0, container = 0;
};
} // namespace

TEST (HostWindowFollower, TheHostsWindowTakesTheEditorsOwnSizesBothWays)
{
    HostedEditorHarness::VirtualDisplay display;
    ASSERT_FALSE (display.getName().empty()) << display.getError();
    const juce::ScopedJuceInitialiser_GUI framework;

    HostWindow host ({ 1287, 686 });
    ASSERT_TRUE (HostedEditorHarness::waitUntil ([&] { return host.size (host.top).getWidth() == 1287; }, 3000));

    // The plug-in wrapper's window in the host's container, the editor in it.
    juce::Component wrapper, editor;
    wrapper.setSize (1287, 686);
    wrapper.addToDesktop (0, (void*)(juce::pointer_sized_uint)host.container);
    wrapper.setVisible (true);
    wrapper.addAndMakeVisible (editor);
    editor.setSize (1287, 686);
    HostWindowFollower follower (editor);

    const auto hostTakes = [&] (juce::Rectangle<int> editorSize)
    {
        return TestSupport::pumpMessagesUntil (
            [&]
            {
                XSync (host.x, False);
                return host.size (host.top) == editorSize.withHeight (editorSize.getHeight() + hostBar);
            },
            3000);
    };

    // "Reset GUI scaling", then a drag of its corner: sizes of the editor's own.
    for (const auto size : { juce::Rectangle<int> (987, 526), juce::Rectangle<int> (1200, 640) })
    {
        editor.setSize (size.getWidth(), size.getHeight());
        follower.editorResized();
        EXPECT_TRUE (hostTakes (size)) << size.toString() << ": the host's window is "
                                       << host.size (host.top).toString();

        // The host lays out its container around the editor, as GTK does.
        XResizeWindow (host.x, host.container, (unsigned)size.getWidth(), (unsigned)size.getHeight());
        XSync (host.x, False);
    }

    // A size that comes from the host: the wrapper's window has it already, nothing is resized.
    wrapper.setSize (1300, 693);
    editor.setSize (1300, 693);
    follower.editorResized();
    TestSupport::pumpMessages (500);
    XSync (host.x, False);
    EXPECT_EQ (host.size (host.top), juce::Rectangle<int> (1200, 640 + hostBar));

    editor.removeFromDesktop();
    wrapper.removeFromDesktop();
}

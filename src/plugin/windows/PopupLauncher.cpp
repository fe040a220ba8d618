/*
 * Defers a menu's opening while the editor's embedded X11 window still holds the focus from the
 * click. The timer polls every checkMs until the host's window takes the focus or giveUpAt passes.
 * launch arms the state and checks once straight away, and timerCallback asks whereIsTheFocus.
 * When the wait ends, openNow runs the stored callback, first giving the focus back to the
 * editor's window when the host had taken it.
 */
#include "plugin/windows/PopupLauncher.h"

#include "plugin/windows/HostWindows.h"

#if JUCE_LINUX
#include <X11/Xlib.h>
#endif

PopupLauncher::~PopupLauncher()
{
    stopTimer();
#if JUCE_LINUX
    if (display != nullptr)
        XCloseDisplay (static_cast<Display*> (display));
#endif
}

void PopupLauncher::launch (juce::Component& clicked, std::function<void()> open)
{
    component = &clicked;
    pending = std::move (open);
    giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32)waitLimitMs;
    // The first check runs at once, so where no wait is needed the menu opens before launch
    // returns.
    timerCallback();
}

void PopupLauncher::timerCallback()
{
    auto* peer = component != nullptr ? component->getPeer() : nullptr;
    if (peer == nullptr)
    {
        stopTimer();
        // A component without a peer is no longer on screen; while it still exists the menu opens
        // without a focus grab, and once it is gone nothing is called.
        if (component != nullptr)
            openNow (false);
        return;
    }

    const auto focus = whereIsTheFocus (*peer);
    // The difference is read as signed so the 32-bit counter's wrap does not end the wait: with
    // giveUpAt 100 and the counter at 4294967000, it is -396 and the wait goes on.
    if (focus == Focus::inEditor && (juce::int32) (juce::Time::getMillisecondCounter() - giveUpAt) < 0)
    {
        if (!isTimerRunning())
            startTimer (checkMs);
        return;
    }

    stopTimer();
    openNow (focus == Focus::inHost);
}

void PopupLauncher::openNow (bool takeFocusBack)
{
    // pending is emptied before open runs, so a launch made from inside open keeps its own
    // callback.
    auto open = std::move (pending);
    pending = nullptr;

    // The host has answered the click; it leaves the focus to the editor's window from now on.
    if (takeFocusBack && component != nullptr)
        if (auto* peer = component->getPeer())
            peer->grabFocus();

    if (open)
        open();
}

PopupLauncher::Focus PopupLauncher::whereIsTheFocus (juce::ComponentPeer& peer)
{
#if JUCE_LINUX
    if (display == nullptr)
        display = XOpenDisplay (nullptr);
    auto* x = static_cast<Display*> (display);
    if (x == nullptr)
        return Focus::elsewhere;

    const auto window = (unsigned long)(juce::pointer_sized_uint)peer.getNativeHandle();
    const auto top = HostWindows::topLevelOf (x, window);
    // A window of its own (a standalone program): no host to answer the click.
    if (top == 0 || HostWindows::isManaged (x, window))
        return Focus::elsewhere;

    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus (x, &focus, &revert);
    if (focus == None || focus == PointerRoot)
        return Focus::elsewhere;
    if (HostWindows::isWithin (x, focus, window))
        return Focus::inEditor;
    return HostWindows::isWithin (x, focus, top) ? Focus::inHost : Focus::elsewhere;
#else
    juce::ignoreUnused (peer);
    return Focus::elsewhere;
#endif
}

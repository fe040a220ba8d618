#pragma once

// What the hosted-editor tests stand on, kept apart so other tests can drive an editor the same way.
//
// VirtualDisplay  starts Xvfb on a free display with a window manager (openbox) in it and points
//                 DISPLAY at it, for as long as it exists.
// HostedEditor    runs tools/editor-host (moxduovex-editor-host) on a built bundle with HOME in a
//                 temporary folder, waits for its editor window, and collects what the host reports:
//                 parameter changes (changesOf), the host window's size (getHostWindowSize), values on
//                 request (value as the host holds it, stateValue as the plug-in holds it), keys the
//                 host's own window kept (getKeysTakenByHost). MOXDUOVEX_TEST_VST3_BUNDLE and
//                 MOXDUOVEX_TEST_LV2_BUNDLE, when set, name other bundles than the build's (an older
//                 build, to see a check fail).
// Input           real X input through the XTest extension, in the editor's own pixels (its top-left
//                 is 0, 0): click, doubleClick, drag (pressed, moved in steps, released), type
//                 (lower-case letters, digits, spaces), moveOver, resizeHostWindow through the window
//                 manager as a user's frame drag does, and focusHostWindow as a host that takes the
//                 keyboard back after a click does.
// Pixels          the editor's pixels as the screen shows them (pixel, grab).
//
// All waiting is polling with a limit (waitUntil); nothing assumes a fixed delay is long enough.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TemporaryHome;
struct _XDisplay;

namespace HostedEditorHarness
{
// An X11 window id.
using Window = unsigned long;

struct Size
{
    int width = 0, height = 0;
};

struct Point
{
    int x = 0, y = 0;
};

// Polls condition every 50 ms for at most timeoutMs; whether it held.
bool waitUntil (const std::function<bool()>& condition, int timeoutMs);
void pause (int milliseconds);

class VirtualDisplay
{
public:
    VirtualDisplay();
    ~VirtualDisplay();

    // Empty when the display could not be started, with the reason in error.
    const std::string& getName() const { return name; }
    const std::string& getError() const { return error; }

private:
    std::string name, error;
    int serverPid = -1, windowManagerPid = -1;
};

class HostedEditor
{
public:
    enum class Format
    {
        vst3,
        lv2
    };

    struct Options
    {
        Format format = Format::vst3;
        bool editorBeforePrepare = false;
    };

    // Starts the host; isReady() tells whether its editor came up (error says why not).
    explicit HostedEditor (const Options& options);
    ~HostedEditor();

    bool isReady() const { return ready; }
    const std::string& getError() const { return error; }
    const std::string& getHome() const { return home; }

    // The host's top-level window and the editor's own window (the plug-in's X window inside the
    // host's container).
    Window getHostWindow() const { return hostWindow; }
    Window findEditorWindow() const;
    Size getEditorSize() const;
    Size getHostWindowSize() const;
    bool hostWindowIsResizable() const { return resizable; }

    // Normalised values the host was told for the named parameter, oldest first.
    std::vector<float> changesOf (const std::string& name) const;
    // The normalised value the host holds for the named parameter; < 0 when unknown.
    float value (const std::string& name);
    // The raw value of the parameter with this identifier ("paramMode") in the state the plug-in
    // saves, which is what the plug-in itself holds; NaN when unknown.
    double stateValue (const std::string& id);

    // Keys that reached the host's own window instead of the editor, which keeps them, as Ardour
    // keeps those reaching a VST3's window for its shortcuts.
    std::vector<std::string> getKeysTakenByHost() const;

    // Whether the keyboard focus is in the editor's window (the window manager may hand it to the
    // host's window for a moment around a click).
    bool editorHasKeyboardFocus() const;

    // X input, in the editor's pixels.
    void click (Point at);
    void doubleClick (Point at);
    void drag (Point from, Point to, int steps = 20, int stepMs = 15);
    // Moves the mouse without a button held.
    void moveOver (Point at);
    void type (const std::string& text);
    // Gives the keyboard focus to the host's window, as a host does that answers the window
    // manager's focus message for a click late (Ardour, when its loop is busy).
    void focusHostWindow();
    // Asks the window manager for a new size of the host's window, as a frame drag does.
    void resizeHostWindow (Size size);

    // The colour (0xRRGGBB) of one of the editor's pixels as the screen shows it.
    unsigned pixel (Point at) const;
    // A rectangle of the editor's pixels, row by row.
    std::vector<unsigned> grab (Point topLeft, Size size) const;
    // The whole screen as a PPM picture, for a look at what a failed check saw.
    void saveScreen (const std::string& path) const;

private:
    void send (const std::string& command);
    // Sends a command and waits for its answer's value; NaN without one.
    double ask (const std::string& command);
    void moveTo (Point screen, int pauseMs);
    // Whether the X keyboard focus is window or inside it.
    bool keyboardFocusIsWithin (Window window) const;
    void button (bool down, int pauseMs);
    void readOutput();
    Point toScreen (Point editorPoint) const;

    _XDisplay* display = nullptr;
    std::unique_ptr<::TemporaryHome> temporaryHome;
    std::string home, error;
    int pid = -1, toHost = -1, fromHost = -1;
    std::thread reader;

    mutable std::mutex lock;
    std::condition_variable arrived;
    std::vector<std::pair<std::string, double>> changes;
    std::vector<std::pair<std::string, double>> answers;
    std::vector<std::string> keysTakenByHost;
    bool ready = false, resizable = false, ended = false;
    Window hostWindow = 0, container = 0;
};
} // namespace HostedEditorHarness

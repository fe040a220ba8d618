/*
 * Starts Xvfb and openbox on a free display, then runs the editor host as a child process and
 * talks to it over two pipes: commands go down as lines on its standard input, and a reader thread
 * parses the lines it prints into lists shared under lock, waking waiters through arrived. The
 * constructor waits for the host's "ready" line, then for the editor's X window to reach a usable
 * size, take the focus and paint, before any input is sent. Input is faked through XTest at screen
 * points translated from the editor's innermost window, and pixels are read back from the root
 * window. The destructor asks the host to quit, closes the command pipe, joins the reader and only
 * then closes the pipe it read from.
 */
#include "HostedEditorHarness.h"

#include "support/TemporaryHome.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace HostedEditorHarness
{
namespace
{
    // Runs program with arguments; standard input and output are the given descriptors when >= 0.
    int spawn (const std::vector<std::string>& arguments, int input = -1, int output = -1, bool quiet = false)
    {
        // The parent returns at once with the child's pid, or with -1 when fork fails; everything
        // below runs in the child only.
        const auto pid = fork();
        if (pid != 0)
            return pid;

        if (input >= 0)
            dup2 (input, 0);
        if (output >= 0)
            dup2 (output, 1);
        // Only standard error goes to /dev/null, so the child's chatter stays out of the test
        // output while a given standard output still works.
        if (quiet)
        {
            const auto null = open ("/dev/null", O_WRONLY);
            dup2 (null, 2);
        }

        std::vector<char*> argv;
        for (const auto& argument : arguments)
            argv.push_back (const_cast<char*> (argument.c_str()));
        argv.push_back (nullptr);
        // execvp searches PATH for argv[0] and returns only on failure; _exit(127) then ends the
        // child without running the parent's exit handlers or flushing its copied stdio buffers.
        execvp (argv[0], argv.data());
        _exit (127);
    }

    // Ends a child: politely, then for good after timeoutMs.
    void stop (int pid, int timeoutMs)
    {
        // A pid of 0 or -1 would make kill signal a process group or every process, so a spawn
        // that never happened or failed is skipped.
        if (pid <= 0)
            return;

        kill (pid, SIGTERM);
        // waitpid with WNOHANG also reaps the child, so none is left as a zombie; only a child
        // still running after timeoutMs gets SIGKILL and a blocking wait.
        if (!waitUntil ([pid] { return waitpid (pid, nullptr, WNOHANG) == pid; }, timeoutMs))
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
    }

    bool windowManagerRuns (Display* display)
    {
        // With only_if_exists True, None means no client has created the atom yet, so no window
        // manager can have announced itself.
        const auto check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", True);
        if (check == None)
            return false;

        Atom type = None;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        // Reads one window id from the root's property; count == 1 means the property is set,
        // which an EWMH window manager does once it is up.
        const auto status = XGetWindowProperty (display, DefaultRootWindow (display), check, 0, 1, False, XA_WINDOW,
                                                &type, &format, &count, &left, &data);
        if (data != nullptr)
            XFree (data);
        return status == Success && count == 1;
    }
} // namespace

bool waitUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    for (;;)
    {
        // The condition is tried before the deadline is tested, so a zero timeout still tries it
        // once; the whole wait can overrun timeoutMs by one 50 ms pause plus the condition's own
        // time.
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        // Often enough for a hand's pace, seldom enough to leave a busy host time for its work.
        pause (50);
    }
}

void pause (int milliseconds) { std::this_thread::sleep_for (std::chrono::milliseconds (milliseconds)); }

//==============================================================================
VirtualDisplay::VirtualDisplay()
{
    int numberPipe[2];
    if (pipe (numberPipe) != 0)
    {
        error = "no pipe";
        return;
    }

    // Xvfb picks a free display number and writes it to the descriptor it is given.
    serverPid = spawn (
        { "Xvfb", "-displayfd", std::to_string (numberPipe[1]), "-screen", "0", "1800x1300x24", "-nolisten", "tcp" },
        -1, -1, true);
    // The parent's copy of the write end is closed so read sees end of file once Xvfb closes or
    // exits, instead of waiting on a pipe this process still holds open.
    close (numberPipe[1]);

    std::string number;
    pollfd wait{ numberPipe[0], POLLIN, 0 };
    // Reads one character at a time until a newline, end of file or ten seconds without data; Xvfb
    // writing "3\n" gives number "3" and name ":3".
    while (poll (&wait, 1, 10000) > 0)
    {
        char c = 0;
        if (read (numberPipe[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close (numberPipe[0]);

    if (number.empty())
    {
        error = "Xvfb did not start (is the xvfb package installed?)";
        return;
    }

    name = ":" + number;
    // DISPLAY is set for this whole process and every child spawned afterwards, so openbox, the
    // editor host and each XOpenDisplay (nullptr) in these tests land on this display.
    setenv ("DISPLAY", name.c_str(), 1);
    windowManagerPid = spawn ({ "openbox", "--sm-disable" }, -1, -1, true);

    auto* display = XOpenDisplay (name.c_str());
    const auto managed = display != nullptr && waitUntil ([display] { return windowManagerRuns (display); }, 10000);
    if (display != nullptr)
        XCloseDisplay (display);

    // Clearing name is what callers test through getName(); error keeps the reason.
    if (!managed)
    {
        error = "no window manager came up on " + name + " (is openbox installed?)";
        name.clear();
    }
}

VirtualDisplay::~VirtualDisplay()
{
    // The window manager is stopped before the X server it is a client of.
    stop (windowManagerPid, 2000);
    stop (serverPid, 2000);
}

//==============================================================================
HostedEditor::HostedEditor (const Options& options)
{
    // Made before the host is spawned, so the child inherits the temporary home's environment.
    temporaryHome = std::make_unique<TemporaryHome> ("hosted-editor");
    home = temporaryHome->getPath();

    const auto bundle = [] (const char* variable, const char* built)
    {
        // A variable that is unset or empty falls back to the bundle the build names.
        const auto* chosen = std::getenv (variable);
        return std::string (chosen != nullptr && *chosen != 0 ? chosen : built);
    };

    std::vector<std::string> arguments = { MOXDUOVEX_EDITOR_HOST };
    if (options.format == Format::vst3)
        arguments.insert (arguments.end(), { "--vst3", bundle ("MOXDUOVEX_TEST_VST3_BUNDLE", MOXDUOVEX_VST3_BUNDLE) });
    else
        arguments.insert (arguments.end(), { "--lv2", bundle ("MOXDUOVEX_TEST_LV2_BUNDLE", MOXDUOVEX_LV2_BUNDLE),
                                             "--uri", MOXDUOVEX_LV2_URI });
    if (options.editorBeforePrepare)
        arguments.push_back ("--editor-before-prepare");

    int input[2], output[2];
    if (pipe (input) != 0 || pipe (output) != 0)
    {
        error = "no pipes";
        return;
    }
    // The parent's ends are closed on exec so the host never holds its own copy of input[1]; if it
    // did, it would never see end of file on its standard input once toHost is closed.
    fcntl (input[1], F_SETFD, FD_CLOEXEC);
    fcntl (output[0], F_SETFD, FD_CLOEXEC);

    pid = spawn (arguments, input[0], output[1]);
    // The child's ends are closed here so read in readOutput returns 0 once the host exits, which
    // ends the reader thread and sets ended.
    close (input[0]);
    close (output[1]);
    toHost = input[1];
    fromHost = output[0];
    reader = std::thread ([this] { readOutput(); });

    std::unique_lock<std::mutex> guard (lock);
    // Returns on the ready line, on end of file from the host (it exited or its exec failed), or
    // after 30 seconds.
    arrived.wait_for (guard, std::chrono::seconds (30), [this] { return ready || ended; });
    if (!ready)
    {
        error = "the editor host did not show its editor";
        return;
    }
    guard.unlock();

    display = XOpenDisplay (nullptr);
    // The ready line alone is not enough: ready is overwritten with whether the editor's innermost
    // window grew beyond 300 by 150 within ten seconds.
    ready = display != nullptr && waitUntil (
                                      [this]
                                      {
                                          const auto size = getEditorSize();
                                          return size.width > 300 && size.height > 150;
                                      },
                                      10000);
    if (!ready)
    {
        error = "the editor's window did not come up";
        return;
    }

    // The window manager focuses a new window a moment after showing it, and the editor paints
    // its window (black until then) once it is shown; input sent before would race with them.
    waitUntil ([this] { return keyboardFocusIsWithin (hostWindow); }, 3000);
    // The results of both waits are ignored; the constructor carries on with ready still true.
    // Zero means black, or no pixel could be read.
    waitUntil ([this] { return pixel ({ getEditorSize().width / 3, 10 }) != 0; }, 5000);
}

HostedEditor::~HostedEditor()
{
    if (pid > 0)
    {
        send ("quit");
        // A host that does not exit within ten seconds of "quit" gets stop's SIGTERM, then
        // SIGKILL.
        if (!waitUntil ([this] { return waitpid (pid, nullptr, WNOHANG) == pid; }, 10000))
            stop (pid, 1000);
    }
    // Closing toHost first gives the host end of file on its input; fromHost is closed only after
    // the join because the reader thread is still reading it.
    if (toHost >= 0)
        close (toHost);
    if (reader.joinable())
        reader.join();
    if (fromHost >= 0)
        close (fromHost);
    if (display != nullptr)
        XCloseDisplay (display);
}

void HostedEditor::send (const std::string& command)
{
    const auto line = command + "\n";
    if (toHost >= 0)
        (void)!write (toHost, line.data(), line.size());
}

void HostedEditor::readOutput()
{
    std::string pending;
    char buffer[512];

    for (;;)
    {
        const auto count = read (fromHost, buffer, sizeof (buffer));
        if (count <= 0)
            break;

        // Bytes wait in pending until a newline, so a line split across reads, such as "param 0.5
        // Mi" then "d gain\n", is parsed once whole.
        pending.append (buffer, (size_t)count);
        for (auto end = pending.find ('\n'); end != std::string::npos; end = pending.find ('\n'))
        {
            std::istringstream line (pending.substr (0, end));
            pending.erase (0, end + 1);

            std::string kind;
            line >> kind;
            const std::lock_guard<std::mutex> guard (lock);

            // Lines are "ready <host window> <container> <resizable 0 or 1>", "key <name>" and
            // "param", "value" or "state" followed by a number and a name; any other kind is
            // dropped, though waiters are still woken.
            if (kind == "ready")
            {
                int resizableFlag = 0;
                line >> hostWindow >> container >> resizableFlag;
                resizable = resizableFlag != 0;
                ready = true;
            }
            else if (kind == "key")
            {
                std::string name;
                line >> name;
                keysTakenByHost.push_back (name);
            }
            else if (kind == "param" || kind == "value" || kind == "state")
            {
                std::string value, name;
                line >> value;
                // The name runs to the end of the line, spaces included; a number strtod cannot
                // read becomes 0.
                std::getline (line >> std::ws, name);
                (kind == "param" ? changes : answers).emplace_back (name, std::strtod (value.c_str(), nullptr));
            }
            arrived.notify_all();
        }
    }

    // ended is set on end of file or a read error, so the constructor's wait for ready can stop
    // early.
    const std::lock_guard<std::mutex> guard (lock);
    ended = true;
    arrived.notify_all();
}

std::vector<float> HostedEditor::changesOf (const std::string& name) const
{
    const std::lock_guard<std::mutex> guard (lock);
    std::vector<float> values;
    for (const auto& [changed, value] : changes)
        if (changed == name)
            values.push_back ((float)value);
    return values;
}

double HostedEditor::ask (const std::string& command)
{
    // Counting the answers before sending makes only an answer that arrives after this command
    // count; the newest one is returned, and NaN after five seconds without one.
    size_t before = 0;
    {
        const std::lock_guard<std::mutex> guard (lock);
        before = answers.size();
    }
    send (command);

    std::unique_lock<std::mutex> guard (lock);
    if (!arrived.wait_for (guard, std::chrono::seconds (5), [&] { return answers.size() > before; }))
        return std::nan ("");
    return answers.back().second;
}

std::vector<std::string> HostedEditor::getKeysTakenByHost() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return keysTakenByHost;
}

float HostedEditor::value (const std::string& name)
{
    const auto answer = ask ("value " + name);
    // ask's NaN becomes -1, the header's "< 0 when unknown".
    return std::isnan (answer) ? -1.0f : (float)answer;
}

double HostedEditor::stateValue (const std::string& id) { return ask ("state " + id); }

//==============================================================================
// The plug-in's window is the innermost of the windows in the host's container: at each level the
// largest child (the host and wrapper layers each hold one window, the editor's fills its parent).
Window HostedEditor::findEditorWindow() const
{
    // The container is 0 until the ready line has arrived.
    if (display == nullptr || container == 0)
        return 0;

    Window current = container;
    for (;;)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        // A failed query or a window without children ends the descent at the current window.
        if (!XQueryTree (display, current, &root, &parent, &children, &count) || count == 0)
        {
            if (children != nullptr)
                XFree (children);
            return current;
        }

        Window largest = children[0];
        long largestArea = -1;
        // Only viewable children count and ties keep the earlier child; when none is viewable,
        // largestArea stays -1 and the current window is the answer.
        for (unsigned i = 0; i < count; ++i)
        {
            XWindowAttributes attributes;
            if (XGetWindowAttributes (display, children[i], &attributes) && attributes.map_state == IsViewable &&
                (long)attributes.width * attributes.height > largestArea)
            {
                largestArea = (long)attributes.width * attributes.height;
                largest = children[i];
            }
        }
        XFree (children);
        if (largestArea < 0)
            return current;
        current = largest;
    }
}

Size HostedEditor::getEditorSize() const
{
    XWindowAttributes attributes;
    const auto window = findEditorWindow();
    if (window == 0 || !XGetWindowAttributes (display, window, &attributes))
        return {};
    return { attributes.width, attributes.height };
}

Size HostedEditor::getHostWindowSize() const
{
    XWindowAttributes attributes;
    if (display == nullptr || !XGetWindowAttributes (display, hostWindow, &attributes))
        return {};
    return { attributes.width, attributes.height };
}

bool HostedEditor::editorHasKeyboardFocus() const { return keyboardFocusIsWithin (container); }

bool HostedEditor::keyboardFocusIsWithin (Window window) const
{
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus (display, &focus, &revert);
    // Walks up from the focused window; None and PointerRoot end the walk, and so does reaching a
    // top-level window, whose parent is the root, so the root itself is never matched.
    for (::Window current = focus; current != 0 && current != PointerRoot;)
    {
        if (current == window)
            return true;
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree (display, current, &root, &parent, &children, &count))
            return false;
        if (children != nullptr)
            XFree (children);
        current = parent == root ? 0 : parent;
    }
    return false;
}

Point HostedEditor::toScreen (Point editorPoint) const
{
    int x = 0, y = 0;
    Window child = 0;
    // With the editor's window at screen (100, 134), editor point (10, 5) becomes (110, 139).
    XTranslateCoordinates (display, findEditorWindow(), DefaultRootWindow (display), editorPoint.x, editorPoint.y, &x,
                           &y, &child);
    return { x, y };
}

//==============================================================================
// Each fake event is sent at once and followed by a pause of pauseMs, as a hand would leave.
void HostedEditor::moveTo (Point screen, int pauseMs)
{
    // Screen -1 means the current screen; XSync waits until the server has taken the event before
    // the pause starts.
    XTestFakeMotionEvent (display, -1, screen.x, screen.y, CurrentTime);
    XSync (display, False);
    pause (pauseMs);
}

void HostedEditor::button (bool down, int pauseMs)
{
    XTestFakeButtonEvent (display, 1, down ? True : False, CurrentTime);
    XSync (display, False);
    pause (pauseMs);
}

void HostedEditor::click (Point at)
{
    moveTo (toScreen (at), 40);
    button (true, 60);
    button (false, 40);
}

void HostedEditor::moveOver (Point at) { moveTo (toScreen (at), 20); }

void HostedEditor::doubleClick (Point at)
{
    // No pause after the move, so both clicks, 180 ms in all, stay within a double-click interval.
    moveTo (toScreen (at), 0);
    for (int i = 0; i < 2; ++i)
    {
        button (true, 30);
        button (false, 60);
    }
}

void HostedEditor::drag (Point from, Point to, int steps, int stepMs)
{
    const auto start = toScreen (from);
    const auto end = toScreen (to);
    moveTo (start, 40);
    button (true, stepMs);

    // Integer steps from start to end: 100 to 200 in 20 steps gives 105 at step 1 and exactly 200
    // at step 20; steps of 0 or less give a press and release in place.
    for (int step = 1; step <= steps; ++step)
        moveTo ({ start.x + (end.x - start.x) * step / steps, start.y + (end.y - start.y) * step / steps }, stepMs);

    button (false, 0);
}

void HostedEditor::type (const std::string& text)
{
    for (const auto character : text)
    {
        // The character itself is taken as the keysym's name, which holds for letters and digits;
        // a space needs "space". No Shift is pressed.
        const std::string name = character == ' ' ? "space" : std::string (1, character);
        const auto keycode = XKeysymToKeycode (display, XStringToKeysym (name.c_str()));
        XTestFakeKeyEvent (display, keycode, True, CurrentTime);
        XSync (display, False);
        pause (25);
        XTestFakeKeyEvent (display, keycode, False, CurrentTime);
        XSync (display, False);
        pause (25);
    }
}

void HostedEditor::focusHostWindow()
{
    XSetInputFocus (display, hostWindow, RevertToParent, CurrentTime);
    XSync (display, False);
}

void HostedEditor::resizeHostWindow (Size size)
{
    // Openbox manages the host's top-level window, so the server hands this request to it as a
    // configure request, as a frame drag would.
    XResizeWindow (display, hostWindow, (unsigned)size.width, (unsigned)size.height);
    XSync (display, False);
}

//==============================================================================
std::vector<unsigned> HostedEditor::grab (Point topLeft, Size size) const
{
    const auto screen = toScreen (topLeft);
    std::vector<unsigned> pixels;
    // Read from the root window, so whatever the screen shows there counts, including windows
    // lying over the editor; the mask keeps the 24 colour bits as 0xRRGGBB.
    auto* image = XGetImage (display, DefaultRootWindow (display), screen.x, screen.y, (unsigned)size.width,
                             (unsigned)size.height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return pixels;

    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            pixels.push_back ((unsigned)XGetPixel (image, x, y) & 0xffffffu);
    XDestroyImage (image);
    return pixels;
}

void HostedEditor::saveScreen (const std::string& path) const
{
    XWindowAttributes root;
    XGetWindowAttributes (display, DefaultRootWindow (display), &root);
    auto* image = XGetImage (display, DefaultRootWindow (display), 0, 0, (unsigned)root.width, (unsigned)root.height,
                             AllPlanes, ZPixmap);
    if (image == nullptr)
        return;

    if (auto* file = std::fopen (path.c_str(), "wb"))
    {
        // A binary PPM: a header, then three bytes per pixel, red from bits 16 to 23 as on the
        // 24-bit screen Xvfb was given.
        std::fprintf (file, "P6\n%d %d\n255\n", root.width, root.height);
        for (int y = 0; y < root.height; ++y)
            for (int x = 0; x < root.width; ++x)
            {
                const auto colour = XGetPixel (image, x, y);
                const unsigned char rgb[] = { (unsigned char)(colour >> 16), (unsigned char)(colour >> 8),
                                              (unsigned char)colour };
                std::fwrite (rgb, 1, 3, file);
            }
        std::fclose (file);
    }
    XDestroyImage (image);
}

unsigned HostedEditor::pixel (Point at) const
{
    const auto pixels = grab (at, { 1, 1 });
    // A black pixel and a failed grab both give 0, so the constructor's wait for painting treats
    // them alike.
    return pixels.empty() ? 0 : pixels.front();
}
} // namespace HostedEditorHarness

// moxduovex-editor-host: opens a built plug-in's editor in a window of its own, the way Linux DAWs
// do (see HostedPlugin.h), runs audio through the plug-in in real time, and reports on standard
// output what the host sees, so that tests can drive the editor with real X input and check the
// result.
//
//   moxduovex-editor-host --vst3 "Mox Duovex.vst3"
//   moxduovex-editor-host --lv2 "Mox Duovex.lv2" --uri URI
//   options: --editor-before-prepare   open the editor before the plug-in is prepared (default after)
//
// Lines it writes (one event each, flushed at once):
//   ready <window> <editor> <resizable>  the host's top-level X window and the editor's X window
//                                        (ids in decimal), and whether the host lets its window be
//                                        resized (the plug-in's answer when asked, at creation)
//   size <width> <height>                the host's window changed size
//   param <value> <name>                 the host learnt a parameter change (value normalised 0..1)
//   key <name>                           a key reached the host's window and was kept as the host's
//                                        own (a VST3's window, as in Ardour; see onKey)
//   value <value> <name>                 answer to "value"; -1 for an unknown name
//   state <value> <id>                   answer to "state"; nan when the state has no such parameter
// Commands it reads on standard input, one a line:
//   value <name>                         the parameter's normalised value as the host has it
//   state <id>                           the parameter's raw value in the plug-in's own state
//   quit                                 closes the editor and the plug-in and exits
#include "HostedPlugin.h"

#include <gdk/gdkx.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

double findParameterInChunk (const std::string& chunk, const std::string& id)
{
    const auto idAttribute = "id=\"" + id + "\"";
    for (auto element = chunk.find ("<PARAM "); element != std::string::npos;
         element = chunk.find ("<PARAM ", element + 1))
    {
        const auto end = chunk.find ("/>", element);
        const auto attributes = chunk.substr (element, end == std::string::npos ? std::string::npos : end - element);
        const auto value = attributes.find ("value=\"");
        if (attributes.find (idAttribute) != std::string::npos && value != std::string::npos)
            return std::strtod (attributes.c_str() + value + 7, nullptr);
    }
    return std::nan ("");
}

namespace
{
struct Host
{
    std::unique_ptr<HostedPlugin> plugin;
    HostSettings settings;
    GtkWidget* window = nullptr;
    std::atomic<bool> running{ true };
    std::thread audio;
    int lastWidth = 0, lastHeight = 0;
    bool announced = false;
    bool resizable = false;
    std::string line;
};

void say (const std::string& text)
{
    std::fputs ((text + "\n").c_str(), stdout);
    std::fflush (stdout);
}

// Paced like an audio interface: a block of quiet noise every block period.
void runAudio (Host& host)
{
    const auto block = host.settings.blockSize;
    std::vector<float> in0 ((size_t)block), in1 ((size_t)block), out0 ((size_t)block), out1 ((size_t)block);
    const float* inputs[] = { in0.data(), in1.data() };
    float* outputs[] = { out0.data(), out1.data() };
    std::minstd_rand random (1);
    std::uniform_real_distribution<float> noise (-0.1f, 0.1f);

    const auto period = std::chrono::duration<double> ((double)block / host.settings.sampleRate);
    auto next = std::chrono::steady_clock::now();

    while (host.running.load())
    {
        for (int i = 0; i < block; ++i)
        {
            in0[(size_t)i] = noise (random);
            in1[(size_t)i] = noise (random);
        }
        host.plugin->process (inputs, outputs, block);
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
        std::this_thread::sleep_until (next);
    }
}

gboolean onTick (gpointer data)
{
    auto& host = *static_cast<Host*> (data);
    host.plugin->deliverParameterChanges ([] (const std::string& name, float value)
                                          { say ("param " + std::to_string (value) + " " + name); });

    if (!host.announced && host.plugin->getEditorWindow() != 0 && gtk_widget_get_window (host.window) != nullptr &&
        gdk_window_is_viewable (gtk_widget_get_window (host.window)))
    {
        host.announced = true;
        say ("ready " + std::to_string (GDK_WINDOW_XID (gtk_widget_get_window (host.window))) + " " +
             std::to_string (host.plugin->getEditorWindow()) + " " + (host.resizable ? "1" : "0"));
    }
    return TRUE;
}

// Ardour keeps the keys that reach a VST3's window for its own shortcuts (the view's onKeyDown,
// which it calls only with its keyboard-focus button on, the framework's views refuse): the editor
// gets keys only while its own X window holds the keyboard focus. An LV2 UI's keys go on to the
// focused widget, suil's, which hands them to the UI.
gboolean onKey (GtkWidget*, GdkEventKey* event, gpointer)
{
    if (event->type == GDK_KEY_PRESS)
        say (std::string ("key ") + gdk_keyval_name (event->keyval));
    return TRUE;
}

gboolean onConfigure (GtkWidget*, GdkEventConfigure* event, gpointer data)
{
    auto& host = *static_cast<Host*> (data);
    if (event->width != host.lastWidth || event->height != host.lastHeight)
    {
        host.lastWidth = event->width;
        host.lastHeight = event->height;
        say ("size " + std::to_string (event->width) + " " + std::to_string (event->height));
    }
    return FALSE;
}

void handleCommand (Host& host, const std::string& command)
{
    if (command == "quit")
        gtk_main_quit();
    else if (command.rfind ("value ", 0) == 0)
    {
        const auto name = command.substr (6);
        say ("value " + std::to_string (host.plugin->getParameter (name)) + " " + name);
    }
    else if (command.rfind ("state ", 0) == 0)
    {
        const auto id = command.substr (6);
        say ("state " + std::to_string (host.plugin->getStateValue (id)) + " " + id);
    }
}

gboolean onInput (GIOChannel*, GIOCondition, gpointer data)
{
    auto& host = *static_cast<Host*> (data);

    // Read as much as is there: the channel's own reading would wait for a full buffer.
    char buffer[256];
    const auto count = read (0, buffer, sizeof (buffer));
    if (count <= 0)
    {
        gtk_main_quit();
        return FALSE;
    }

    host.line.append (buffer, (size_t)count);
    for (auto end = host.line.find ('\n'); end != std::string::npos; end = host.line.find ('\n'))
    {
        const auto command = host.line.substr (0, end);
        host.line.erase (0, end + 1);
        handleCommand (host, command);
    }
    return TRUE;
}
} // namespace

int main (int argc, char** argv)
{
    gtk_init (&argc, &argv);

    std::string vst3, lv2, uri;
    bool editorBeforePrepare = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument == "--vst3" && i + 1 < argc)
            vst3 = argv[++i];
        else if (argument == "--lv2" && i + 1 < argc)
            lv2 = argv[++i];
        else if (argument == "--uri" && i + 1 < argc)
            uri = argv[++i];
        else if (argument == "--editor-before-prepare")
            editorBeforePrepare = true;
    }

    if (vst3.empty() == (lv2.empty() || uri.empty()))
    {
        std::fprintf (stderr, "usage: moxduovex-editor-host (--vst3 BUNDLE | --lv2 BUNDLE --uri URI) "
                              "[--editor-before-prepare]\n");
        return 2;
    }

    Host host;
    std::string error;
    host.plugin = vst3.empty() ? loadLv2 (lv2, uri, host.settings, error) : loadVst3 (vst3, host.settings, error);
    if (host.plugin == nullptr)
    {
        std::fprintf (stderr, "moxduovex-editor-host: %s\n", error.c_str());
        return 1;
    }

    if (!editorBeforePrepare)
        host.plugin->prepare();
    host.audio = std::thread (runAudio, std::ref (host));

    host.window = gtk_window_new (GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title (GTK_WINDOW (host.window), vst3.empty() ? "Mox Duovex (LV2)" : "Mox Duovex (VST3)");
    host.plugin->hostWindow = host.window;

    auto* editor = host.plugin->createEditor (error);
    if (editor == nullptr)
    {
        std::fprintf (stderr, "moxduovex-editor-host: %s\n", error.c_str());
        host.running = false;
        host.audio.join();
        return 1;
    }

    gtk_container_add (GTK_CONTAINER (host.window), editor);
    gtk_widget_realize (editor);
    host.resizable = host.plugin->editorIsResizable();
    gtk_window_set_resizable (GTK_WINDOW (host.window), host.resizable);
    g_signal_connect (host.window, "configure-event", G_CALLBACK (onConfigure), &host);
    g_signal_connect (host.window, "delete-event", G_CALLBACK (gtk_main_quit), nullptr);
    if (!vst3.empty())
    {
        g_signal_connect (host.window, "key-press-event", G_CALLBACK (onKey), nullptr);
        g_signal_connect (host.window, "key-release-event", G_CALLBACK (onKey), nullptr);
    }
    gtk_widget_show_all (host.window);

    if (editorBeforePrepare)
        host.plugin->prepare();

    auto* input = g_io_channel_unix_new (0);
    g_io_add_watch (input, (GIOCondition)(G_IO_IN | G_IO_HUP | G_IO_ERR), onInput, &host);
    g_timeout_add (10, onTick, &host);

    gtk_main();

    host.running = false;
    host.audio.join();
    gtk_widget_destroy (host.window);
    host.plugin.reset();
    g_io_channel_unref (input);
    return 0;
}

#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

// One plug-in instance with its editor, hosted the way Linux DAWs host it: the editor's X11 window
// embedded in a GTK 2 window (a GtkSocket for the VST3, as Ardour does; suil's X11-in-GTK2 wrapper
// for the LV2, as Ardour and other lilv hosts do), audio processed on a thread of its own.
class HostedPlugin
{
public:
    virtual ~HostedPlugin() = default;

    // Called on the GUI thread for every parameter change the host learns of (the VST3's
    // performEdit, the LV2 UI's writes to a control port): its name and its value normalised to
    // 0..1 (an LV2 port's range along its own scale, linear or logarithmic).
    using ParameterListener = std::function<void (const std::string& name, float normalised)>;

    // Audio thread: one block of numSamples (at most the maximum block size) of stereo audio.
    virtual void process (const float* const* inputs, float* const* outputs, int numSamples) = 0;
    // Prepares the plug-in for processing (the VST3's setActive, the LV2's activate).
    virtual void prepare() = 0;

    // Creates the editor; the widget to put into the host's window. Null, with a reason, on failure.
    virtual GtkWidget* createEditor (std::string& error) = 0;
    // Whether the host's window may be resized, as the plug-in answered when the editor was created.
    virtual bool editorIsResizable() = 0;
    // The editor's X11 window, once it is shown; 0 before.
    virtual unsigned long getEditorWindow() = 0;

    // GUI thread: hands on the parameter changes gathered since the last call.
    virtual void deliverParameterChanges (const ParameterListener& listener) = 0;
    // The current normalised value of the parameter with this name, as the host knows it; < 0
    // for an unknown name.
    virtual float getParameter (const std::string& name) = 0;
    // GUI thread: the raw value of the parameter with this identifier in the state the plug-in
    // saves right now, which is what the plug-in itself holds; NaN when the state has none.
    virtual double getStateValue (const std::string& id) = 0;

    // The toplevel window the editor lives in; set before createEditor.
    GtkWidget* hostWindow = nullptr;
};

struct HostSettings
{
    double sampleRate = 48000.0;
    int blockSize = 512;
};

// The raw value of the parameter with this identifier in a state chunk of the framework's (its
// parameters' XML, as text after a short binary header); NaN when the chunk has none.
double findParameterInChunk (const std::string& chunk, const std::string& id);

std::unique_ptr<HostedPlugin> loadVst3 (const std::string& bundlePath, const HostSettings&, std::string& error);
std::unique_ptr<HostedPlugin> loadLv2 (const std::string& bundlePath, const std::string& uri, const HostSettings&,
                                       std::string& error);

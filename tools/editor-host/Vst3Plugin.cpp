// The VST3 side of the editor host: the module loaded and its component and controller set up as
// a DAW does, the editor's view attached to a GtkSocket with a run loop on GLib's main loop (the
// way Ardour hosts VST3 editors on Linux).
#include "HostedPlugin.h"

#include <gdk/gdkx.h>
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <dirent.h>
#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

using namespace Steinberg;

namespace
{
// TUID is a fixed-size byte array, so ids are compared over the whole type's size; the parameters
// decay to pointers, which is why the size comes from the type and not from a or b.
bool sameIid (const TUID a, const TUID b) { return std::memcmp (a, b, sizeof (TUID)) == 0; }

// Each UTF-16 unit up to the first zero is encoded on its own into one, two or three UTF-8 bytes.
// The result keys parameterIds, so the names reported and looked up are the controller's titles in
// UTF-8.
std::string toUtf8 (const Vst::TChar* text)
{
    std::string result;
    for (; *text != 0; ++text)
    {
        const auto c = (uint32_t)*text;
        if (c < 0x80)
            result += (char)c;
        else if (c < 0x800)
        {
            // Two-byte form, e.g. 0xE9 becomes 0xC0|3 = 0xC3 and 0x80|0x29 = 0xA9.
            result += (char)(0xc0 | (c >> 6));
            result += (char)(0x80 | (c & 0x3f));
        }
        else
        {
            // Three-byte form, e.g. 0x20AC becomes 0xE2, 0x82, 0xAC: the top four bits, then two
            // groups of six.
            result += (char)(0xe0 | (c >> 12));
            result += (char)(0x80 | ((c >> 6) & 0x3f));
            result += (char)(0x80 | (c & 0x3f));
        }
    }
    return result;
}

// The host's objects live as long as the plug-in; their reference counts are not ownership.
#define MOXDUOVEX_HOST_OBJECT                                                                                          \
    uint32 PLUGIN_API addRef() override { return 1; }                                                                  \
    uint32 PLUGIN_API release() override { return 1; }

// Both the component and the controller are initialised with this one object; it answers only the
// base and host-application interfaces.
class HostApplication : public Vst::IHostApplication
{
public:
    MOXDUOVEX_HOST_OBJECT

    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
    {
        if (sameIid (queried, FUnknown_iid) || sameIid (queried, Vst::IHostApplication_iid))
        {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }

    // Each ASCII byte of the name is widened to one UTF-16 unit, then terminated; the name is far
    // shorter than the 128 units the buffer holds.
    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        const char* ours = "Mox Duovex editor host";
        size_t i = 0;
        for (; ours[i] != 0; ++i)
            name[i] = (Vst::TChar)ours[i];
        name[i] = 0;
        return kResultOk;
    }

    // Every class the plug-in asks the host to create is refused, and obj is cleared so the caller
    // sees no object.
    tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kResultFalse;
    }
};

// A stream over a byte vector, for handing the component's state to the controller.
class MemoryStream : public IBStream
{
public:
    MOXDUOVEX_HOST_OBJECT

    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
    {
        if (sameIid (queried, FUnknown_iid) || sameIid (queried, IBStream_iid))
        {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }

    // Copies no more than what lies after position, and never a negative count. E.g. 10 bytes,
    // position 8, asked for 4: copies 2, position becomes 10. A short read still returns
    // kResultOk; numBytesRead carries the real count.
    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const auto available = (int32)(bytes.size() - position);
        const auto count = std::max<int32> (0, std::min (numBytes, available));
        std::memcpy (buffer, bytes.data() + position, (size_t)count);
        position += (size_t)count;
        if (numBytesRead != nullptr)
            *numBytesRead = count;
        return kResultOk;
    }

    // Writes at position, overwriting what is there and growing the vector only as far as needed.
    // E.g. size 4, position 2, 5 bytes written: size becomes 7.
    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (position + (size_t)numBytes > bytes.size())
            bytes.resize (position + (size_t)numBytes);
        std::memcpy (bytes.data() + position, buffer, (size_t)numBytes);
        position += (size_t)numBytes;
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return kResultOk;
    }

    // The base is 0 for set, position for current and the end otherwise; the target is clamped to
    // 0..size. E.g. size 10: end −3 gives 7, set 20 gives 10, so seeking never grows the stream.
    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? (int64)position : (int64)bytes.size();
        position = (size_t)std::max<int64> (0, std::min<int64> (base + pos, (int64)bytes.size()));
        if (result != nullptr)
            *result = (int64)position;
        return kResultOk;
    }

    tresult PLUGIN_API tell (int64* pos) override
    {
        *pos = (int64)position;
        return kResultOk;
    }

    // The stream's whole content; getStateValue reads it directly as text after getState has
    // filled it.
    std::vector<char> bytes;
    // Next read or write offset; load sets it back to 0 after getState so the controller reads
    // from the start.
    size_t position = 0;
};

// Declared early because PlugFrame::resizeView calls into Vst3Plugin, so that method is defined
// only after this class.
class Vst3Plugin;

// The frame the view sits in: resize requests and the run loop that drives the editor's events.
class PlugFrame : public IPlugFrame, public Linux::IRunLoop
{
public:
    // Built as a member of the plug-in it refers to, so the reference lives as long as the frame.
    explicit PlugFrame (Vst3Plugin& owner) : plugin (owner) {}
    // Drops every GLib source so no fd or timer callback can reach a Watch or handler after the
    // frame is gone.
    ~PlugFrame() { removeAll(); }

    MOXDUOVEX_HOST_OBJECT

    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
    {
        // With two interface bases, each answer is cast to the base asked for, since the two base
        // pointers of this object differ.
        if (sameIid (queried, FUnknown_iid) || sameIid (queried, IPlugFrame_iid))
        {
            *obj = static_cast<IPlugFrame*> (this);
            return kResultOk;
        }
        if (sameIid (queried, Linux::IRunLoop_iid))
        {
            *obj = static_cast<Linux::IRunLoop*> (this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }

    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override;

    // GLib's watch keeps its own reference to the channel, so dropping ours right away leaves the
    // channel alive as long as the watch. Each call adds a new Watch, even for a handler already
    // registered.
    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        auto* channel = g_io_channel_unix_new (fd);
        auto* watch = new Watch{ handler, fd, 0 };
        watch->source = g_io_add_watch (channel, (GIOCondition)(G_IO_IN | G_IO_HUP | G_IO_ERR), onFd, watch);
        g_io_channel_unref (channel);
        watches.push_back (watch);
        return kResultOk;
    }

    // Removes every watch registered for this handler, whatever its fd.
    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        for (auto it = watches.begin(); it != watches.end();)
        {
            if ((*it)->handler == handler)
            {
                g_source_remove ((*it)->source);
                delete *it;
                it = watches.erase (it);
            }
            else
                ++it;
        }
        return kResultOk;
    }

    // The interval in milliseconds goes straight to g_timeout_add; the source id is kept under the
    // handler so unregisterTimer can remove it.
    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
    {
        timers[handler] = g_timeout_add ((guint)milliseconds, onTimer, handler);
        return kResultOk;
    }

    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
    {
        const auto found = timers.find (handler);
        if (found != timers.end())
        {
            g_source_remove (found->second);
            timers.erase (found);
        }
        return kResultOk;
    }

    // Called from the destructor and from the plug-in's destructor once the view has been removed,
    // so no event reaches the view after it is released; calling it twice is harmless since both
    // containers end empty.
    void removeAll()
    {
        for (auto* watch : watches)
        {
            g_source_remove (watch->source);
            delete watch;
        }
        watches.clear();
        for (const auto& [handler, source] : timers)
            g_source_remove (source);
        timers.clear();
    }

private:
    // Heap-allocated so its address, the callback's data, stays fixed while the vector grows.
    struct Watch
    {
        Linux::IEventHandler* handler;
        int fd;
        guint source;
    };

    // Returns TRUE so the watch stays; it ends only through unregisterEventHandler or removeAll.
    static gboolean onFd (GIOChannel*, GIOCondition, gpointer data)
    {
        auto* watch = static_cast<Watch*> (data);
        watch->handler->onFDIsSet (watch->fd);
        return TRUE;
    }

    // Returns TRUE so the timer repeats until unregisterTimer or removeAll removes it.
    static gboolean onTimer (gpointer data)
    {
        static_cast<Linux::ITimerHandler*> (data)->onTimer();
        return TRUE;
    }

    Vst3Plugin& plugin;
    std::vector<Watch*> watches;
    std::map<Linux::ITimerHandler*, guint> timers;
};

// Also the controller's component handler: edits made in the editor arrive here through
// performEdit.
class Vst3Plugin : public HostedPlugin, public Vst::IComponentHandler
{
public:
    MOXDUOVEX_HOST_OBJECT

    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
    {
        if (sameIid (queried, FUnknown_iid) || sameIid (queried, Vst::IComponentHandler_iid))
        {
            *obj = static_cast<Vst::IComponentHandler*> (this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }

    // Teardown runs from the view inward: the view is detached and released, the frame's sources
    // dropped, processing stopped and the component deactivated, the connection points
    // disconnected both ways and released, then controller, component and factory. The module is
    // closed last, since every object's code lives in it.
    ~Vst3Plugin() override
    {
        if (view != nullptr)
        {
            view->removed();
            view->setFrame (nullptr);
            view->release();
        }
        frame.removeAll();
        if (processor != nullptr)
        {
            processor->setProcessing (false);
            processor->release();
        }
        if (component != nullptr)
        {
            component->setActive (false);
            if (componentConnection != nullptr && controllerConnection != nullptr)
            {
                componentConnection->disconnect (controllerConnection);
                controllerConnection->disconnect (componentConnection);
            }
            if (componentConnection != nullptr)
                componentConnection->release();
            if (controllerConnection != nullptr)
                controllerConnection->release();
        }
        if (controller != nullptr)
        {
            controller->setComponentHandler (nullptr);
            // A controller that is the component itself is terminated once, through the component
            // below.
            if (controllerIsSeparate)
                controller->terminate();
            controller->release();
        }
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
        if (factory != nullptr)
            factory->release();
        if (module != nullptr)
        {
            // ModuleExit is optional, as ModuleEntry is in load; it runs before dlclose unmaps the
            // code.
            if (auto exit = (bool (*)())dlsym (module, "ModuleExit"))
                exit();
            dlclose (module);
        }
    }

    bool load (const std::string& bundlePath, const HostSettings& hostSettings, std::string& error)
    {
        settings = hostSettings;
        // Only the x86_64 Linux binary folder of the bundle is searched.
        const auto binaryFolder = bundlePath + "/Contents/x86_64-linux";
        std::string binary;
        if (auto* folder = opendir (binaryFolder.c_str()))
        {
            while (auto* entry = readdir (folder))
            {
                const std::string name = entry->d_name;
                // Any file ending in .so is taken; with several, the one readdir lists last wins.
                if (name.size() > 3 && name.compare (name.size() - 3, 3, ".so") == 0)
                    binary = binaryFolder + "/" + name;
            }
            closedir (folder);
        }
        if (binary.empty() || (module = dlopen (binary.c_str(), RTLD_NOW | RTLD_LOCAL)) == nullptr)
        {
            // dlerror is read only when a binary was found and dlopen was tried.
            error =
                "cannot load the module in " + binaryFolder + (binary.empty() ? "" : std::string (": ") + dlerror());
            return false;
        }

        // A missing ModuleEntry is allowed; only a present one returning false stops loading.
        if (auto entry = (bool (*) (void*))dlsym (module, "ModuleEntry"); entry != nullptr && !entry (module))
        {
            error = "ModuleEntry failed";
            return false;
        }

        auto getFactory = (IPluginFactory * (*)()) dlsym (module, "GetPluginFactory");
        if (getFactory == nullptr || (factory = getFactory()) == nullptr)
        {
            error = "the module has no plug-in factory";
            return false;
        }

        // Takes the first class, in factory order, whose category is the audio-effect class; the
        // loop stops as soon as one is created, and a failed createInstance leaves component null
        // so the search goes on.
        for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
        {
            PClassInfo info{};
            if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                factory->createInstance (info.cid, Vst::IComponent_iid, (void**)&component);
        }
        if (component == nullptr || component->initialize (&hostApplication) != kResultOk)
        {
            error = "no audio effect in the module, or it did not initialise";
            return false;
        }

        // A component that is its own edit controller is used as both, with no second initialise
        // and controllerIsSeparate left false.
        if (component->queryInterface (Vst::IEditController_iid, (void**)&controller) != kResultOk)
        {
            TUID controllerId{};
            if (component->getControllerClassId (controllerId) != kResultOk ||
                factory->createInstance (controllerId, Vst::IEditController_iid, (void**)&controller) != kResultOk ||
                controller->initialize (&hostApplication) != kResultOk)
            {
                error = "the edit controller could not be created";
                return false;
            }
            controllerIsSeparate = true;
        }

        // Component and controller are connected both ways only when both offer a connection
        // point; otherwise neither is connected.
        component->queryInterface (Vst::IConnectionPoint_iid, (void**)&componentConnection);
        controller->queryInterface (Vst::IConnectionPoint_iid, (void**)&controllerConnection);
        if (componentConnection != nullptr && controllerConnection != nullptr)
        {
            componentConnection->connect (controllerConnection);
            controllerConnection->connect (componentConnection);
        }

        // The component's state is handed to the controller so the controller's parameter values
        // start from the processor's; position is reset because getState leaves it at the end.
        MemoryStream state;
        if (component->getState (&state) == kResultOk)
        {
            state.position = 0;
            controller->setComponentState (&state);
        }
        controller->setComponentHandler (this);

        // Titles are keys, so of two parameters with the same title the later index wins.
        // parameterNames is built from that map, so an id whose title was overwritten has no name.
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info{};
            if (controller->getParameterInfo (i, info) == kResultOk)
                parameterIds[toUtf8 (info.title)] = info.id;
        }
        for (const auto& [name, id] : parameterIds)
            parameterNames[id] = name;

        if (component->queryInterface (Vst::IAudioProcessor_iid, (void**)&processor) != kResultOk)
        {
            error = "the component does not process audio";
            return false;
        }

        // One stereo bus each way is asked for and the first audio input and output buses
        // activated; the answers are not checked.
        Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
        processor->setBusArrangements (&stereo, 1, &stereo, 1);
        component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
        component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
        // Real-time, 32-bit float processing at the settings' sample rate, with the block size as
        // the maximum per call.
        Vst::ProcessSetup setup{ Vst::kRealtime, Vst::kSample32, settings.blockSize, settings.sampleRate };
        processor->setupProcessing (setup);
        return true;
    }

    // The component is activated before processing starts; main calls this before or after
    // createEditor, as its option says.
    void prepare() override
    {
        component->setActive (true);
        processor->setProcessing (true);
        prepared = true;
    }

    void process (const float* const* inputs, float* const* outputs, int numSamples) override
    {
        if (!prepared)
            return;

        // Two channels per bus, matching the stereo arrangement set in load; the const_cast is
        // needed because AudioBusBuffers holds non-const channel pointers.
        Vst::AudioBusBuffers in{}, out{};
        in.numChannels = 2;
        in.channelBuffers32 = const_cast<float**> (inputs);
        out.numChannels = 2;
        out.channelBuffers32 = const_cast<float**> (outputs);

        // Only the sample rate is set; the zeroed state flags claim no tempo or transport data.
        Vst::ProcessContext context{};
        context.sampleRate = settings.sampleRate;

        // Zero-initialised, so the block carries no parameter changes or events: the editor's
        // edits reach the controller only.
        Vst::ProcessData data{};
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = numSamples;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &in;
        data.outputs = &out;
        data.processContext = &context;
        processor->process (data);
    }

    GtkWidget* createEditor (std::string& error) override
    {
        // Built from the controller, so a single-object plug-in gives its own view.
        view = controller->createView (Vst::ViewType::kEditor);
        if (view == nullptr || view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID) != kResultTrue)
        {
            error = "the controller has no X11 editor";
            return nullptr;
        }
        // The frame is set before canResize is asked so the view already has its run loop and
        // resize target.
        view->setFrame (&frame);
        // Asked once, as soon as the view exists, as Ardour asks it when it builds the window.
        resizableAtCreation = view->canResize() == kResultTrue;

        // The view is attached only on realize, since the socket has an X window id only once it
        // is realized.
        socket = gtk_socket_new();
        g_signal_connect (socket, "realize", G_CALLBACK (onRealize), this);
        g_signal_connect (socket, "size-request", G_CALLBACK (onSizeRequest), this);
        g_signal_connect (socket, "size-allocate", G_CALLBACK (onSizeAllocate), this);
        gtk_widget_show (socket);
        return socket;
    }

    bool editorIsResizable() override { return resizableAtCreation; }

    unsigned long getEditorWindow() override
    {
        // This is the socket's X window, the editor's parent, or 0 until it is realized.
        return socket != nullptr && gtk_widget_get_window (socket) != nullptr
                   ? GDK_WINDOW_XID (gtk_widget_get_window (socket))
                   : 0;
    }

    // The plug-in asks for a size. As Ardour 7.3: a resizable view gets the host's X window resized
    // to fit straight away (past GTK, so only the window manager's smallest size holds it; the
    // widget's size request stays the view's first size), a fixed one a new size request; then the
    // view is given the size it asked for, whatever the window became.
    tresult resizeRequested (ViewRect& size)
    {
        // A request made while the view takes the size the host laid out moves no window.
        if (!allocating && view->canResize() == kResultTrue)
        {
            // The socket's offset inside the host window is added so the editor keeps the asked
            // size. E.g. an 800×600 request with the socket at (4,4) resizes the window to
            // 804×604.
            int x = 0, y = 0;
            gtk_widget_translate_coordinates (socket, hostWindow, 0, 0, &x, &y);
            gdk_window_resize (gtk_widget_get_window (hostWindow), size.getWidth() + x, size.getHeight() + y);
        }
        else if (!allocating)
        {
            // For a fixed view the stored size becomes onSizeRequest's answer; queue_resize makes
            // GTK ask for it again.
            requestedWidth = size.getWidth();
            requestedHeight = size.getHeight();
            gtk_widget_queue_resize (socket);
        }
        // The view always gets the size it asked for; its answer goes back to the plug-in.
        return view->onSize (&size);
    }

    void deliverParameterChanges (const ParameterListener& listener) override
    {
        std::vector<std::pair<Vst::ParamID, double>> changes;
        {
            // Only the swap is locked; the listener runs unlocked on an empty local copy, and
            // pendingChanges is left empty.
            const std::lock_guard<std::mutex> lock (changesLock);
            changes.swap (pendingChanges);
        }
        for (const auto& [id, value] : changes)
            listener (parameterNames[id], (float)value);
    }

    float getParameter (const std::string& name) override
    {
        const auto found = parameterIds.find (name);
        // Read live from the controller, not from the queued edits; an unknown name gives −1.
        return found != parameterIds.end() ? (float)controller->getParamNormalized (found->second) : -1.0f;
    }

    double getStateValue (const std::string& id) override
    {
        // A fresh state is taken on each call and scanned as text; a failed getState gives nan.
        MemoryStream state;
        if (component->getState (&state) != kResultOk)
            return std::nan ("");
        return findParameterInChunk (std::string (state.bytes.begin(), state.bytes.end()), id);
    }

    // IComponentHandler: the editor's edits, as the host records them. They may come from any
    // thread; they are handed on on the GUI thread.
    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent (int32) override { return kResultOk; }
    // Every edit is queued, repeats included; the lock guards the queue against
    // deliverParameterChanges on the GUI thread.
    tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue value) override
    {
        const std::lock_guard<std::mutex> lock (changesLock);
        pendingChanges.emplace_back (id, value);
        return kResultOk;
    }

private:
    static void onRealize (GtkWidget* widget, gpointer data)
    {
        auto& self = *static_cast<Vst3Plugin*> (data);
        const auto parent = gtk_socket_get_id (GTK_SOCKET (widget));
        // The socket's X window id, widened through uintptr_t, is handed to the view as its
        // parent.
        self.view->attached ((void*)(uintptr_t)parent, kPlatformTypeX11EmbedWindowID);
        self.attached = true;

        ViewRect size{};
        // The view's own size replaces the 1×1 default; queue_resize makes GTK take it through
        // onSizeRequest.
        if (self.view->getSize (&size) == kResultOk)
        {
            self.requestedWidth = size.getWidth();
            self.requestedHeight = size.getHeight();
        }
        gtk_widget_queue_resize (widget);
    }

    static void onSizeRequest (GtkWidget*, GtkRequisition* requisition, gpointer data)
    {
        auto& self = *static_cast<Vst3Plugin*> (data);
        // Before realize this answers with the 1×1 default; afterwards with the view's size or its
        // latest fixed-size request.
        requisition->width = self.requestedWidth;
        requisition->height = self.requestedHeight;
    }

    static void onSizeAllocate (GtkWidget*, GtkAllocation* allocation, gpointer data)
    {
        auto& self = *static_cast<Vst3Plugin*> (data);
        // Allocations before the view is attached are ignored.
        if (!self.attached)
            return;

        ViewRect size{};
        // Nothing is done when the view already has the allocated size.
        if (self.view->getSize (&size) == kResultOk && size.getWidth() == allocation->width &&
            size.getHeight() == allocation->height)
            return;

        ViewRect wanted (0, 0, allocation->width, allocation->height);
        // allocating stays set around onSize so a resizeView the view makes from inside it moves
        // no window and changes no request; a fixed view is not resized here.
        self.allocating = true;
        if (self.view->canResize() == kResultTrue)
            self.view->onSize (&wanted);
        self.allocating = false;
    }

    HostSettings settings;
    void* module = nullptr;
    IPluginFactory* factory = nullptr;
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    bool controllerIsSeparate = false;
    Vst::IConnectionPoint* componentConnection = nullptr;
    Vst::IConnectionPoint* controllerConnection = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    HostApplication hostApplication;
    // Built with this object; its destructor runs after the destructor body's own removeAll, so
    // its second removeAll finds nothing left.
    PlugFrame frame{ *this };
    IPlugView* view = nullptr;
    GtkWidget* socket = nullptr;
    bool attached = false;
    bool allocating = false;
    bool prepared = false;
    bool resizableAtCreation = false;
    // Stay 1×1 until the view reports its size on realize.
    int requestedWidth = 1, requestedHeight = 1;

    std::map<std::string, Vst::ParamID> parameterIds;
    std::map<Vst::ParamID, std::string> parameterNames;
    std::mutex changesLock;
    // Filled by performEdit, emptied by deliverParameterChanges, both under changesLock.
    std::vector<std::pair<Vst::ParamID, double>> pendingChanges;
};

tresult PLUGIN_API PlugFrame::resizeView (IPlugView*, ViewRect* newSize)
{
    // The view argument is not used, since a frame serves one view; a null size is refused.
    return newSize != nullptr ? plugin.resizeRequested (*newSize) : kInvalidArgument;
}
} // namespace

std::unique_ptr<HostedPlugin> loadVst3 (const std::string& bundlePath, const HostSettings& settings, std::string& error)
{
    auto plugin = std::make_unique<Vst3Plugin>();
    // On failure the partly loaded plug-in is destroyed here, its destructor releasing whatever
    // load reached.
    if (!plugin->load (bundlePath, settings, error))
        return nullptr;
    return plugin;
}

// The LV2 side of the editor host: the plug-in run by our lilv host, its X11 UI instantiated by
// suil into a GTK 2 container, as Ardour and other lilv hosts do. As in Ardour, the host learns the
// plug-in's parameters from its control ports: what the UI writes to a control input is the
// parameter's new value, which the host keeps as the port's value and hands to the plug-in with
// the next cycle.
#include "HostedPlugin.h"
#include "Lv2Host.h"

#include <gdk/gdkx.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>
#include <suil/suil.h>

#include <cmath>
#include <map>
#include <mutex>
#include <vector>

namespace
{
// The framework stores its state chunk as text in its own base64 dialect: the byte count, a dot,
// then six bits a character from the lowest bit up.
std::string decodeFrameworkBase64 (const std::string& text)
{
    static const std::string alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    const auto dot = text.find ('.');
    if (dot == std::string::npos)
        return {};

    std::string bytes ((size_t)std::max (0, std::atoi (text.substr (0, dot).c_str())), '\0');
    size_t bit = 0;
    for (auto c = text.begin() + (long)dot + 1; c != text.end(); ++c)
    {
        const auto value = alphabet.find (*c);
        if (value == std::string::npos)
            continue;
        for (int k = 0; k < 6; ++k, ++bit)
            if (((value >> k) & 1) != 0 && bit / 8 < bytes.size())
                bytes[bit / 8] = (char)(bytes[bit / 8] | (1 << (bit % 8)));
    }
    return bytes;
}

class Lv2Plugin : public HostedPlugin
{
public:
    ~Lv2Plugin() override
    {
        if (ui != nullptr)
            suil_instance_free (ui);
        if (uiHost != nullptr)
            suil_host_free (uiHost);
        if (host != nullptr)
            host->deactivate();
    }

    bool load (const std::string& bundlePath, const std::string& uri, const HostSettings& settings, std::string& error)
    {
        pluginUri = uri;
        Lv2Host::Settings hostSettings;
        hostSettings.pluginUri = uri;
        hostSettings.bundlePath = bundlePath;
        hostSettings.sampleRate = settings.sampleRate;
        hostSettings.maximumBlockSize = settings.blockSize;
        host = Lv2Host::load (hostSettings, error);
        if (host == nullptr)
            return false;

        for (const auto& port : host->getControlInputs())
        {
            ports[port.index] = port;
            values[port.index] = port.defaultValue;
        }
        return true;
    }

    void prepare() override
    {
        host->activate();
        prepared = true;
    }

    void process (const float* const* inputs, float* const* outputs, int numSamples) override
    {
        if (!prepared)
            return;

        {
            const std::lock_guard<std::mutex> lock (writesLock);
            for (const auto& [index, value] : writesForPlugin)
                host->set (ports[index].symbol, value);
            writesForPlugin.clear();
        }
        host->process (inputs, outputs, numSamples);
    }

    GtkWidget* createEditor (std::string& error) override
    {
        Lv2Host::UiDescription description;
        if (!host->findUi (LV2_UI__X11UI, description))
        {
            error = "the plug-in has no X11 UI";
            return nullptr;
        }

        for (auto* feature = host->getFeatures(); *feature != nullptr; ++feature)
            features.push_back (*feature);
        instanceAccess = { LV2_INSTANCE_ACCESS_URI, host->getInstanceHandle() };
        idleFeature = { LV2_UI__idleInterface, nullptr };
        features.push_back (&instanceAccess);
        features.push_back (&idleFeature);
        features.push_back (nullptr);

        uiHost = suil_host_new (writeFromUi, portIndex, nullptr, nullptr);
        ui = suil_instance_new (uiHost, this, LV2_UI__GtkUI, pluginUri.c_str(), description.uri.c_str(),
                                description.typeUri.c_str(), description.bundlePath.c_str(),
                                description.binaryPath.c_str(), features.data());
        if (ui == nullptr)
        {
            error = "suil could not instantiate the UI " + description.uri;
            return nullptr;
        }

        widget = static_cast<GtkWidget*> (suil_instance_get_widget (ui));
        return widget;
    }

    // As Ardour: a UI window can be resized unless the UI asks otherwise through an optional
    // feature; suil passes the UI's size requests on as the widget's size request.
    bool editorIsResizable() override { return true; }

    unsigned long getEditorWindow() override
    {
        return widget != nullptr && gtk_widget_get_window (widget) != nullptr
                   ? GDK_WINDOW_XID (gtk_widget_get_window (widget))
                   : 0;
    }

    void deliverParameterChanges (const ParameterListener& listener) override
    {
        for (const auto& [index, value] : changes)
            listener (ports[index].name, normalise (ports[index], value));
        changes.clear();
    }

    float getParameter (const std::string& name) override
    {
        for (const auto& [index, port] : ports)
            if (port.name == name)
                return normalise (port, values[index]);
        return -1.0f;
    }

    double getStateValue (const std::string& id) override
    {
        // Saving may run beside the audio thread's cycles, as the state extension allows.
        for (const auto& property : host->storeState())
        {
            const auto value = findParameterInChunk (decodeFrameworkBase64 (property.value), id);
            if (!std::isnan (value))
                return value;
        }
        return std::nan ("");
    }

private:
    // Where a host's control shows the value: the port's range from 0 to 1, along a logarithmic
    // scale for a logarithmic port.
    static float normalise (const Lv2Host::ControlPort& port, float value)
    {
        if (port.maximum <= port.minimum)
            return value;
        if (port.logarithmic && port.minimum > 0.0f)
            return std::log (value / port.minimum) / std::log (port.maximum / port.minimum);
        return (value - port.minimum) / (port.maximum - port.minimum);
    }

    // The UI's writes come on the GUI thread, between idle calls.
    static void writeFromUi (SuilController controller, uint32_t index, uint32_t size, uint32_t protocol,
                             const void* buffer)
    {
        auto& self = *static_cast<Lv2Plugin*> (controller);
        if (protocol != 0 || size != sizeof (float) || self.ports.count (index) == 0)
            return;

        const auto value = *static_cast<const float*> (buffer);
        if (self.values[index] == value)
            return;

        self.values[index] = value;
        self.changes.emplace_back (index, value);
        const std::lock_guard<std::mutex> lock (self.writesLock);
        self.writesForPlugin.emplace_back (index, value);
    }

    static uint32_t portIndex (SuilController controller, const char* symbol)
    {
        for (const auto& [index, port] : static_cast<Lv2Plugin*> (controller)->ports)
            if (port.symbol == symbol)
                return index;
        return LV2UI_INVALID_PORT_INDEX;
    }

    std::string pluginUri;
    std::unique_ptr<Lv2Host> host;
    bool prepared = false;

    // GUI thread: the control inputs, the values the host holds for them, the changes not yet
    // reported.
    std::map<uint32_t, Lv2Host::ControlPort> ports;
    std::map<uint32_t, float> values;
    std::vector<std::pair<uint32_t, float>> changes;

    // Handed to the audio thread.
    std::mutex writesLock;
    std::vector<std::pair<uint32_t, float>> writesForPlugin;

    std::vector<const LV2_Feature*> features;
    LV2_Feature instanceAccess{}, idleFeature{};
    SuilHost* uiHost = nullptr;
    SuilInstance* ui = nullptr;
    GtkWidget* widget = nullptr;
};
} // namespace

std::unique_ptr<HostedPlugin> loadLv2 (const std::string& bundlePath, const std::string& uri,
                                       const HostSettings& settings, std::string& error)
{
    auto plugin = std::make_unique<Lv2Plugin>();
    if (!plugin->load (bundlePath, uri, settings, error))
        return nullptr;
    return plugin;
}

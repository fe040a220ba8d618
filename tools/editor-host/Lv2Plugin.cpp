// The LV2 side of the editor host: the plug-in run by our lilv host, its X11 UI instantiated by
// suil into a GTK 2 container, as Ardour and other lilv hosts do.
#include "HostedPlugin.h"
#include "Lv2Host.h"

#include <gdk/gdkx.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>
#include <suil/suil.h>

#include <map>
#include <mutex>
#include <vector>

namespace
{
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
        Lv2Host::Settings hostSettings;
        hostSettings.pluginUri = uri;
        hostSettings.bundlePath = bundlePath;
        hostSettings.sampleRate = settings.sampleRate;
        hostSettings.maximumBlockSize = settings.blockSize;
        host = Lv2Host::load (hostSettings, error);
        if (host == nullptr)
            return false;

        for (const auto& parameter : host->getParameters())
            parameters[parameter.uri] = parameter;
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

        host->process (inputs, outputs, numSamples);
        if (const auto& output = host->getParameterOutput(); !output.empty())
        {
            const std::lock_guard<std::mutex> lock (changesLock);
            pendingChanges.insert (pendingChanges.end(), output.begin(), output.end());
        }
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
        instanceAccess = { LV2_INSTANCE_ACCESS_URI, host->getHandle() };
        idleFeature = { LV2_UI__idleInterface, nullptr };
        features.push_back (&instanceAccess);
        features.push_back (&idleFeature);
        features.push_back (nullptr);

        uiHost = suil_host_new (writeFromUi, portIndex, nullptr, nullptr);
        ui = suil_instance_new (uiHost, this, LV2_UI__GtkUI, pluginUri().c_str(), description.uri.c_str(),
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
        std::vector<std::pair<std::string, float>> changes;
        {
            const std::lock_guard<std::mutex> lock (changesLock);
            changes.swap (pendingChanges);
        }

        for (const auto& [uri, value] : changes)
        {
            const auto found = parameters.find (uri);
            if (found == parameters.end())
                continue;

            const auto& p = found->second;
            const auto normalised = p.maximum > p.minimum ? (value - p.minimum) / (p.maximum - p.minimum) : value;
            latest[p.label] = normalised;
            listener (p.label, normalised);
        }
    }

    float getParameter (const std::string& name) override
    {
        if (const auto found = latest.find (name); found != latest.end())
            return found->second;

        for (const auto& [uri, p] : parameters)
            if (p.label == name)
                return p.maximum > p.minimum ? (p.defaultValue - p.minimum) / (p.maximum - p.minimum) : p.defaultValue;

        return -1.0f;
    }

    std::string pluginUri() const { return uriOfPlugin; }
    std::string uriOfPlugin;

private:
    // The UI talks to the plug-in instance directly (instance access); what it writes through
    // the port protocol is not needed to follow its parameters.
    static void writeFromUi (SuilController, uint32_t, uint32_t, uint32_t, const void*) {}
    static uint32_t portIndex (SuilController, const char*) { return LV2UI_INVALID_PORT_INDEX; }

    std::unique_ptr<Lv2Host> host;
    bool prepared = false;
    std::map<std::string, Lv2Host::Parameter> parameters;
    std::map<std::string, float> latest;

    std::vector<const LV2_Feature*> features;
    LV2_Feature instanceAccess{}, idleFeature{};
    SuilHost* uiHost = nullptr;
    SuilInstance* ui = nullptr;
    GtkWidget* widget = nullptr;

    std::mutex changesLock;
    std::vector<std::pair<std::string, float>> pendingChanges;
};
} // namespace

std::unique_ptr<HostedPlugin> loadLv2 (const std::string& bundlePath, const std::string& uri,
                                       const HostSettings& settings, std::string& error)
{
    auto plugin = std::make_unique<Lv2Plugin>();
    plugin->uriOfPlugin = uri;
    if (!plugin->load (bundlePath, uri, settings, error))
        return nullptr;
    return plugin;
}

#include "Lv2Host.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/log/log.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace
{
// URIDs are process-wide for the host, as in a DAW.
class UridMap
{
public:
    LV2_URID map (const char* uri)
    {
        std::lock_guard<std::mutex> lock (mutex);
        const auto found = ids.find (uri);
        if (found != ids.end())
            return found->second;

        uris.emplace_back (uri);
        const auto id = (LV2_URID)uris.size();
        ids.emplace (uris.back(), id);
        return id;
    }

    const char* unmap (LV2_URID id)
    {
        std::lock_guard<std::mutex> lock (mutex);
        return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr;
    }

private:
    std::mutex mutex;
    std::unordered_map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;
};

UridMap& uridMap()
{
    static UridMap instance;
    return instance;
}

LV2_URID mapUri (LV2_URID_Map_Handle, const char* uri) { return uridMap().map (uri); }
const char* unmapUri (LV2_URID_Unmap_Handle, LV2_URID id) { return uridMap().unmap (id); }

int logPrintf (LV2_Log_Handle, LV2_URID, const char* format, ...)
{
    va_list args;
    va_start (args, format);
    const auto result = std::vfprintf (stderr, format, args);
    va_end (args);
    return result;
}

int logVprintf (LV2_Log_Handle, LV2_URID, const char* format, va_list args)
{
    return std::vfprintf (stderr, format, args);
}

struct Node
{
    explicit Node (LilvNode* n) : node (n) {}
    ~Node() { lilv_node_free (node); }
    Node (const Node&) = delete;
    Node& operator= (const Node&) = delete;
    LilvNode* node;
    operator const LilvNode*() const { return node; }
};

float floatOf (LilvWorld* world, const LilvNode* subject, const char* predicateUri, float fallback)
{
    Node predicate (lilv_new_uri (world, predicateUri));
    Node value (lilv_world_get (world, subject, predicate, nullptr));
    return value.node != nullptr && lilv_node_is_float (value) ? lilv_node_as_float (value)
           : value.node != nullptr && lilv_node_is_int (value) ? (float)lilv_node_as_int (value)
                                                               : fallback;
}
} // namespace

struct Lv2Host::Impl
{
    enum class PortKind
    {
        audioIn,
        audioOut,
        controlIn,
        controlOut,
        atomIn,
        atomOut,
        other
    };

    struct Port
    {
        PortKind kind = PortKind::other;
        std::string symbol;
        float value = 0.0f;
        std::vector<uint64_t> atomBuffer; // uint64 for the alignment atoms need
        std::vector<float> scratch;       // ports of other kinds (CV and the like) get a buffer to write to
    };

    Settings settings;
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    bool active = false;

    std::vector<Port> ports;
    std::vector<uint32_t> audioInputPorts, audioOutputPorts;
    std::vector<Parameter> parameters;
    std::vector<std::pair<LV2_URID, float>> pendingParameterChanges;
    std::vector<float> silence, discard;
    int latencyPort = -1;

    LV2_URID_Map map{ nullptr, mapUri };
    LV2_URID_Unmap unmap{ nullptr, unmapUri };
    LV2_Log_Log log{ nullptr, logPrintf, logVprintf };
    int32_t blockLength = 0;
    int32_t minimumBlockLength = 1;
    float sampleRateOption = 0.0f;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature{ LV2_URID__map, &map };
    LV2_Feature unmapFeature{ LV2_URID__unmap, &unmap };
    LV2_Feature logFeature{ LV2_LOG__log, &log };
    LV2_Feature optionsFeature{ LV2_OPTIONS__options, nullptr };
    LV2_Feature boundedFeature{ LV2_BUF_SIZE__boundedBlockLength, nullptr };
    std::vector<const LV2_Feature*> features;

    LV2_Atom_Forge forge{};
    LV2_URID patchSet = 0, patchProperty = 0, patchValue = 0, atomChunk = 0, atomSequence = 0;

    ~Impl()
    {
        if (instance != nullptr)
        {
            if (active)
                lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
        if (world != nullptr)
            lilv_world_free (world);
    }

    bool findPlugin (std::string& error)
    {
        world = lilv_world_new();

        if (settings.bundlePath.empty())
        {
            lilv_world_load_all (world);
        }
        else
        {
            auto path = settings.bundlePath;
            if (path.back() != '/')
                path += '/';
            Node bundle (lilv_new_file_uri (world, nullptr, path.c_str()));
            lilv_world_load_bundle (world, bundle);
        }

        Node uri (lilv_new_uri (world, settings.pluginUri.c_str()));
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);

        if (plugin == nullptr)
            error = "no LV2 plug-in with the URI " + settings.pluginUri;

        return plugin != nullptr;
    }

    void readParameters()
    {
        Node writable (lilv_new_uri (world, LV2_PATCH__writable));
        LilvNodes* nodes = lilv_world_find_nodes (world, lilv_plugin_get_uri (plugin), writable, nullptr);

        LILV_FOREACH (nodes, i, nodes)
        {
            const LilvNode* node = lilv_nodes_get (nodes, i);
            Parameter parameter;
            parameter.uri = lilv_node_as_uri (node);

            Node labelPredicate (lilv_new_uri (world, LILV_NS_RDFS "label"));
            Node label (lilv_world_get (world, node, labelPredicate, nullptr));
            if (label.node != nullptr)
                parameter.label = lilv_node_as_string (label);

            parameter.minimum = floatOf (world, node, LV2_CORE__minimum, 0.0f);
            parameter.maximum = floatOf (world, node, LV2_CORE__maximum, 1.0f);
            parameter.defaultValue = floatOf (world, node, LV2_CORE__default, parameter.minimum);
            parameters.push_back (parameter);
        }

        lilv_nodes_free (nodes);
    }

    void readPorts()
    {
        Node audioClass (lilv_new_uri (world, LV2_CORE__AudioPort));
        Node controlClass (lilv_new_uri (world, LV2_CORE__ControlPort));
        Node atomClass (lilv_new_uri (world, LV2_ATOM__AtomPort));
        Node inputClass (lilv_new_uri (world, LV2_CORE__InputPort));
        Node latencyDesignation (lilv_new_uri (world, LV2_CORE__latency));
        Node reportsLatency (lilv_new_uri (world, LV2_CORE__reportsLatency));

        const auto count = lilv_plugin_get_num_ports (plugin);
        ports.resize (count);

        for (uint32_t index = 0; index < count; ++index)
        {
            const LilvPort* lilvPort = lilv_plugin_get_port_by_index (plugin, index);
            auto& port = ports[index];
            port.symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, lilvPort));
            const bool isInput = lilv_port_is_a (plugin, lilvPort, inputClass);

            if (lilv_port_is_a (plugin, lilvPort, audioClass))
            {
                port.kind = isInput ? PortKind::audioIn : PortKind::audioOut;
                (isInput ? audioInputPorts : audioOutputPorts).push_back (index);
            }
            else if (lilv_port_is_a (plugin, lilvPort, controlClass))
            {
                port.kind = isInput ? PortKind::controlIn : PortKind::controlOut;
                LilvNode* defaultValue = nullptr;
                lilv_port_get_range (plugin, lilvPort, &defaultValue, nullptr, nullptr);
                if (defaultValue != nullptr)
                {
                    port.value = lilv_node_as_float (defaultValue);
                    lilv_node_free (defaultValue);
                }

                if (!isInput && (lilv_port_has_property (plugin, lilvPort, reportsLatency) || port.symbol == "latency"))
                    latencyPort = (int)index;
            }
            else if (lilv_port_is_a (plugin, lilvPort, atomClass))
            {
                port.kind = isInput ? PortKind::atomIn : PortKind::atomOut;
                port.atomBuffer.assign (65536 / sizeof (uint64_t) + 1024, 0);
            }
        }
    }

    bool instantiate (std::string& error)
    {
        blockLength = settings.maximumBlockSize;
        sampleRateOption = (float)settings.sampleRate;

        const auto intType = map.map (map.handle, LV2_ATOM__Int);
        const auto floatType = map.map (map.handle, LV2_ATOM__Float);
        options = {
            { LV2_OPTIONS_INSTANCE, 0, map.map (map.handle, LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType,
              &blockLength },
            { LV2_OPTIONS_INSTANCE, 0, map.map (map.handle, LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType,
              &minimumBlockLength },
            { LV2_OPTIONS_INSTANCE, 0, map.map (map.handle, LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t),
              intType, &blockLength },
            { LV2_OPTIONS_INSTANCE, 0, map.map (map.handle, LV2_PARAMETERS__sampleRate), sizeof (float), floatType,
              &sampleRateOption },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        };
        optionsFeature.data = options.data();
        features = { &mapFeature, &unmapFeature, &logFeature, &optionsFeature, &boundedFeature, nullptr };

        instance = lilv_plugin_instantiate (plugin, settings.sampleRate, features.data());
        if (instance == nullptr)
        {
            error = "the plug-in " + settings.pluginUri + " could not be instantiated";
            return false;
        }

        silence.assign ((size_t)settings.maximumBlockSize, 0.0f);
        discard.assign ((size_t)settings.maximumBlockSize, 0.0f);

        for (uint32_t index = 0; index < ports.size(); ++index)
        {
            auto& port = ports[index];
            if (port.kind == PortKind::controlIn || port.kind == PortKind::controlOut)
                lilv_instance_connect_port (instance, index, &port.value);
            else if (port.kind == PortKind::atomIn || port.kind == PortKind::atomOut)
                lilv_instance_connect_port (instance, index, port.atomBuffer.data());
            else if (port.kind == PortKind::other)
            {
                // Not every plug-in checks for unconnected ports; give it memory it may use.
                port.scratch.assign ((size_t)settings.maximumBlockSize, 0.0f);
                lilv_instance_connect_port (instance, index, port.scratch.data());
            }
        }

        lv2_atom_forge_init (&forge, &map);
        patchSet = map.map (map.handle, LV2_PATCH__Set);
        patchProperty = map.map (map.handle, LV2_PATCH__property);
        patchValue = map.map (map.handle, LV2_PATCH__value);
        atomChunk = map.map (map.handle, LV2_ATOM__Chunk);
        atomSequence = map.map (map.handle, LV2_ATOM__Sequence);
        return true;
    }

    // Input sequences carry the queued parameter changes at frame 0; output sequences get their
    // whole capacity, as the atom extension asks of hosts.
    void prepareAtomPorts()
    {
        for (auto& port : ports)
        {
            const auto capacity = (uint32_t)(port.atomBuffer.size() * sizeof (uint64_t));

            if (port.kind == PortKind::atomOut)
            {
                auto* atom = reinterpret_cast<LV2_Atom*> (port.atomBuffer.data());
                atom->type = atomChunk;
                atom->size = capacity - (uint32_t)sizeof (LV2_Atom);
            }
            else if (port.kind == PortKind::atomIn)
            {
                lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (port.atomBuffer.data()), capacity);
                LV2_Atom_Forge_Frame sequenceFrame;
                lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);

                for (const auto& [property, value] : pendingParameterChanges)
                {
                    LV2_Atom_Forge_Frame objectFrame;
                    lv2_atom_forge_frame_time (&forge, 0);
                    lv2_atom_forge_object (&forge, &objectFrame, 0, patchSet);
                    lv2_atom_forge_key (&forge, patchProperty);
                    lv2_atom_forge_urid (&forge, property);
                    lv2_atom_forge_key (&forge, patchValue);
                    lv2_atom_forge_float (&forge, value);
                    lv2_atom_forge_pop (&forge, &objectFrame);
                }

                lv2_atom_forge_pop (&forge, &sequenceFrame);
            }
        }

        bool delivered = false;
        for (const auto& port : ports)
            delivered = delivered || port.kind == PortKind::atomIn;
        if (delivered)
            pendingParameterChanges.clear();
    }
};

Lv2Host::Lv2Host (std::unique_ptr<Impl> i) : impl (std::move (i)) {}
Lv2Host::~Lv2Host() = default;

std::unique_ptr<Lv2Host> Lv2Host::load (const Settings& settings, std::string& error)
{
    auto impl = std::make_unique<Impl>();
    impl->settings = settings;

    if (!impl->findPlugin (error))
        return nullptr;

    // Reading the ports makes lilv load the plug-in's data files, which declare the parameters.
    impl->readPorts();
    impl->readParameters();

    if (!impl->instantiate (error))
        return nullptr;

    return std::unique_ptr<Lv2Host> (new Lv2Host (std::move (impl)));
}

const std::vector<Lv2Host::Parameter>& Lv2Host::getParameters() const { return impl->parameters; }

std::vector<std::string> Lv2Host::getControlInputSymbols() const
{
    std::vector<std::string> symbols;
    for (const auto& port : impl->ports)
        if (port.kind == Impl::PortKind::controlIn)
            symbols.push_back (port.symbol);
    return symbols;
}

int Lv2Host::getNumAudioInputs() const { return (int)impl->audioInputPorts.size(); }
int Lv2Host::getNumAudioOutputs() const { return (int)impl->audioOutputPorts.size(); }
int Lv2Host::getMaximumBlockSize() const { return impl->settings.maximumBlockSize; }

bool Lv2Host::set (const std::string& key, float value)
{
    for (auto& port : impl->ports)
    {
        if (port.kind == Impl::PortKind::controlIn && port.symbol == key)
        {
            port.value = value;
            return true;
        }
    }

    for (const auto& parameter : impl->parameters)
    {
        const auto& uri = parameter.uri;
        const bool matches =
            uri == key || (uri.size() > key.size() && uri.compare (uri.size() - key.size(), key.size(), key) == 0 &&
                           (uri[uri.size() - key.size() - 1] == ':' || uri[uri.size() - key.size() - 1] == '#' ||
                            uri[uri.size() - key.size() - 1] == '/'));
        if (matches)
        {
            impl->pendingParameterChanges.emplace_back (impl->map.map (impl->map.handle, uri.c_str()), value);
            return true;
        }
    }

    return false;
}

void Lv2Host::activate()
{
    if (!impl->active)
    {
        lilv_instance_activate (impl->instance);
        impl->active = true;
    }
}

void Lv2Host::deactivate()
{
    if (impl->active)
    {
        lilv_instance_deactivate (impl->instance);
        impl->active = false;
    }
}

void Lv2Host::process (const float* const* inputs, float* const* outputs, int numSamples)
{
    auto& i = *impl;

    for (size_t channel = 0; channel < i.audioInputPorts.size(); ++channel)
        lilv_instance_connect_port (
            i.instance, i.audioInputPorts[channel],
            inputs != nullptr && inputs[channel] != nullptr ? const_cast<float*> (inputs[channel]) : i.silence.data());

    for (size_t channel = 0; channel < i.audioOutputPorts.size(); ++channel)
        lilv_instance_connect_port (i.instance, i.audioOutputPorts[channel],
                                    outputs != nullptr && outputs[channel] != nullptr ? outputs[channel]
                                                                                      : i.discard.data());

    i.prepareAtomPorts();
    lilv_instance_run (i.instance, (uint32_t)numSamples);
}

float Lv2Host::getReportedLatency() const
{
    return impl->latencyPort >= 0 ? impl->ports[(size_t)impl->latencyPort].value : 0.0f;
}

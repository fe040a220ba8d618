#include "Lv2Host.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/log/log.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/port-props/port-props.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <unordered_map>

namespace
{
// URIDs are process-wide for the host, as in a DAW.
class UridMap
{
public:
    // The first new URI gets 1, the next 2, and so on, so 0 is never handed out and an ID is its
    // URI's index plus one. The mutex serialises calls from any thread.
    LV2_URID map (const char* uri)
    {
        std::lock_guard<std::mutex> lock (mutex);
        const auto found = ids.find (uri);
        if (found != ids.end())
            return found->second;

        // The string is kept twice: as the map key for lookups and in uris for unmapping by index.
        uris.emplace_back (uri);
        const auto id = (LV2_URID)uris.size();
        ids.emplace (uris.back(), id);
        return id;
    }

    const char* unmap (LV2_URID id)
    {
        std::lock_guard<std::mutex> lock (mutex);
        // Yields null for 0 and for any ID this map never handed out.
        return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr;
    }

private:
    std::mutex mutex;
    std::unordered_map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;
};

// One map per process, built on first use, so every host and every feature sees the same
// numbering.
UridMap& uridMap()
{
    static UridMap instance;
    return instance;
}

// The handles are ignored; both features go to the process-wide map.
LV2_URID mapUri (LV2_URID_Map_Handle, const char* uri) { return uridMap().map (uri); }
const char* unmapUri (LV2_URID_Unmap_Handle, LV2_URID id) { return uridMap().unmap (id); }

// The message type is ignored; every log line goes to stderr.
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

// Owns a lilv node and frees it on scope exit; copying is deleted so a node is never freed twice.
// The conversion lets a Node be passed straight to lilv calls.
struct Node
{
    explicit Node (LilvNode* n) : node (n) {}
    ~Node() { lilv_node_free (node); }
    Node (const Node&) = delete;
    Node& operator= (const Node&) = delete;
    LilvNode* node;
    operator const LilvNode*() const { return node; }
};

// Accepts a float or an integer literal, so a declared 1 becomes 1.0f; a missing or other-typed
// value gives fallback.
float floatOf (LilvWorld* world, const LilvNode* subject, const char* predicateUri, float fallback)
{
    Node predicate (lilv_new_uri (world, predicateUri));
    Node value (lilv_world_get (world, subject, predicate, nullptr));
    return value.node != nullptr && lilv_node_is_float (value) ? lilv_node_as_float (value)
           : value.node != nullptr && lilv_node_is_int (value) ? (float)lilv_node_as_int (value)
                                                               : fallback;
}
} // namespace

// Callbacks of the state interface: the plug-in stores into and retrieves from a property list.
LV2_State_Status storeProperty (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type,
                                uint32_t flags)
{
    // Keys and types are stored as URI strings, so a saved list does not depend on this process's
    // URID numbering. An unknown URID refuses the property.
    const auto* keyUri = uridMap().unmap (key);
    const auto* typeUri = uridMap().unmap (type);
    if (keyUri == nullptr || typeUri == nullptr)
        return LV2_STATE_ERR_UNKNOWN;

    // handle is the vector that storeState passed in. The value bytes are copied into a
    // std::string, so zero bytes inside survive.
    static_cast<std::vector<Lv2Host::StateProperty>*> (handle)->push_back (
        { keyUri, typeUri, std::string (static_cast<const char*> (value), size), flags });
    return LV2_STATE_SUCCESS;
}

// keys and types run parallel to properties, mapped once by restoreState so each retrieve only
// compares numbers.
struct RetrieveSource
{
    const std::vector<Lv2Host::StateProperty>& properties;
    std::vector<LV2_URID> keys, types;
};

// Linear search, and the first property with the key wins. The returned pointer points into
// properties, so it stays valid for the duration of the restore call. An absent key gives null.
const void* retrieveProperty (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
{
    const auto& source = *static_cast<const RetrieveSource*> (handle);
    for (size_t i = 0; i < source.properties.size(); ++i)
    {
        if (source.keys[i] != key)
            continue;

        *size = source.properties[i].value.size();
        *type = source.types[i];
        *flags = source.properties[i].flags;
        return source.properties[i].value.data();
    }
    return nullptr;
}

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

    // value is the memory a control port is connected to, so the plug-in reads and writes it
    // directly during run.
    struct Port
    {
        PortKind kind = PortKind::other;
        std::string symbol, name;
        float minimum = 0.0f, maximum = 1.0f, defaultValue = 0.0f;
        float value = 0.0f;
        bool logarithmic = false;
        std::vector<uint64_t> atomBuffer; // uint64 for the alignment atoms need
        std::vector<float> scratch;       // ports of other kinds (CV and the like) get a buffer to write to
    };

    Settings settings;
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    bool active = false;

    // Indexed by LV2 port index; the index vectors below hold positions in here.
    std::vector<Port> ports;
    std::vector<uint32_t> audioInputPorts, audioOutputPorts;
    // The atom ports, so each block visits only them, not every control port as well: the time a
    // plug-in takes must not grow with its number of ports here.
    std::vector<uint32_t> atomInputPorts, atomOutputPorts;
    std::vector<Parameter> parameters;
    // URID of the parameter's URI and its value, waiting for the next process call.
    std::vector<std::pair<LV2_URID, float>> pendingParameterChanges;
    // silence stands in for a missing input channel and discard for a missing output; both hold
    // maximumBlockSize samples.
    std::vector<float> silence, discard;
    // Index of the control output that reports latency, or -1 when there is none.
    int latencyPort = -1;

    // Handles stay null because the callbacks use the process-wide map.
    LV2_URID_Map map{ nullptr, mapUri };
    LV2_URID_Unmap unmap{ nullptr, unmapUri };
    LV2_Log_Log log{ nullptr, logPrintf, logVprintf };
    // The options point at these fields, so the plug-in can read them for as long as Impl lives;
    // minBlockLength is 1.
    int32_t blockLength = 0;
    int32_t minimumBlockLength = 1;
    float sampleRateOption = 0.0f;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature{ LV2_URID__map, &map };
    LV2_Feature unmapFeature{ LV2_URID__unmap, &unmap };
    LV2_Feature logFeature{ LV2_LOG__log, &log };
    // data is set in instantiate, once the options vector is filled.
    LV2_Feature optionsFeature{ LV2_OPTIONS__options, nullptr };
    LV2_Feature boundedFeature{ LV2_BUF_SIZE__boundedBlockLength, nullptr };
    // Null-terminated, as lilv expects; filled in instantiate.
    std::vector<const LV2_Feature*> features;

    LV2_Atom_Forge forge{};
    // Zero until instantiate maps them.
    LV2_URID patchSet = 0, patchProperty = 0, patchValue = 0, atomChunk = 0, atomSequence = 0;

    // A still-active instance is deactivated before it is freed, and the world outlives the
    // instance.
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

    // An empty bundlePath loads every installed bundle; the extra bundles load in either case.
    bool findPlugin (std::string& error)
    {
        world = lilv_world_new();

        // A bundle's URI names a folder, so it ends in a slash.
        const auto loadBundle = [this] (std::string path)
        {
            if (path.empty())
                return;
            if (path.back() != '/')
                path += '/';
            // Passing null as the host gives a plain file URI for the folder.
            Node bundle (lilv_new_file_uri (world, nullptr, path.c_str()));
            lilv_world_load_bundle (world, bundle);
        };

        if (settings.bundlePath.empty())
            lilv_world_load_all (world);
        else
            loadBundle (settings.bundlePath);

        for (const auto& path : settings.extraBundlePaths)
            loadBundle (path);

        Node uri (lilv_new_uri (world, settings.pluginUri.c_str()));
        // The plug-in object belongs to the world and is never freed on its own.
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);

        if (plugin == nullptr)
            error = "no LV2 plug-in with the URI " + settings.pluginUri;

        return plugin != nullptr;
    }

    // Each patch:writable of the plug-in becomes a Parameter. A missing minimum gives 0, a missing
    // maximum 1, and a missing default takes the minimum.
    void readParameters()
    {
        Node writable (lilv_new_uri (world, LV2_PATCH__writable));
        LilvNodes* nodes = lilv_world_find_nodes (world, lilv_plugin_get_uri (plugin), writable, nullptr);

        LILV_FOREACH (nodes, i, nodes)
        {
            const LilvNode* node = lilv_nodes_get (nodes, i);
            Parameter parameter;
            parameter.uri = lilv_node_as_uri (node);

            // The label is optional; without one it stays empty.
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

    // A port is classed as audio, control or atom, checked in that order; any other port stays
    // other and gets a scratch buffer in instantiate.
    void readPorts()
    {
        Node audioClass (lilv_new_uri (world, LV2_CORE__AudioPort));
        Node controlClass (lilv_new_uri (world, LV2_CORE__ControlPort));
        Node atomClass (lilv_new_uri (world, LV2_ATOM__AtomPort));
        Node inputClass (lilv_new_uri (world, LV2_CORE__InputPort));
        Node latencyDesignation (lilv_new_uri (world, LV2_CORE__latency));
        Node reportsLatency (lilv_new_uri (world, LV2_CORE__reportsLatency));
        Node logarithmic (lilv_new_uri (world, LV2_PORT_PROPS__logarithmic));

        const auto count = lilv_plugin_get_num_ports (plugin);
        ports.resize (count);

        for (uint32_t index = 0; index < count; ++index)
        {
            const LilvPort* lilvPort = lilv_plugin_get_port_by_index (plugin, index);
            auto& port = ports[index];
            port.symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, lilvPort));
            Node name (lilv_port_get_name (plugin, lilvPort));
            port.name = name.node != nullptr ? lilv_node_as_string (name) : "";
            const bool isInput = lilv_port_is_a (plugin, lilvPort, inputClass);

            if (lilv_port_is_a (plugin, lilvPort, audioClass))
            {
                port.kind = isInput ? PortKind::audioIn : PortKind::audioOut;
                (isInput ? audioInputPorts : audioOutputPorts).push_back (index);
            }
            else if (lilv_port_is_a (plugin, lilvPort, controlClass))
            {
                port.kind = isInput ? PortKind::controlIn : PortKind::controlOut;
                LilvNode *defaultValue = nullptr, *minimum = nullptr, *maximum = nullptr;
                lilv_port_get_range (plugin, lilvPort, &defaultValue, &minimum, &maximum);
                if (minimum != nullptr)
                    port.minimum = lilv_node_as_float (minimum);
                if (maximum != nullptr)
                    port.maximum = lilv_node_as_float (maximum);
                if (defaultValue != nullptr)
                    port.defaultValue = port.value = lilv_node_as_float (defaultValue);
                lilv_node_free (defaultValue);
                lilv_node_free (minimum);
                lilv_node_free (maximum);
                port.logarithmic = lilv_port_has_property (plugin, lilvPort, logarithmic);

                // The latency output is found either by the reportsLatency property or by the
                // symbol latency.
                if (!isInput && (lilv_port_has_property (plugin, lilvPort, reportsLatency) || port.symbol == "latency"))
                    latencyPort = (int)index;
            }
            else if (lilv_port_is_a (plugin, lilvPort, atomClass))
            {
                port.kind = isInput ? PortKind::atomIn : PortKind::atomOut;
                // 65536 / 8 + 1024 gives 9216 uint64 words, 73728 bytes, all zeroed.
                port.atomBuffer.assign (65536 / sizeof (uint64_t) + 1024, 0);
                (isInput ? atomInputPorts : atomOutputPorts).push_back (index);
            }
        }
    }

    // Must run after readPorts, since it connects the ports that readPorts sized and classified.
    bool instantiate (std::string& error)
    {
        blockLength = settings.maximumBlockSize;
        sampleRateOption = (float)settings.sampleRate;

        const auto intType = map.map (map.handle, LV2_ATOM__Int);
        const auto floatType = map.map (map.handle, LV2_ATOM__Float);
        // Nominal and maximum block length both point at blockLength; the all-zero entry ends the
        // list.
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
        // The feature points into options, so the vector must not be resized after this.
        optionsFeature.data = options.data();
        features = { &mapFeature, &unmapFeature, &logFeature, &optionsFeature, &boundedFeature, nullptr };

        instance = lilv_plugin_instantiate (plugin, settings.sampleRate, features.data());
        if (instance == nullptr)
        {
            error = "the plug-in " + settings.pluginUri + " could not be instantiated";
            return false;
        }

        // Sized once to maximumBlockSize, the largest block the caller is set up for.
        silence.assign ((size_t)settings.maximumBlockSize, 0.0f);
        discard.assign ((size_t)settings.maximumBlockSize, 0.0f);

        // Control, atom and other ports are connected here once for good; audio ports are
        // connected in process instead.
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

        // The forge uses the same map as the plug-in, so the URIDs it writes match the plug-in's.
        lv2_atom_forge_init (&forge, &map);
        patchSet = map.map (map.handle, LV2_PATCH__Set);
        patchProperty = map.map (map.handle, LV2_PATCH__property);
        patchValue = map.map (map.handle, LV2_PATCH__value);
        atomChunk = map.map (map.handle, LV2_ATOM__Chunk);
        atomSequence = map.map (map.handle, LV2_ATOM__Sequence);
        return true;
    }

    // Null when the plug-in offers no state interface; storeState and restoreState check for that.
    const LV2_State_Interface* getStateInterface() const
    {
        return static_cast<const LV2_State_Interface*> (
            lilv_instance_get_extension_data (instance, LV2_STATE__interface));
    }

    // Preset port values reach control inputs the way --set does; other ports keep theirs.
    static void setPortValue (const char* symbol, void* userData, const void* value, uint32_t size, uint32_t type)
    {
        // Only control inputs with that symbol take the value. Float, double and int atoms are
        // converted to float; a value of any other type or size is ignored.
        auto& self = *static_cast<Impl*> (userData);
        for (auto& port : self.ports)
        {
            if (port.kind != PortKind::controlIn || port.symbol != symbol)
                continue;

            if (type == self.map.map (self.map.handle, LV2_ATOM__Float) && size == sizeof (float))
                std::memcpy (&port.value, value, sizeof (float));
            else if (type == self.map.map (self.map.handle, LV2_ATOM__Double) && size == sizeof (double))
                port.value = (float)*static_cast<const double*> (value);
            else if (type == self.map.map (self.map.handle, LV2_ATOM__Int) && size == sizeof (int32_t))
                port.value = (float)*static_cast<const int32_t*> (value);
        }
    }

    // The control inputs' values for lilv's state API, as DAWs hand them over when saving presets:
    // those of the ports named, and no others.
    struct SavedPorts
    {
        // Bundles the host with the symbols allowed into a saved preset, for getPortValue.
        Impl& host;
        const std::vector<std::string>& symbols;
    };

    // Returns a pointer to the listed control input's value as a float atom. For a symbol not
    // listed, size and type are 0 and the result is null, so lilv stores nothing for that port.
    static const void* getPortValue (const char* symbol, void* userData, uint32_t* size, uint32_t* type)
    {
        const auto& saved = *static_cast<const SavedPorts*> (userData);
        auto& self = saved.host;
        if (std::find (saved.symbols.begin(), saved.symbols.end(), symbol) != saved.symbols.end())
        {
            for (const auto& port : self.ports)
            {
                if (port.kind != PortKind::controlIn || port.symbol != symbol)
                    continue;

                *size = sizeof (float);
                *type = self.map.map (self.map.handle, LV2_ATOM__Float);
                return &port.value;
            }
        }
        *size = 0;
        *type = 0;
        return nullptr;
    }

    // Input sequences carry the queued parameter changes at frame 0; output sequences get their
    // whole capacity, as the atom extension asks of hosts.
    void prepareAtomPorts()
    {
        // Output sequences start as a Chunk of full capacity, so the plug-in knows how much room
        // it has: 73728 bytes minus the 8-byte header gives 73720.
        for (const auto index : atomOutputPorts)
        {
            auto& buffer = ports[index].atomBuffer;
            auto* atom = reinterpret_cast<LV2_Atom*> (buffer.data());
            atom->type = atomChunk;
            atom->size = (uint32_t)(buffer.size() * sizeof (uint64_t) - sizeof (LV2_Atom));
        }

        // Each input gets a fresh sequence in frame-time units, so events from the previous block
        // never repeat.
        for (const auto index : atomInputPorts)
        {
            auto& buffer = ports[index].atomBuffer;
            lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (buffer.data()),
                                       buffer.size() * sizeof (uint64_t));
            LV2_Atom_Forge_Frame sequenceFrame;
            lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);

            // Each queued change becomes a patch:Set object at frame 0 holding the property URID
            // and a float value, written the same way into every atom input.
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

        // The queue is cleared only when some atom input carried it; without atom inputs changes
        // stay queued.
        if (!atomInputPorts.empty())
            pendingParameterChanges.clear();
    }
};

Lv2Host::Lv2Host (std::unique_ptr<Impl> i) : impl (std::move (i)) {}
Lv2Host::~Lv2Host() = default;

// Returns null with error set when no plug-in has the URI or when it cannot be instantiated.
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

// Each port's index is its position in ports, taken from the pointer difference.
std::vector<Lv2Host::ControlPort> Lv2Host::getControlInputs() const
{
    std::vector<ControlPort> inputs;
    for (const auto& port : impl->ports)
        if (port.kind == Impl::PortKind::controlIn)
            inputs.push_back ({ (uint32_t)(&port - impl->ports.data()), port.symbol, port.name, port.minimum,
                                port.maximum, port.defaultValue, port.logarithmic });
    return inputs;
}

void* Lv2Host::getInstanceHandle() const { return lilv_instance_get_handle (impl->instance); }
const LV2_Feature* const* Lv2Host::getFeatures() const { return impl->features.data(); }

// NaN signals that no control input has that symbol, because any float could be a real value.
float Lv2Host::getControlValue (const std::string& symbol) const
{
    for (const auto& port : impl->ports)
        if (port.kind == Impl::PortKind::controlIn && port.symbol == symbol)
            return port.value;
    return std::numeric_limits<float>::quiet_NaN();
}

int Lv2Host::getNumAudioInputs() const { return (int)impl->audioInputPorts.size(); }
int Lv2Host::getNumAudioOutputs() const { return (int)impl->audioOutputPorts.size(); }
int Lv2Host::getMaximumBlockSize() const { return impl->settings.maximumBlockSize; }

// A control input with a matching symbol takes the value at once. Otherwise the first parameter
// whose URI equals key, or ends in key after ':', '#' or '/', gets the value queued for the next
// process call, so key gain matches a URI ending in #gain but not one ending in pregain. No range
// check is made.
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

// Calling it again while active does nothing, and the same holds for deactivate while inactive.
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

// Audio ports are reconnected on every call, so the caller's channel pointers may differ from
// block to block. A null array or channel reads silence or writes to discard.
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

    // Atom buffers are set up before run, so the plug-in sees this block's parameter changes and
    // fresh output space.
    i.prepareAtomPorts();
    lilv_instance_run (i.instance, (uint32_t)numSamples);
}

// Takes the first UI of the given type. Its bundle and binary are turned from file URIs into
// paths, and an empty string replaces a path that could not be parsed.
bool Lv2Host::findUi (const std::string& uiTypeUri, UiDescription& ui) const
{
    auto* world = impl->world;
    Node type (lilv_new_uri (world, uiTypeUri.c_str()));
    LilvUIs* uis = lilv_plugin_get_uis (impl->plugin);
    bool found = false;

    LILV_FOREACH (uis, i, uis)
    {
        const LilvUI* candidate = lilv_uis_get (uis, i);
        if (!lilv_ui_is_a (candidate, type))
            continue;

        // Both strings are allocated by lilv and freed with lilv_free once copied into ui.
        char* bundle = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_bundle_uri (candidate)), nullptr);
        char* binary = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_binary_uri (candidate)), nullptr);
        ui = { lilv_node_as_uri (lilv_ui_get_uri (candidate)), uiTypeUri, bundle != nullptr ? bundle : "",
               binary != nullptr ? binary : "" };
        lilv_free (bundle);
        lilv_free (binary);
        found = true;
        break;
    }

    lilv_uis_free (uis);
    return found;
}

float Lv2Host::getReportedLatency() const
{
    // The latency port's value as the plug-in last wrote it; 0 when no latency port was found.
    return impl->latencyPort >= 0 ? impl->ports[(size_t)impl->latencyPort].value : 0.0f;
}

// Counts the patch:Set objects the plug-in wrote into its atom outputs during the last run,
// whether sent as Object or Blank atoms.
int Lv2Host::countOutputParameterMessages() const
{
    const auto& i = *impl;
    const auto object = i.map.map (i.map.handle, LV2_ATOM__Object);
    const auto blank = i.map.map (i.map.handle, LV2_ATOM__Blank);
    int count = 0;

    for (const auto& port : i.ports)
    {
        if (port.kind != Impl::PortKind::atomOut)
            continue;

        const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*> (port.atomBuffer.data());
        // An output still holding the Chunk set by prepareAtomPorts is skipped, since the plug-in
        // wrote no sequence there.
        if (sequence->atom.type != i.atomSequence)
            continue;

        for (const auto* event = lv2_atom_sequence_begin (&sequence->body);
             !lv2_atom_sequence_is_end (&sequence->body, sequence->atom.size, event);
             event = lv2_atom_sequence_next (event))
            if ((event->body.type == object || event->body.type == blank) &&
                reinterpret_cast<const LV2_Atom_Object_Body*> (&event->body + 1)->otype == i.patchSet)
                ++count;
    }
    return count;
}

// An empty list when the plug-in has no state interface; otherwise one entry per store call in the
// order the plug-in made them.
std::vector<Lv2Host::StateProperty> Lv2Host::storeState()
{
    std::vector<StateProperty> properties;
    if (const auto* state = impl->getStateInterface())
        state->save (lilv_instance_get_handle (impl->instance), storeProperty, &properties,
                     LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, impl->features.data());
    return properties;
}

bool Lv2Host::restoreState (const std::vector<StateProperty>& properties, std::string& error)
{
    const auto* state = impl->getStateInterface();
    if (state == nullptr)
    {
        error = "the plug-in " + impl->settings.pluginUri + " has no state interface";
        return false;
    }

    // Keys and types are mapped back to URIDs once, in the order of properties, for
    // retrieveProperty.
    RetrieveSource source{ properties, {}, {} };
    for (const auto& property : properties)
    {
        source.keys.push_back (impl->map.map (impl->map.handle, property.key.c_str()));
        source.types.push_back (impl->map.map (impl->map.handle, property.type.c_str()));
    }

    const auto status = state->restore (lilv_instance_get_handle (impl->instance), retrieveProperty, &source,
                                        LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, impl->features.data());
    if (status != LV2_STATE_SUCCESS)
    {
        error = "the plug-in refused the state (status " + std::to_string ((int)status) + ")";
        return false;
    }
    return true;
}

// Each preset's file is loaded for its label, and the list is sorted by label; presets with equal
// labels end up in an unspecified order.
std::vector<Lv2Host::Preset> Lv2Host::getPresets()
{
    auto* world = impl->world;
    Node presetClass (lilv_new_uri (world, LV2_PRESETS__Preset));
    Node labelPredicate (lilv_new_uri (world, LILV_NS_RDFS "label"));

    std::vector<Preset> presets;
    LilvNodes* related = lilv_plugin_get_related (impl->plugin, presetClass);

    LILV_FOREACH (nodes, i, related)
    {
        const LilvNode* preset = lilv_nodes_get (related, i);
        // The label lives in the preset's own file, which lilv loads on request only.
        lilv_world_load_resource (world, preset);
        Node label (lilv_world_get (world, preset, labelPredicate, nullptr));
        presets.push_back ({ lilv_node_as_uri (preset), label.node != nullptr ? lilv_node_as_string (label) : "" });
    }

    lilv_nodes_free (related);
    std::sort (presets.begin(), presets.end(), [] (const auto& a, const auto& b) { return a.label < b.label; });
    return presets;
}

// The resource is loaded first so lilv sees the preset's data. Port values go through
// setPortValue, and the rest of the state through the plug-in's restore.
bool Lv2Host::applyPreset (const std::string& presetUri, std::string& error)
{
    auto& i = *impl;
    Node uri (lilv_new_uri (i.world, presetUri.c_str()));
    lilv_world_load_resource (i.world, uri);

    LilvState* state = lilv_state_new_from_world (i.world, &i.map, uri);
    if (state == nullptr)
    {
        error = "no preset " + presetUri;
        return false;
    }

    lilv_state_restore (state, i.instance, Impl::setPortValue, &i, 0, i.features.data());
    lilv_state_free (state);
    return true;
}

// Saves the running plug-in's own state; with no port symbols, no port values go into the preset.
bool Lv2Host::savePreset (const std::string& bundlePath, const std::string& fileName, const std::string& presetUri,
                          const std::string& label, std::string& error)
{
    return saveStateAsPreset (impl->instance, bundlePath, fileName, presetUri, label, {}, error);
}

namespace
{
// Stands in for the plug-in when lilv asks an instance for its state: hands over a given set of
// properties through the same state interface.
struct GivenState
{
    const std::vector<Lv2Host::StateProperty>& properties;
    LV2_URID_Map& map;
};

// Stores every given property through lilv's store function, mapping keys and types back to URIDs,
// and stops at the first status other than success.
LV2_State_Status saveGivenState (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle storeHandle,
                                 uint32_t, const LV2_Feature* const*)
{
    const auto& given = *static_cast<const GivenState*> (handle);
    for (const auto& property : given.properties)
    {
        const auto status =
            store (storeHandle, given.map.map (given.map.handle, property.key.c_str()), property.value.data(),
                   property.value.size(), given.map.map (given.map.handle, property.type.c_str()), property.flags);
        if (status != LV2_STATE_SUCCESS)
            return status;
    }
    return LV2_STATE_SUCCESS;
}

// Only save is provided; restore stays null.
const LV2_State_Interface givenStateInterface{ saveGivenState, nullptr };

// Any extension other than the state interface is answered with null.
const void* givenStateExtensionData (const char* uri)
{
    return std::strcmp (uri, LV2_STATE__interface) == 0 ? &givenStateInterface : nullptr;
}
} // namespace

bool Lv2Host::savePreset (const std::string& bundlePath, const std::string& fileName, const std::string& presetUri,
                          const std::string& label, const std::vector<StateProperty>& properties,
                          const std::vector<std::string>& portSymbols, std::string& error)
{
    // lilv writes presets from an instance's state interface only; this instance's interface hands
    // over the given properties instead of asking the plug-in.
    GivenState given{ properties, impl->map };
    // Only the URI and extension_data are set; the instance handle is the GivenState, so
    // saveGivenState receives it.
    LV2_Descriptor descriptor{};
    descriptor.URI = impl->settings.pluginUri.c_str();
    descriptor.extension_data = givenStateExtensionData;
    LilvInstance instance{ &descriptor, &given, nullptr };

    return saveStateAsPreset (&instance, bundlePath, fileName, presetUri, label, portSymbols, error);
}

// Port values are written only for the named symbols; with an empty list lilv gets no value
// callback and stores no port values at all.
bool Lv2Host::saveStateAsPreset (LilvInstance* instance, const std::string& bundlePath, const std::string& fileName,
                                 const std::string& presetUri, const std::string& label,
                                 const std::vector<std::string>& portSymbols, std::string& error)
{
    auto& i = *impl;
    Impl::SavedPorts saved{ i, portSymbols };
    LilvState* state = lilv_state_new_from_instance (
        i.plugin, instance, &i.map, nullptr, nullptr, nullptr, bundlePath.c_str(),
        portSymbols.empty() ? nullptr : Impl::getPortValue, portSymbols.empty() ? nullptr : &saved,
        LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, i.features.data());
    if (state == nullptr)
    {
        error = "the plug-in's state could not be taken";
        return false;
    }

    // The label is set on the state before saving, so it is written into the preset file.
    lilv_state_set_label (state, label.c_str());
    // Writes the preset under presetUri into fileName inside bundlePath; a non-zero result is
    // reported as failure.
    const auto result =
        lilv_state_save (i.world, &i.map, &i.unmap, state, presetUri.c_str(), bundlePath.c_str(), fileName.c_str());
    lilv_state_free (state);

    if (result != 0)
    {
        error = "could not write the preset " + label + " into " + bundlePath;
        return false;
    }
    return true;
}

// The LV2 plug-in's and editor's entry points: a thin layer around the framework's LV2 wrapper, whose
// own entry points are compiled under other names (see CMakeLists.txt) and called from here.
//
// The layer adds what the framework's wrapper leaves out:
//   - a control input port for every parameter (Lv2ControlPorts), which hosts show, follow, save
//     and automate; a host's change of a port reaches the plug-in as the framework's own parameter
//     message, so it takes the same path as any host change (what counts as a change, around a
//     restored state too: Lv2ControlPorts::PortTakeUp); a state saved before the plug-in took up
//     the host's latest ports holds them;
//   - the editor reports its parameter changes to the host through the UI's port writes, so the
//     host's controls, automation and saved ports follow the plug-in, and follows the host's port
//     changes even while the host does not process;
//   - after each idle call from the host, window events that the editor's own X traffic has already
//     read off the display connection are dispatched (see dispatchQueuedWindowEvents).
// The framework's parameter messages (patch:Set) are no longer part of the description; those the
// plug-in still emits are taken out of its output so hosts do not warn about unknown properties.

// The LV2 headers come before the X11 headers, whose macros (Bool) would break them; they are not
// written for our warning flags.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wparentheses"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wzero-as-null-pointer-constant"
#pragma GCC diagnostic ignored "-Wpedantic"
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
#pragma GCC diagnostic pop

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "parameters/EqBandDisplay.h"
#include "parameters/ParameterLayout.h"
#include "plugin/lv2/Lv2ControlPorts.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <vector>

extern "C" const LV2_Descriptor* moxduovex_framework_lv2_descriptor (uint32_t index);
extern "C" const LV2UI_Descriptor* moxduovex_framework_lv2ui_descriptor (uint32_t index);

namespace
{
// The framework's ports come first: two audio inputs, two audio outputs, the atom input and output,
// latency, free-wheeling and enabled. The description writer checks this against what the
// framework writes.
constexpr uint32_t frameworkAtomInputPort = 4, frameworkAtomOutputPort = 5, firstControlPort = 9;
constexpr const char* turtleRecallUri = "https://lv2-extensions.juce.com/turtle_recall";

const std::vector<ParameterDefinition>& parameterDefinitions()
{
    static const auto definitions = ParameterLayout::makeDefinitions (EqBands::makeDefaultBands());
    return definitions;
}

uint32_t numControlPorts() { return (uint32_t)parameterDefinitions().size(); }

const LV2_Descriptor& framework() { return *moxduovex_framework_lv2_descriptor (0); }
const LV2UI_Descriptor& frameworkUi() { return *moxduovex_framework_lv2ui_descriptor (0); }

//==============================================================================
struct Instance
{
    LV2_Handle inner = nullptr;
    LV2_URID_Map map{};

    // A port the host has not connected reads as not a number, which is never taken up, so the
    // scan of every port at each cycle needs no other test.
    static constexpr float unconnected = std::numeric_limits<float>::quiet_NaN();
    std::vector<const float*> ports = std::vector<const float*> (numControlPorts(), &unconnected);
    Lv2ControlPorts::PortTakeUp takeUp{ parameterDefinitions() };
    std::vector<LV2_URID> parameterUrids;

    const LV2_Atom_Sequence* hostInput = nullptr;
    LV2_Atom_Sequence* hostOutput = nullptr;
    std::vector<uint64_t> input; // the sequence the framework reads: ours, then the host's events
    LV2_Atom_Forge forge{};

    LV2_URID patchSet = 0, patchProperty = 0, patchValue = 0, atomSequence = 0, atomObject = 0, atomBlank = 0;
    LV2_URID stateProperty = 0, atomString = 0;

    LV2_URID mapUri (const char* uri) { return map.map (map.handle, uri); }

    void initialise (const LV2_URID_Map& hostMap)
    {
        map = hostMap;
        patchSet = mapUri (LV2_PATCH__Set);
        patchProperty = mapUri (LV2_PATCH__property);
        patchValue = mapUri (LV2_PATCH__value);
        atomSequence = mapUri (LV2_ATOM__Sequence);
        atomObject = mapUri (LV2_ATOM__Object);
        atomBlank = mapUri (LV2_ATOM__Blank);
        lv2_atom_forge_init (&forge, &map);

        stateProperty = mapUri ((juce::String (framework().URI) + ":StateString").toRawUTF8());
        atomString = mapUri (LV2_ATOM__String);

        for (const auto& definition : parameterDefinitions())
        {
            const auto uri = juce::String (framework().URI) + ":" + definition.id;
            parameterUrids.push_back (mapUri (uri.toRawUTF8()));
        }

        // Room for a message per parameter and for whatever the host sends.
        input.assign (65536 / sizeof (uint64_t), 0);
    }

    bool isParameterMessage (const LV2_Atom& body) const
    {
        return (body.type == atomObject || body.type == atomBlank) &&
               reinterpret_cast<const LV2_Atom_Object_Body*> (&body + 1)->otype == patchSet;
    }

    // The value the host holds in a port, as far as it has written it into the port's memory. Hosts
    // write their ports from their own threads; a float is read whole.
    float hostValue (size_t index) const { return *ports[index]; }

    bool isPending (size_t index, float value) const { return takeUp.isPending (index, value); }

    // A restored state is the plug-in's settings, whatever the ports held when it arrived.
    void takePortsAsTheyStand()
    {
        takeUp.takeAsTheyStand ([this] (size_t index) { return hostValue (index); });
    }

    // The framework's input for this cycle: a parameter message for every port the host changed,
    // then the host's own events.
    void prepareInput()
    {
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (input.data()), input.size() * sizeof (uint64_t));
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);

        const auto count = ports.size();
        for (size_t i = 0; i < count; ++i)
        {
            const auto value = hostValue (i);
            if (!takeUp.isPending (i, value))
                continue;

            takeUp.take (i, value);

            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 0, patchSet);
            lv2_atom_forge_key (&forge, patchProperty);
            lv2_atom_forge_urid (&forge, parameterUrids[i]);
            lv2_atom_forge_key (&forge, patchValue);
            lv2_atom_forge_float (&forge, Lv2ControlPorts::fromPort (parameterDefinitions()[i], value));
            lv2_atom_forge_pop (&forge, &object);
        }

        if (hostInput != nullptr && hostInput->atom.type == atomSequence)
        {
            for (auto* event = lv2_atom_sequence_begin (&hostInput->body);
                 !lv2_atom_sequence_is_end (&hostInput->body, hostInput->atom.size, event);
                 event = lv2_atom_sequence_next (event))
            {
                lv2_atom_forge_frame_time (&forge, event->time.frames);
                lv2_atom_forge_write (&forge, &event->body, (uint32_t)sizeof (LV2_Atom) + event->body.size);
                lv2_atom_forge_pad (&forge, event->body.size);
            }
        }

        lv2_atom_forge_pop (&forge, &sequence);
    }

    // Hosts learn the parameters from the ports; the framework's parameter messages are dropped.
    void removeParameterMessagesFromOutput()
    {
        if (hostOutput == nullptr || hostOutput->atom.type != atomSequence)
            return;

        auto* const begin = reinterpret_cast<uint8_t*> (lv2_atom_sequence_begin (&hostOutput->body));
        auto* write = begin;

        const auto end = hostOutput->atom.size;
        for (auto* event = lv2_atom_sequence_begin (&hostOutput->body);
             !lv2_atom_sequence_is_end (&hostOutput->body, end, event);)
        {
            auto* const next = lv2_atom_sequence_next (event);
            const auto size = (uint32_t)lv2_atom_pad_size ((uint32_t)sizeof (LV2_Atom_Event) + event->body.size);
            if (!isParameterMessage (event->body))
            {
                if (write != reinterpret_cast<uint8_t*> (event))
                    std::memmove (write, event, size);
                write += size;
            }
            event = next;
        }

        hostOutput->atom.size = (uint32_t)(sizeof (LV2_Atom_Sequence_Body) + (size_t)(write - begin));
    }
};

LV2_Handle instantiate (const LV2_Descriptor*, double rate, const char* bundlePath, const LV2_Feature* const* features)
{
    const LV2_URID_Map* map = nullptr;
    for (auto* const* feature = features; feature != nullptr && *feature != nullptr; ++feature)
        if (std::strcmp ((*feature)->URI, LV2_URID__map) == 0)
            map = static_cast<const LV2_URID_Map*> ((*feature)->data);

    if (map == nullptr)
        return nullptr;

    auto inner = framework().instantiate (&framework(), rate, bundlePath, features);
    if (inner == nullptr)
        return nullptr;

    auto* instance = new Instance();
    instance->inner = inner;
    instance->initialise (*map);
    return instance;
}

void connectPort (LV2_Handle handle, uint32_t port, void* data)
{
    auto& instance = *static_cast<Instance*> (handle);

    if (port >= firstControlPort && port < firstControlPort + numControlPorts())
        instance.ports[port - firstControlPort] =
            data != nullptr ? static_cast<const float*> (data) : &Instance::unconnected;
    else if (port == frameworkAtomInputPort)
        instance.hostInput = static_cast<const LV2_Atom_Sequence*> (data);
    else
    {
        if (port == frameworkAtomOutputPort)
            instance.hostOutput = static_cast<LV2_Atom_Sequence*> (data);
        framework().connect_port (instance.inner, port, data);
    }
}

void activate (LV2_Handle handle)
{
    if (framework().activate != nullptr)
        framework().activate (static_cast<Instance*> (handle)->inner);
}

void run (LV2_Handle handle, uint32_t numSamples)
{
    auto& instance = *static_cast<Instance*> (handle);
    instance.prepareInput();
    framework().connect_port (instance.inner, frameworkAtomInputPort, instance.input.data());
    framework().run (instance.inner, numSamples);
    instance.removeParameterMessagesFromOutput();
}

void deactivate (LV2_Handle handle)
{
    if (framework().deactivate != nullptr)
        framework().deactivate (static_cast<Instance*> (handle)->inner);
}

void cleanup (LV2_Handle handle)
{
    auto* instance = static_cast<Instance*> (handle);
    framework().cleanup (instance->inner);
    delete instance;
}

//==============================================================================
const LV2_State_Interface* frameworkState()
{
    return static_cast<const LV2_State_Interface*> (framework().extension_data (LV2_STATE__interface));
}

// The state a host saves says what the host shows: ports the host set since the plug-in last ran
// (a host writes them while it does not process, Qtractor's properties form for one) go into the
// stored state with the values the next cycle gives the plug-in.
struct StoreWithPendingPorts
{
    LV2_State_Store_Function store;
    LV2_State_Handle handle;
    const Instance& instance;

    static LV2_State_Status call (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type,
                                  uint32_t flags)
    {
        const auto& self = *static_cast<const StoreWithPendingPorts*> (handle);
        if (key == self.instance.stateProperty && type == self.instance.atomString)
        {
            const auto text = self.withPendingPorts (static_cast<const char*> (value), size);
            if (text.isNotEmpty())
                return self.store (self.handle, key, text.toRawUTF8(), text.getNumBytesAsUTF8() + 1, type, flags);
        }
        return self.store (self.handle, key, value, size, type, flags);
    }

    // The framework's state (its chunk as base64 text) with the pending ports' parameters set;
    // empty when there is nothing to change or the text is not a chunk.
    juce::String withPendingPorts (const char* text, size_t size) const
    {
        juce::MemoryBlock chunk;
        if (!chunk.fromBase64Encoding (juce::String::fromUTF8 (text, (int)strnlen (text, size))))
            return {};

        auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int)chunk.getSize());
        if (xml == nullptr ||
            !instance.takeUp.writePendingInto (*xml, [this] (size_t index) { return instance.hostValue (index); }))
            return {};

        juce::MemoryBlock rewritten;
        juce::AudioProcessor::copyXmlToBinary (*xml, rewritten);
        return rewritten.toBase64Encoding();
    }
};

LV2_State_Status saveState (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t flags,
                            const LV2_Feature* const* features)
{
    const auto& instance = *static_cast<Instance*> (handle);
    StoreWithPendingPorts withPorts{ store, state, instance };
    return frameworkState()->save (instance.inner, StoreWithPendingPorts::call, &withPorts, flags, features);
}

LV2_State_Status restoreState (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state,
                               uint32_t flags, const LV2_Feature* const* features)
{
    auto& instance = *static_cast<Instance*> (handle);
    const auto status = frameworkState()->restore (instance.inner, retrieve, state, flags, features);
    instance.takePortsAsTheyStand();
    return status;
}

// The framework writes the bundle's description through this; the ports are added to what it writes.
struct TurtleRecall
{
    int (*doRecall) (const char*) = nullptr;
};

int recallWithPorts (const char* libraryPath)
{
    const auto* inner = static_cast<const TurtleRecall*> (framework().extension_data (turtleRecallUri));
    if (inner == nullptr || inner->doRecall (libraryPath) != 0)
        return 1;

    const auto path = juce::File::isAbsolutePath (libraryPath)
                          ? juce::File (libraryPath)
                          : juce::File::getCurrentWorkingDirectory().getChildFile (libraryPath);
    const auto dsp = path.getSiblingFile ("dsp.ttl");
    auto text = dsp.loadFileAsString();

    // The framework's last port closes the port list; ours follow it.
    const juce::String portListEnd ("\t] ;\n\topts:supportedOption");
    int highestIndex = -1;
    for (auto at = text.indexOf ("lv2:index "); at >= 0; at = text.indexOf (at + 1, "lv2:index "))
        highestIndex = juce::jmax (highestIndex, text.substring (at + 10).getIntValue());

    if (!text.contains (portListEnd) || highestIndex + 1 != (int)firstControlPort)
    {
        std::fprintf (stderr, "%s: the framework's ports are not the ones expected\n",
                      dsp.getFullPathName().toRawUTF8());
        return 1;
    }

    text = text.replace (portListEnd, "\t] , " +
                                          Lv2ControlPorts::writeTurtle (parameterDefinitions(), (int)firstControlPort) +
                                          " ;\n\topts:supportedOption");
    return dsp.replaceWithText (text) ? 0 : 1;
}

const void* extensionData (const char* uri)
{
    static const LV2_State_Interface state{ saveState, restoreState };
    static const TurtleRecall recall{ recallWithPorts };

    if (std::strcmp (uri, LV2_STATE__interface) == 0)
        return &state;
    if (std::strcmp (uri, turtleRecallUri) == 0)
        return &recall;
    return nullptr;
}

//==============================================================================
// The editor side. The framework's editor changes the processor's parameters directly; each change
// made on the message thread (a gesture, a preset loaded in the editor, a state the host restores
// while the editor is open) is written to the host's port, as LV2 hosts expect of a UI. Changes the
// host makes through the ports arrive on the audio thread and are not written back.
//
// The host tells the editor of its port changes (port_event). One the plug-in has not taken up yet
// (the host is not processing, or not yet) is applied to the parameter at once, so the editor shows
// what the host shows; the next cycle then finds it taken. Only a value the host holds in the port
// itself counts: hosts also echo the editor's own writes, which by then may be old.
class EditorInstance : private juce::AudioProcessorParameter::Listener
{
public:
    EditorInstance (LV2UI_Handle innerToUse, LV2UI_Write_Function writeToUse, LV2UI_Controller controllerToUse,
                    const LV2UI_Touch* touchToUse, const Instance* dspToUse, LV2UI_Widget widget) :
        inner (innerToUse),
        write (writeToUse), controller (controllerToUse), touch (touchToUse), dsp (dspToUse)
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        {
            auto* component = juce::Desktop::getInstance().getComponent (i);
            if (component == nullptr || component->getWindowHandle() != widget)
                continue;

            for (auto* child : component->getChildren())
                if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (child))
                    attachTo (editor->getAudioProcessor());
        }
    }

    ~EditorInstance() override
    {
        for (auto* parameter : parameterOf)
            if (parameter != nullptr)
                parameter->removeListener (this);
    }

    // A control port's value as the host reports it.
    void hostPortChanged (size_t index, float value)
    {
        if (dsp == nullptr || index >= parameterOf.size() || parameterOf[index] == nullptr || inGesture[index])
            return;

        const auto held = dsp->hostValue (index);
        if (juce::readUnaligned<uint32_t> (&value) == juce::readUnaligned<uint32_t> (&held) &&
            dsp->isPending (index, value) && !isPortValueOf (index, parameterOf[index]->getValue(), value))
            takeUp (index, value);
    }

    LV2UI_Handle inner;

private:
    void attachTo (juce::AudioProcessor* processor)
    {
        if (processor == nullptr)
            return;

        const auto& definitions = parameterDefinitions();
        parameterOf.assign (definitions.size(), nullptr);
        inGesture.assign (definitions.size(), false);

        for (auto* parameter : processor->getParameters())
        {
            auto* withId = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            if (withId == nullptr)
                continue;

            for (size_t i = 0; i < definitions.size(); ++i)
            {
                if (definitions[i].id != withId->paramID)
                    continue;

                parameterOf[i] = withId;
                portOf[parameter->getParameterIndex()] = i;
                withId->addListener (this);

                // A port the host set that the plug-in has not taken up is the host's: the editor
                // opens showing it. Any other the plug-in's value wins, which also mends ports the
                // host holds from before a restored state (a project from before they existed).
                const auto held = dsp != nullptr ? dsp->hostValue (i) : Instance::unconnected;
                if (dsp != nullptr && dsp->isPending (i, held))
                    takeUp (i, held);
                else if (!isPortValueOf (i, withId->getValue(), held))
                    writePort (i, withId->getValue());
            }
        }
    }

    static float portValueOf (size_t index, float normalisedValue)
    {
        const auto& definition = parameterDefinitions()[index];
        return Lv2ControlPorts::toPort (definition, definition.range.convertFrom0to1 (normalisedValue));
    }

    // Whether the port already holds the parameter's value, within the rounding of the conversion.
    static bool isPortValueOf (size_t index, float normalisedValue, float portValue)
    {
        const auto value = portValueOf (index, normalisedValue);
        return std::abs (value - portValue) <= 1.0e-5f * juce::jmax (1.0f, std::abs (value));
    }

    void writePort (size_t index, float normalisedValue)
    {
        const auto value = portValueOf (index, normalisedValue);
        write (controller, firstControlPort + (uint32_t)index, sizeof (float), 0, &value);
    }

    // The host's value of a port, set on the parameter as a host's change: not written back.
    void takeUp (size_t index, float portValue)
    {
        auto& parameter = *parameterOf[index];
        const auto raw = Lv2ControlPorts::fromPort (parameterDefinitions()[index], portValue);
        const juce::ScopedValueSetter<size_t> quiet (takingUp, index);
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (raw));
    }

    void parameterValueChanged (int parameterIndex, float normalisedValue) override
    {
        const auto found = portOf.find (parameterIndex);
        if (found != portOf.end() && found->second != takingUp && juce::MessageManager::existsAndIsCurrentThread())
            writePort (found->second, normalisedValue);
    }

    void parameterGestureChanged (int parameterIndex, bool starting) override
    {
        const auto found = portOf.find (parameterIndex);
        if (found == portOf.end() || !juce::MessageManager::existsAndIsCurrentThread())
            return;

        inGesture[found->second] = starting;
        if (touch != nullptr)
            touch->touch (touch->handle, firstControlPort + (uint32_t)found->second, starting);
    }

    static constexpr size_t none = std::numeric_limits<size_t>::max();

    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    const LV2UI_Touch* touch;
    const Instance* dsp;
    std::vector<juce::RangedAudioParameter*> parameterOf; // by port
    std::vector<bool> inGesture;                          // by port
    std::map<int, size_t> portOf;                         // by parameter index
    size_t takingUp = none;
};

// The framework's editor reads the display connection only when its socket has data, and drawing
// reads everything the server has sent, input included, into the connection's queue. Events left
// there wait for the next unrelated X traffic: in a host that drives the editor from idle calls,
// clicks were handled up to a second late (two clicks then undo each other) and drags caught up
// long after the mouse stopped. After each idle call, whatever is queued is dispatched.
void dispatchQueuedWindowEvents (const LV2UI_Idle_Interface& idle, LV2UI_Handle inner)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return;

    auto& x11 = *juce::X11Symbols::getInstance();
    for (int round = 0; round < 4; ++round)
    {
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            if (x11.xEventsQueued (display, QueuedAlready) == 0)
                return;
        }

        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (x11.xConnectionNumber (display));
        idle.idle (inner);
    }
}

const LV2UI_Idle_Interface* frameworkIdle()
{
    return static_cast<const LV2UI_Idle_Interface*> (frameworkUi().extension_data (LV2_UI__idleInterface));
}

LV2UI_Handle instantiateUi (const LV2UI_Descriptor*, const char* pluginUri, const char* bundlePath,
                            LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                            const LV2_Feature* const* features)
{
    // The framework's editor reaches its processor through instance access, which names our instance.
    std::vector<LV2_Feature> copies;
    const LV2UI_Touch* touch = nullptr;
    const Instance* dsp = nullptr;
    for (auto* const* feature = features; feature != nullptr && *feature != nullptr; ++feature)
    {
        copies.push_back (**feature);
        if (std::strcmp ((*feature)->URI, LV2_INSTANCE_ACCESS_URI) == 0 && (*feature)->data != nullptr)
        {
            dsp = static_cast<const Instance*> ((*feature)->data);
            copies.back().data = dsp->inner;
        }
        if (std::strcmp ((*feature)->URI, LV2_UI__touch) == 0)
            touch = static_cast<const LV2UI_Touch*> ((*feature)->data);
    }

    std::vector<const LV2_Feature*> pointers;
    for (auto& copy : copies)
        pointers.push_back (&copy);
    pointers.push_back (nullptr);

    auto inner =
        frameworkUi().instantiate (&frameworkUi(), pluginUri, bundlePath, write, controller, widget, pointers.data());
    if (inner == nullptr)
        return nullptr;

    return new EditorInstance (inner, write, controller, touch, dsp, *widget);
}

void cleanupUi (LV2UI_Handle handle)
{
    auto* editor = static_cast<EditorInstance*> (handle);
    const auto inner = editor->inner;
    delete editor;
    frameworkUi().cleanup (inner);
}

void portEvent (LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    auto& editor = *static_cast<EditorInstance*> (handle);
    if (port >= firstControlPort && port < firstControlPort + numControlPorts())
    {
        if (format == 0 && size == sizeof (float) && buffer != nullptr)
            editor.hostPortChanged (port - firstControlPort, juce::readUnaligned<float> (buffer));
        return;
    }

    frameworkUi().port_event (editor.inner, port, size, format, buffer);
}

LV2UI_Handle innerUi (void* handle) { return static_cast<EditorInstance*> (handle)->inner; }

const void* uiExtensionData (const char* uri)
{
    static const auto* resize = static_cast<const LV2UI_Resize*> (frameworkUi().extension_data (LV2_UI__resize));
    static const auto* options =
        static_cast<const LV2_Options_Interface*> (frameworkUi().extension_data (LV2_OPTIONS__interface));

    static const LV2UI_Idle_Interface idle{ [] (LV2UI_Handle handle)
                                            {
                                                const auto result = frameworkIdle()->idle (innerUi (handle));
                                                dispatchQueuedWindowEvents (*frameworkIdle(), innerUi (handle));
                                                return result;
                                            } };
    static const LV2UI_Resize uiResize{ nullptr, [] (LV2UI_Feature_Handle handle, int width, int height)
                                        { return resize->ui_resize (innerUi (handle), width, height); } };
    static const LV2_Options_Interface uiOptions{ [] (LV2_Handle handle, LV2_Options_Option* list)
                                                  { return options->get (innerUi (handle), list); },
                                                  [] (LV2_Handle handle, const LV2_Options_Option* list)
                                                  { return options->set (innerUi (handle), list); } };

    if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
        return frameworkIdle() != nullptr ? &idle : nullptr;
    if (std::strcmp (uri, LV2_UI__resize) == 0)
        return resize != nullptr ? &uiResize : nullptr;
    if (std::strcmp (uri, LV2_OPTIONS__interface) == 0)
        return options != nullptr ? &uiOptions : nullptr;
    return frameworkUi().extension_data (uri);
}
} // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0)
        return nullptr;

    static const LV2_Descriptor descriptor{ framework().URI, instantiate, connectPort,  activate, run,
                                            deactivate,      cleanup,     extensionData };
    return &descriptor;
}

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    if (index != 0)
        return nullptr;

    static const LV2UI_Descriptor descriptor{ frameworkUi().URI, instantiateUi, cleanupUi, portEvent, uiExtensionData };
    return &descriptor;
}

#pragma once

#include "parameters/ParameterLayout.h"

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

// The parameters as LV2 control input ports. Hosts show control ports with their ranges, units and
// labelled choices, follow them in their generic views, save them with projects and automate them;
// the framework's own LV2 parameters (patch properties) are read by few hosts, and by Ardour without
// units, choices or the plug-in's values. Each parameter is one port, its symbol the parameter's
// identifier, its value in the unit a user reads: EQ frequencies in hertz (the parameter holds a
// position on the frequency axis), the threshold as the negative level it is, the pans as positions
// from -100 (left) to 100 (right). Everything else is the parameter's own value.
namespace Lv2ControlPorts
{
struct Description
{
    juce::String symbol, name;
    float minimum = 0.0f, maximum = 1.0f, defaultValue = 0.0f;
    // A printf format for the value (units:render) and the unit's symbol; empty for choices.
    juce::String render, unitSymbol;
    bool logarithmic = false, integer = false, enumeration = false;
    // Labelled values of a choice, in the port's units, in order.
    std::vector<std::pair<juce::String, float>> choices;
};

Description describe (const ParameterDefinition& definition);

// A parameter's raw value (in its range's units) as the port's value, and back. fromPort clamps to
// the parameter's range.
float toPort (const ParameterDefinition& definition, float rawValue);
float fromPort (const ParameterDefinition& definition, float portValue);

// Which values of the host's ports the plug-in has taken up. A port whose value differs from the
// one last taken is the host's new setting, whenever the host wrote it: before the first cycle (a
// host starting the plug-in with values), while the host does not process (a host's form), at any
// cycle. The one exception is a restored state: the ports as they stand when it arrives are taken
// as seen, without being applied, since hosts restore a project's state beside port values older
// than it (Ardour copies a project's port values into the ports only at its first cycle after the
// restore; a project saved before a parameter had a port holds no value for it, so the port sits
// at its default). A port the host sets after the restore differs from them and is applied.
//
// Ports are indexed as the definitions are. The audio thread takes values up, a state restore takes
// them as they stand, and the editor and the state save read which are pending: every value is a
// relaxed atomic, and a host's port value is whatever float the host last wrote.
class PortTakeUp
{
public:
    // The parameters start at their defaults, which is what a port at its default asks for.
    explicit PortTakeUp (const std::vector<ParameterDefinition>& definitions);

    // Whether the port's value is one the plug-in has not taken up. Not a number (a port the host
    // has not connected) never is.
    bool isPending (size_t index, float hostValue) const noexcept;
    void take (size_t index, float hostValue) noexcept { taken[index].store (hostValue, std::memory_order_relaxed); }

    // After a restored state: every port's value as it stands is taken as seen.
    template <typename HostValue>
    void takeAsTheyStand (HostValue&& hostValue) noexcept
    {
        for (size_t i = 0; i < count; ++i)
            take (i, hostValue (i));
    }

    // Writes the pending ports' values, as the parameters' values, into a state (the "PARAM"
    // elements of the state chunk's XML). Returns whether the state changed.
    template <typename HostValue>
    bool writePendingInto (juce::XmlElement& state, HostValue&& hostValue) const
    {
        auto changed = false;
        for (size_t i = 0; i < count; ++i)
            if (const auto value = hostValue (i); isPending (i, value))
                changed = writeInto (state, i, value) || changed;
        return changed;
    }

private:
    bool writeInto (juce::XmlElement& state, size_t index, float hostValue) const;

    const std::vector<ParameterDefinition>& definitions;
    const size_t count;
    std::unique_ptr<std::atomic<float>[]> taken;
};

// The port blocks of an LV2 description (Turtle, prefixes lv2, units, rdfs and pprop as the framework
// writes them), one per definition, with indices from firstIndex on, joined by " , ".
juce::String writeTurtle (const std::vector<ParameterDefinition>& definitions, int firstIndex);
} // namespace Lv2ControlPorts

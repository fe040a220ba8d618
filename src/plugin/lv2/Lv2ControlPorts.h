#pragma once

#include "parameters/ParameterLayout.h"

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

// The port blocks of an LV2 description (Turtle, prefixes lv2, units, rdfs and pprop as the framework
// writes them), one per definition, with indices from firstIndex on, joined by " , ".
juce::String writeTurtle (const std::vector<ParameterDefinition>& definitions, int firstIndex);
} // namespace Lv2ControlPorts

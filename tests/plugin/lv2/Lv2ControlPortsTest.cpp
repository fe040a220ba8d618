// The parameters as LV2 control ports: every value survives the way to the port and back, and the
// port reads in the unit a user reads, with the parameter's own labels for its choices.
#include "plugin/lv2/Lv2ControlPorts.h"
#include "parameters/EqBandDisplay.h"
#include "parameters/ParameterIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace
{
const std::vector<ParameterDefinition>& definitions()
{
    static const auto all = ParameterLayout::makeDefinitions (EqBands::makeDefaultBands());
    return all;
}

const ParameterDefinition& definition (const juce::String& id)
{
    for (const auto& d : definitions())
        if (d.id == id)
            return d;
    throw std::runtime_error ("no parameter " + id.toStdString());
}
} // namespace

TEST (Lv2ControlPorts, EveryValueOfEveryParameterComesBackFromItsPort)
{
    ASSERT_EQ (definitions().size(), 80u);
    for (const auto& d : definitions())
    {
        SCOPED_TRACE (d.id.toStdString());
        const auto port = Lv2ControlPorts::describe (d);
        EXPECT_EQ (port.symbol, d.id);
        EXPECT_EQ (port.name, d.name);
        EXPECT_LT (port.minimum, port.maximum);
        EXPECT_NEAR (port.defaultValue, Lv2ControlPorts::toPort (d, d.defaultValue), 1.0e-6f);

        for (int step = 0; step <= 16; ++step)
        {
            const auto raw = d.range.convertFrom0to1 ((float)step / 16.0f);
            const auto value = Lv2ControlPorts::toPort (d, raw);
            EXPECT_GE (value, port.minimum - 1.0e-3f) << raw;
            EXPECT_LE (value, port.maximum + 1.0e-3f) << raw;
            EXPECT_NEAR (Lv2ControlPorts::fromPort (d, value), raw, 1.0e-4f * (d.range.end - d.range.start)) << raw;
        }

        // Out of range from a host: held to the parameter's range.
        EXPECT_EQ (Lv2ControlPorts::fromPort (d, port.maximum + 1.0e6f),
                   d.range.getRange().clipValue (Lv2ControlPorts::fromPort (d, port.maximum)));
    }
}

TEST (Lv2ControlPorts, PortsReadInTheUnitsUsersRead)
{
    struct Case
    {
        const char* id;
        float raw, port;
        const char* render;
    };
    const Case cases[] = {
        { "paramMidEQBand1Freq", 0.23299f, 100.0f, "%.0f Hz" }, // the axis position of 100 Hz
        { "paramSideEQBand4Freq", 1.0f, 20000.0f, "%.0f Hz" },
        { "paramMidCompressorThreshold", 12.0f, -12.0f, "%.1f dB" }, // 12 dB below full scale
        { "paramMidCompressorRatio", 4.0f, 4.0f, "%.1f:1" },
        { "paramSideCompressorRelease", 250.0f, 250.0f, "%.1f ms" },
        { "paramMidEQBand2Gain", -3.5f, -3.5f, "%.2f dB" },
        { "paramSideCompressorMix", 50.0f, 50.0f, "%.1f%%" },
        { "paramLeftPan", -100.0f, -100.0f, "%.1f%%" }, // full left
        { "paramLeftPan", -50.0f, 0.0f, "%.1f%%" },     // the centre
        { "paramRightPan", 50.0f, 0.0f, "%.1f%%" },
        { "paramMidPan", 30.0f, 30.0f, "%.1f%%" },
        { "paramMidEQBand1Q", 0.8f, 0.8f, "%.2f" },
        { "paramSideCompressorHighPass", 150.0f, 150.0f, "%.0f Hz" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        const auto& d = definition (c.id);
        EXPECT_NEAR (Lv2ControlPorts::toPort (d, c.raw), c.port, 0.01f);
        EXPECT_EQ (Lv2ControlPorts::describe (d).render, c.render);
    }

    EXPECT_TRUE (Lv2ControlPorts::describe (definition ("paramMidEQBand1Freq")).logarithmic);
    EXPECT_TRUE (Lv2ControlPorts::describe (definition ("paramMidCompressorHighPass")).logarithmic);
    EXPECT_EQ (Lv2ControlPorts::describe (definition ("paramMidCompressorHighPass")).minimum, 20.0f);
    EXPECT_EQ (Lv2ControlPorts::describe (definition ("paramMidCompressorHighPass")).maximum, 500.0f);
    EXPECT_EQ (Lv2ControlPorts::describe (definition ("paramMidCompressorHighPass")).defaultValue, 20.0f);
    EXPECT_FALSE (Lv2ControlPorts::describe (definition ("paramMidInGain")).logarithmic);
    EXPECT_EQ (Lv2ControlPorts::describe (definition ("paramMidCompressorThreshold")).maximum, 0.0f);
    EXPECT_EQ (Lv2ControlPorts::describe (definition ("paramMidCompressorThreshold")).minimum, -60.0f);
}

TEST (Lv2ControlPorts, ChoicesCarryTheParametersOwnLabels)
{
    for (const auto& d : definitions())
    {
        SCOPED_TRACE (d.id.toStdString());
        const auto port = Lv2ControlPorts::describe (d);
        EXPECT_EQ (port.enumeration, d.discrete);
        if (!d.discrete)
        {
            EXPECT_TRUE (port.choices.empty());
            continue;
        }

        EXPECT_TRUE (port.integer);
        EXPECT_TRUE (port.render.isEmpty());
        ASSERT_EQ ((int)port.choices.size(), (int)(d.range.end - d.range.start) + 1);
        for (const auto& [label, value] : port.choices)
            EXPECT_EQ (label, ParameterText::valueToText (d.textFamily, value));
    }

    const auto type = Lv2ControlPorts::describe (definition ("paramMidEQBand3Type"));
    ASSERT_EQ (type.choices.size(), 5u);
    EXPECT_EQ (type.choices[0].first, "High Pass");
    EXPECT_EQ (type.choices[4].first, "Low Pass");
    EXPECT_EQ (type.choices[4].second, 4.0f);

    const auto mode = Lv2ControlPorts::describe (definition ("paramMode"));
    ASSERT_EQ (mode.choices.size(), 2u);
    EXPECT_EQ (mode.choices[1].first, "L-R");
}

TEST (Lv2ControlPorts, TurtleHasOnePortPerParameterFromTheFirstIndexOn)
{
    const auto turtle = Lv2ControlPorts::writeTurtle (definitions(), 9);
    EXPECT_TRUE (turtle.startsWith ("["));
    EXPECT_TRUE (turtle.endsWith ("]"));
    EXPECT_EQ (turtle.indexOf ("lv2:index 9 ;"), turtle.indexOf ("lv2:index "));
    EXPECT_TRUE (turtle.contains ("lv2:index 88 ;"));
    EXPECT_FALSE (turtle.contains ("lv2:index 89 ;"));
    EXPECT_TRUE (turtle.contains ("lv2:symbol \"paramSideEQBand4Bypass\""));
    // The ports of earlier versions keep their indices (a session restores its controls by them);
    // the detector high passes come last.
    EXPECT_TRUE (turtle.contains ("lv2:index 86 ;\n\t\tlv2:symbol \"paramMode\""));
    EXPECT_TRUE (turtle.contains ("lv2:index 87 ;\n\t\tlv2:symbol \"paramMidCompressorHighPass\""));
    EXPECT_TRUE (turtle.contains ("lv2:index 88 ;\n\t\tlv2:symbol \"paramSideCompressorHighPass\""));
    // Bounds and defaults are decimals, never "-0.0" or a bare integer.
    EXPECT_FALSE (turtle.contains ("-0.0 "));
    EXPECT_FALSE (turtle.contains ("lv2:maximum 24 ;"));
    EXPECT_TRUE (turtle.contains ("lv2:maximum 24.0 ;"));
}

namespace
{
// The host's ports: every one at its default, as a host sets them up.
struct HostPorts
{
    HostPorts()
    {
        for (const auto& d : definitions())
            values.push_back (Lv2ControlPorts::describe (d).defaultValue);
    }

    float& operator[] (const juce::String& id)
    {
        for (size_t i = 0; i < definitions().size(); ++i)
            if (definitions()[i].id == id)
                return values[i];
        throw std::runtime_error ("no parameter " + id.toStdString());
    }

    // The ports the plug-in would take up now.
    std::vector<juce::String> pending (const Lv2ControlPorts::PortTakeUp& takeUp) const
    {
        std::vector<juce::String> ids;
        for (size_t i = 0; i < values.size(); ++i)
            if (takeUp.isPending (i, values[i]))
                ids.push_back (definitions()[i].id);
        return ids;
    }

    // What the plug-in's cycle does: takes up every pending port.
    void cycle (Lv2ControlPorts::PortTakeUp& takeUp) const
    {
        for (size_t i = 0; i < values.size(); ++i)
            if (takeUp.isPending (i, values[i]))
                takeUp.take (i, values[i]);
    }

    std::vector<float> values;
};

using Ids = std::vector<juce::String>;
} // namespace

TEST (Lv2ControlPorts, EveryPortTheHostSetsIsTakenUpAndPortsOlderThanARestoredStateAreNot)
{
    Lv2ControlPorts::PortTakeUp takeUp (definitions());
    HostPorts host;

    // A host that starts the plug-in with values sets them before its first cycle; a port it sets to
    // the default asks for nothing, an unconnected one (not a number) neither.
    EXPECT_EQ (host.pending (takeUp), Ids{});
    host["paramMidInGain"] = -12.0f;
    host["paramOversampling"] = 4.0f;
    host["paramMode"] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ (host.pending (takeUp), (Ids{ "paramMidInGain", "paramOversampling" }));
    host.cycle (takeUp);
    EXPECT_EQ (host.pending (takeUp), Ids{});

    // Back to the default: a change like any other.
    host["paramMidInGain"] = 0.0f;
    EXPECT_EQ (host.pending (takeUp), Ids{ "paramMidInGain" });
    host.cycle (takeUp);

    // A restored state (Mid In Gain 6 dB) arrives while the host's port holds its older 0 dB, and
    // the host sets Side In Gain before the restore: as they stand, they are taken as seen.
    host["paramSideInGain"] = -3.0f;
    takeUp.takeAsTheyStand ([&] (size_t index) { return host.values[index]; });
    EXPECT_EQ (host.pending (takeUp), Ids{});

    // Ports the host sets after the restore are its own again, before the next cycle as after it.
    host["paramMidInGain"] = 3.0f;
    EXPECT_EQ (host.pending (takeUp), Ids{ "paramMidInGain" });
    host.cycle (takeUp);
    host["paramSideInGain"] = -6.0f;
    EXPECT_EQ (host.pending (takeUp), Ids{ "paramSideInGain" });
}

TEST (Lv2ControlPorts, PendingPortsAreWrittenIntoAStateInTheParametersUnits)
{
    Lv2ControlPorts::PortTakeUp takeUp (definitions());
    HostPorts host;
    juce::XmlElement state ("MoxDuovex");
    for (const auto& d : definitions())
    {
        auto* param = state.createNewChildElement ("PARAM");
        param->setAttribute ("id", d.id);
        param->setAttribute ("value", d.defaultValue);
    }
    const auto valueOf = [&] (const char* id)
    { return state.getChildByAttribute ("id", id)->getDoubleAttribute ("value"); };
    const auto hostValue = [&] (size_t index) { return host.values[index]; };

    EXPECT_FALSE (takeUp.writePendingInto (state, hostValue));

    // Taken up before: stays as the state has it.
    host["paramMidDrive"] = 6.0f;
    host.cycle (takeUp);
    state.getChildByAttribute ("id", "paramMidDrive")->setAttribute ("value", 2.0);

    host["paramMidEQBand1Freq"] = 1000.0f;
    host["paramMidCompressorThreshold"] = -24.0f;
    host["paramLeftPan"] = 0.0f;
    host["paramSideInGain"] = 99.0f; // beyond the range
    // Pending, but what the state holds already: its own figure stays, not the rounded way back.
    state.getChildByAttribute ("id", "paramSideEQBand2Freq")->setAttribute ("value", 0.3);
    host["paramSideEQBand2Freq"] = Lv2ControlPorts::toPort (definition ("paramSideEQBand2Freq"), 0.3f);
    EXPECT_TRUE (takeUp.writePendingInto (state, hostValue));
    EXPECT_EQ (valueOf ("paramSideEQBand2Freq"), 0.3);
    EXPECT_NEAR (valueOf ("paramMidEQBand1Freq"), (std::log (1000.0) - std::log (20.0)) / std::log (1000.0), 1.0e-4);
    EXPECT_NEAR (valueOf ("paramMidCompressorThreshold"), 24.0, 1.0e-6);
    EXPECT_NEAR (valueOf ("paramLeftPan"), -50.0, 1.0e-6);
    EXPECT_EQ (valueOf ("paramSideInGain"), definition ("paramSideInGain").range.end);
    EXPECT_EQ (valueOf ("paramMidDrive"), 2.0);

    // Writing is not taking up: the next cycle still applies them.
    EXPECT_EQ (host.pending (takeUp).size(), 5u);
}

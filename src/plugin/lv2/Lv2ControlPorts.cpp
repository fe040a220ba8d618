/*
 * Turns each parameter definition into an LV2 control port. describe derives the port's range,
 * default, unit and choices through toPort, and fromPort maps a host's port value back into the
 * parameter's range. writeTurtle prints the descriptions as Turtle port blocks. PortTakeUp keeps,
 * per port, the last host value taken, so a value that differs from it bit for bit counts as new;
 * it starts from describe's defaults, and writeInto uses fromPort to put pending values into a
 * saved state's parameter elements.
 */
#include "plugin/lv2/Lv2ControlPorts.h"

#include "dsp/core/FrequencyAxis.h"

#include <cmath>

namespace Lv2ControlPorts
{
namespace
{
    // Pan ports always span -100 to 100, whatever the parameter's raw range; toPort and fromPort
    // shift by this extent.
    constexpr float panExtent = 100.0f;

    // Turtle reads a bare "24" as an integer; ports hold floats.
    juce::String decimal (float value)
    {
        // Four fixed decimals, then trailing zeros are dropped down to one: 24 gives "24.0" and
        // 0.25 gives "0.25". A negative zero is formatted as plain zero first, as a negated
        // threshold end of 0 would otherwise be.
        auto text = juce::String (value == 0.0f ? 0.0f : value, 4);
        while (text.endsWith ("0") && !text.endsWith (".0"))
            text = text.dropLastCharacters (1);
        return text;
    }

    // A Turtle string literal: each embedded double quote gets a backslash.
    juce::String quoted (const juce::String& text) { return "\"" + text.replace ("\"", "\\\"") + "\""; }

    // label becomes the unit's rdfs:label, symbol its units:symbol, and render the printf format
    // for units:render.
    struct Unit
    {
        const char* label;
        const char* symbol;
        const char* render;
    };

    // The units as the parameter's own texts write them; hosts print the value with the render.
    Unit unitOf (TextFamily family)
    {
        // The families that fall through to break are switches and choices; their empty render
        // marks them for isChoice and keeps writeTurtle from writing a unit block.
        switch (family)
        {
            case TextFamily::decibels1:
            case TextFamily::threshold:
                return { "decibels", "dB", "%.1f dB" };
            case TextFamily::decibels2:
                return { "decibels", "dB", "%.2f dB" };
            case TextFamily::frequency:
            case TextFamily::detectorHighPass:
                return { "hertz", "Hz", "%.0f Hz" };
            case TextFamily::ratio:
                return { "ratio", ":1", "%.1f:1" };
            case TextFamily::milliseconds:
                return { "milliseconds", "ms", "%.1f ms" };
            case TextFamily::percent:
            case TextFamily::panCentre:
            case TextFamily::panLeft:
            case TextFamily::panRight:
                return { "percent", "%", "%.1f%%" };
            case TextFamily::plain1:
                return { "", "", "%.1f" };
            case TextFamily::plain2:
                return { "", "", "%.2f" };
            case TextFamily::bypassSwitch:
            case TextFamily::onOffSwitch:
            case TextFamily::offlineQuality:
            case TextFamily::mode:
            case TextFamily::oversamplingFactor:
            case TextFamily::filterType:
                break;
        }
        return { "", "", "" };
    }

    // Adding a family to unitOf with a render makes its port continuous; a family left at the
    // break becomes an integer enumeration.
    bool isChoice (TextFamily family) { return unitOf (family).render[0] == '\0'; }

    bool isPan (TextFamily family)
    {
        return family == TextFamily::panCentre || family == TextFamily::panLeft || family == TextFamily::panRight;
    }
} // namespace

// Example: a panLeft raw value of 0 gives 2 * 0 + 100 = 100, a panRight raw 0 gives -100, and a
// threshold of 24 gives -24.
float toPort (const ParameterDefinition& definition, float rawValue)
{
    switch (definition.textFamily)
    {
        case TextFamily::frequency:
            return (float)FrequencyAxis::positionToFrequency ((double)rawValue);
        case TextFamily::threshold:
            return -rawValue;
        case TextFamily::panLeft:
            return 2.0f * rawValue + panExtent;
        case TextFamily::panRight:
            return 2.0f * rawValue - panExtent;
        default:
            return rawValue;
    }
}

float fromPort (const ParameterDefinition& definition, float portValue)
{
    // The inverse of toPort: panLeft port 100 gives (100 - 100) / 2 = 0. Hertz are clamped to the
    // axis before they become a position.
    const auto raw = [&]
    {
        switch (definition.textFamily)
        {
            case TextFamily::frequency:
                return (float)FrequencyAxis::frequencyToPosition (
                    juce::jlimit (FrequencyAxis::minFrequency, FrequencyAxis::maxFrequency, (double)portValue));
            case TextFamily::threshold:
                return -portValue;
            case TextFamily::panLeft:
                return (portValue - panExtent) / 2.0f;
            case TextFamily::panRight:
                return (portValue + panExtent) / 2.0f;
            default:
                return portValue;
        }
    }();
    // Every family is clipped, so a host's out-of-range value lands on the nearer end of the
    // parameter's range.
    return definition.range.getRange().clipValue (raw);
}

Description describe (const ParameterDefinition& definition)
{
    Description description;
    description.symbol = definition.id;
    description.name = definition.name;

    const auto family = definition.textFamily;
    // Negation swaps the threshold's ends: a raw range from 0 to 60 would give ports 0 and -60,
    // hence jmin and jmax.
    const auto a = toPort (definition, definition.range.start), b = toPort (definition, definition.range.end);
    description.minimum = isPan (family) ? -panExtent : juce::jmin (a, b);
    description.maximum = isPan (family) ? panExtent : juce::jmax (a, b);
    description.defaultValue = toPort (definition, definition.defaultValue);

    const auto unit = unitOf (family);
    description.render = unit.render;
    description.unitSymbol = unit.symbol;

    // The skewed ranges of the compressor's times and ratio, and the frequency axes, are logarithmic
    // to the ear; a host's knob should move through them the same way.
    description.logarithmic = family == TextFamily::frequency || family == TextFamily::detectorHighPass ||
                              family == TextFamily::milliseconds || family == TextFamily::ratio;

    if (isChoice (family))
    {
        description.integer = true;
        description.enumeration = true;
        // Whole steps from the range's start to its end, each labelled with the parameter's own
        // text; the values stay raw, as toPort leaves these families unchanged.
        for (auto value = definition.range.start; value <= definition.range.end; value += 1.0f)
            description.choices.emplace_back (ParameterText::valueToText (family, value), value);
    }
    return description;
}

PortTakeUp::PortTakeUp (const std::vector<ParameterDefinition>& definitionsToUse) :
    definitions (definitionsToUse), count (definitionsToUse.size()),
    taken (std::make_unique<std::atomic<float>[]> (definitionsToUse.size()))
{
    // With the defaults taken, a port the host leaves at its default is never pending, so it sends
    // no change at the start.
    for (size_t i = 0; i < count; ++i)
        take (i, describe (definitions[i]).defaultValue);
}

bool PortTakeUp::isPending (size_t index, float hostValue) const noexcept
{
    // The same bits: one integer test for the common case of an unchanged port.
    const auto last = taken[index].load (std::memory_order_relaxed);
    // NaN never equals itself as a float but can match as bits, so the isnan test is what keeps an
    // unconnected port from being pending. 0 and -0 differ as bits.
    return juce::readUnaligned<uint32_t> (&hostValue) != juce::readUnaligned<uint32_t> (&last) &&
           !std::isnan (hostValue);
}

bool PortTakeUp::writeInto (juce::XmlElement& state, size_t index, float hostValue) const
{
    const auto& definition = definitions[index];
    auto* element = state.getChildByAttribute ("id", definition.id);
    // A state without an element for this parameter is left alone and reports no change.
    if (element == nullptr)
        return false;

    // A state that already holds the port's value keeps its own figure: the way to the port and
    // back rounds.
    const auto held = toPort (definition, (float)element->getDoubleAttribute ("value", definition.defaultValue));
    // The tolerance is relative: for a host value of 1000 Hz it is 0.01, and for values smaller
    // than 1 in size it is 1e-5.
    if (std::abs (held - hostValue) <= 1.0e-5f * juce::jmax (1.0f, std::abs (hostValue)))
        return false;

    // The port's value goes back to raw units, clipped and then snapped to the range's legal
    // values.
    element->setAttribute ("value", definition.range.snapToLegalValue (fromPort (definition, hostValue)));
    return true;
}

juce::String writeTurtle (const std::vector<ParameterDefinition>& definitions, int firstIndex)
{
    juce::StringArray blocks;

    for (size_t i = 0; i < definitions.size(); ++i)
    {
        const auto port = describe (definitions[i]);
        juce::String block;
        block << "[\n"
              << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
              << "\t\tlv2:index " << (firstIndex + (int)i) << " ;\n"
              << "\t\tlv2:symbol " << quoted (port.symbol) << " ;\n"
              << "\t\tlv2:name " << quoted (port.name) << " ;\n"
              << "\t\tlv2:default " << decimal (port.defaultValue) << " ;\n"
              << "\t\tlv2:minimum " << decimal (port.minimum) << " ;\n"
              << "\t\tlv2:maximum " << decimal (port.maximum) << " ;\n";

        // Choice ports get no units block; the plain families get one with only a render, without
        // label or symbol.
        if (port.render.isNotEmpty())
        {
            block << "\t\tunits:unit [\n"
                  << "\t\t\ta units:Unit ;\n";
            if (port.unitSymbol.isNotEmpty())
                block << "\t\t\trdfs:label " << quoted (unitOf (definitions[i].textFamily).label) << " ;\n"
                      << "\t\t\tunits:symbol " << quoted (port.unitSymbol) << " ;\n";
            block << "\t\t\tunits:render " << quoted (port.render) << " ;\n"
                  << "\t\t] ;\n";
        }

        if (port.logarithmic)
            block << "\t\tlv2:portProperty pprop:logarithmic ;\n";

        if (port.enumeration)
        {
            block << "\t\tlv2:portProperty lv2:integer , lv2:enumeration ;\n"
                  << "\t\tlv2:scalePoint ";
            juce::StringArray points;
            // Each scale point carries its label and raw value; the points, joined by " , ", form
            // one lv2:scalePoint list.
            for (const auto& [label, value] : port.choices)
                points.add ("[\n\t\t\trdfs:label " + quoted (label) + " ;\n\t\t\trdf:value " + decimal (value) +
                            " ;\n\t\t]");
            block << points.joinIntoString (" , ") << " ;\n";
        }

        block << "\t]";
        blocks.add (block);
    }

    // No separator before the first block or after the last; the caller splices the result after
    // the framework's last port.
    return blocks.joinIntoString (" , ");
}
} // namespace Lv2ControlPorts

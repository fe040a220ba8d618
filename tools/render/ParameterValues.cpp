#include "ParameterValues.h"

#include "parameters/ParameterLayout.h"

#include <cmath>

namespace ParameterValues
{
namespace
{
    using Parameter = juce::RangedAudioParameter;

    // The units a continuous family accepts after its number, spelled as the family writes them.
    juce::StringArray unitsOf (TextFamily family)
    {
        switch (family)
        {
            case TextFamily::decibels1:
            case TextFamily::decibels2:
            case TextFamily::threshold:
                return { "dB" };
            case TextFamily::ratio:
                return { ":1" };
            case TextFamily::milliseconds:
                return { "ms" };
            case TextFamily::percent:
                return { "%" };
            case TextFamily::panCentre:
            case TextFamily::panLeft:
            case TextFamily::panRight:
                return { "%", "%L", "%R" };
            case TextFamily::frequency:
            case TextFamily::detectorHighPass:
                return { "Hz", "kHz" };
            default:
                return {};
        }
    }

    bool isPan (TextFamily family)
    {
        return family == TextFamily::panCentre || family == TextFamily::panLeft || family == TextFamily::panRight;
    }

    // Splits "-3.5dB" into "-3.5" and "dB": an optional sign, digits with at most one decimal point
    // (at least one digit), then the rest with the spaces around it removed. False when the text
    // does not start with such a number.
    bool splitNumber (const juce::String& text, juce::String& number, juce::String& unit)
    {
        const auto trimmed = text.trim();
        int end = 0;
        const int length = trimmed.length();

        if (end < length && (trimmed[end] == '-' || trimmed[end] == '+'))
            ++end;

        bool sawDigit = false, sawPoint = false;
        for (; end < length; ++end)
        {
            const auto c = trimmed[end];
            if (juce::CharacterFunctions::isDigit (c))
                sawDigit = true;
            else if (c == '.' && !sawPoint)
                sawPoint = true;
            else
                break;
        }

        number = trimmed.substring (0, end);
        unit = trimmed.substring (end).trim();
        return sawDigit;
    }

    bool hasSign (const juce::String& number) { return number.startsWithChar ('-') || number.startsWithChar ('+'); }

    // The text as the parameter's own conversion expects it: the number with its unit spelled the
    // family's way, and a bare number given the family's unit. Empty when the unit is not one of
    // the family's.
    juce::String canonicalText (TextFamily family, const juce::String& text)
    {
        juce::String number, unit;
        if (!splitNumber (text, number, unit))
            return {};

        number = number.trimCharactersAtStart ("+");
        const auto units = unitsOf (family);
        const auto unitIndex = units.indexOf (unit, true);

        if (unit.isNotEmpty() && unitIndex < 0)
            return {};

        if (isPan (family))
        {
            // "%L" and "%R" name the side themselves; a sign as well would be read twice.
            if (unit.equalsIgnoreCase ("%L") || unit.equalsIgnoreCase ("%R"))
                return hasSign (number) ? juce::String() : number + units[unitIndex];

            // A bare or "%" number is a position from -100 (left) to 100 (right).
            const auto position = number.getFloatValue();
            if (position == 0.0f)
                return "0.0%";
            return number.trimCharactersAtStart ("-") + (position < 0.0f ? "%L" : "%R");
        }

        if (unitIndex >= 0)
            return number + units[unitIndex];

        if (family == TextFamily::frequency || family == TextFamily::detectorHighPass)
            return number + "Hz";

        return units.isEmpty() ? number : number + units[0];
    }

    // Every value a switch or a choice can take, with the text the parameter shows for it.
    std::vector<std::pair<float, juce::String>> choicesOf (const Parameter& parameter)
    {
        const auto& range = parameter.getNormalisableRange();
        const auto interval = range.interval > 0.0f ? range.interval : 1.0f;
        const auto count = juce::roundToInt ((range.end - range.start) / interval) + 1;

        std::vector<std::pair<float, juce::String>> choices;
        for (int k = 0; k < count; ++k)
        {
            const auto value = range.start + (float)k * interval;
            choices.emplace_back (value, parameter.getText (range.convertTo0to1 (value), 0));
        }
        return choices;
    }

    juce::String joinTexts (const std::vector<std::pair<float, juce::String>>& choices)
    {
        juce::StringArray texts;
        for (const auto& choice : choices)
            texts.add (choice.second);
        return texts.joinIntoString (", ");
    }

    juce::String textFor (const Parameter& parameter, float rawValue)
    {
        return parameter.getText (parameter.getNormalisableRange().convertTo0to1 (rawValue), 0);
    }

    juce::Result badValue (const juce::String& id, const juce::String& text, const juce::String& expected)
    {
        return juce::Result::fail ("bad value \"" + text + "\" for " + id + " (expected " + expected + ")");
    }

    // The text to hand to the parameter, or a failure that says what would have been accepted.
    juce::Result checkChoice (const Parameter& parameter, const juce::String& text, juce::String& canonical)
    {
        const auto choices = choicesOf (parameter);
        const auto trimmed = text.trim();

        for (const auto& choice : choices)
        {
            if (choice.second.equalsIgnoreCase (trimmed))
            {
                canonical = choice.second;
                return juce::Result::ok();
            }
        }

        // The raw value as a whole number: "paramOversampling=4", "paramBypassGlobal=1".
        if (trimmed.isNotEmpty() && trimmed.trimCharactersAtStart ("-").containsOnly ("0123456789"))
        {
            for (const auto& choice : choices)
            {
                if ((float)trimmed.getIntValue() == choice.first)
                {
                    canonical = choice.second;
                    return juce::Result::ok();
                }
            }
        }

        const auto& range = parameter.getNormalisableRange();
        return badValue (parameter.getParameterID(), text,
                         "one of " + joinTexts (choices) + ", or a whole number from " + juce::String (range.start) +
                             " to " + juce::String (range.end));
    }

    juce::Result checkNumber (const Parameter& parameter, TextFamily family, const juce::String& text,
                              juce::String& canonical)
    {
        const auto id = parameter.getParameterID();
        const auto units = unitsOf (family);
        const auto expected = units.isEmpty() ? juce::String ("a number")
                                              : "a number, optionally followed by " + units.joinIntoString (" or ");

        // The detector's high pass reads "Off" at its lowest frequency, and takes the word too.
        if (family == TextFamily::detectorHighPass && text.trim().equalsIgnoreCase ("off"))
        {
            canonical = "Off";
            return juce::Result::ok();
        }

        canonical = canonicalText (family, text);
        if (canonical.isEmpty())
            return badValue (id, text, expected);

        // The conversion itself limits frequencies to the axis; everything else is checked here,
        // since the framework would quietly clamp it.
        const auto& range = parameter.getNormalisableRange();
        const auto value = ParameterText::textToValue (family, canonical);
        const auto tolerance = 1.0e-4f * (range.end - range.start);

        if (!std::isfinite (value) || value < range.start - tolerance || value > range.end + tolerance)
            return badValue (
                id, text, "a value from " + textFor (parameter, range.start) + " to " + textFor (parameter, range.end));

        return juce::Result::ok();
    }

    std::vector<ParameterDefinition> definitionsOf (MoxduovexAudioProcessor& processor)
    {
        return ParameterLayout::makeDefinitions (processor.eqBandDisplays);
    }
} // namespace

juce::Result set (MoxduovexAudioProcessor& processor, const juce::String& assignment)
{
    const auto equals = assignment.indexOfChar ('=');
    const auto id = assignment.substring (0, juce::jmax (0, equals)).trim();
    const auto text = assignment.substring (equals + 1);

    if (equals <= 0 || id.isEmpty())
        return juce::Result::fail ("expected --set ID=VALUE, got \"" + assignment + "\"");

    auto* parameter = processor.parameters.getParameter (id);
    if (parameter == nullptr)
    {
        juce::String hint;
        for (const auto& known : processor.parameterIds)
            if (known.equalsIgnoreCase (id))
                hint = " (did you mean " + known + "?)";

        return juce::Result::fail ("unknown parameter \"" + id + "\"" + hint +
                                   "; moxduovex-render --list-params lists them");
    }

    TextFamily family = TextFamily::plain2;
    for (const auto& definition : definitionsOf (processor))
        if (definition.id == id)
            family = definition.textFamily;

    juce::String canonical;
    const auto checked = parameter->isDiscrete() ? checkChoice (*parameter, text, canonical)
                                                 : checkNumber (*parameter, family, text, canonical);

    if (checked.failed())
        return checked;

    parameter->setValueNotifyingHost (parameter->getValueForText (canonical));
    return juce::Result::ok();
}

juce::String describeAll (MoxduovexAudioProcessor& processor)
{
    juce::String lines;

    for (const auto& definition : definitionsOf (processor))
    {
        const auto* parameter = processor.parameters.getParameter (definition.id);
        if (parameter == nullptr)
            continue;

        const auto& range = parameter->getNormalisableRange();
        const auto values = parameter->isDiscrete()
                                ? joinTexts (choicesOf (*parameter))
                                : textFor (*parameter, range.start) + " .. " + textFor (*parameter, range.end);

        lines << definition.id.paddedRight (' ', 30) << "  " << definition.name.paddedRight (' ', 30) << "  "
              << values.paddedRight (' ', 50) << "  default " << textFor (*parameter, definition.defaultValue) << "\n";
    }

    return lines;
}
} // namespace ParameterValues

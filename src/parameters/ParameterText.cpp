/*
 * Converts between each parameter's raw value and the text hosts and value boxes show, switching
 * on the row's TextFamily in valueToText and textToValue. Shared helpers handle numbers with an
 * optional unit, two-word switches and pan positions, where the left and right pans are rescaled
 * onto one -100..100 display scale. The filter-type and oversampling name lists are static, built
 * on first use, and indexed by raw value.
 */
#include "parameters/ParameterText.h"

#include "dsp/dynamics/DetectorHighPass.h"
#include "parameters/LogFrequencyText.h"

#include <cmath>
#include <cstring>

namespace ParameterText
{
namespace
{
    // JUCE's String (float, decimals) writes exactly that many decimal places.
    juce::String fixed (float value, int decimals) { return juce::String (value, decimals); }

    // Reads a number written with or without its unit: the unit is dropped only when the text ends
    // with it (in any case, with or without a space before it), so a bare "-12" typed into a host's
    // parameter box is -12 in the parameter's own unit rather than a number with its last
    // characters cut off.
    float numberBefore (const juce::String& text, const char* unit)
    {
        const auto trimmed = text.trim();
        const auto number =
            trimmed.endsWithIgnoreCase (unit) ? trimmed.dropLastCharacters ((int)strlen (unit)) : trimmed;
        // Reads the leading number, so text with no number reads as 0.
        return number.getFloatValue();
    }

    // Any value below 0.5 counts as the off state.
    juce::String twoStateText (float value, const char* off, const char* on) { return value < 0.5f ? off : on; }

    // Only the off word reads as 0, compared after lowercasing but without trimming. Any other
    // text, including empty text, reads as 1.
    float twoStateValue (const juce::String& text, const char* offInLowerCase)
    {
        return text.toLowerCase() == offInLowerCase ? 0.0f : 1.0f;
    }

    // Pans are shown as a position from -100 (full left) to 100 (full right).
    float panDisplayPosition (TextFamily family, float value)
    {
        // panLeft maps -100→-100, -50→0 and 0→100 by doubling and adding 100. panRight maps 50→0
        // and 100→100.
        switch (family)
        {
            case TextFamily::panLeft:
                return 2.0f * value + 100.0f;
            case TextFamily::panRight:
                return 2.0f * value - 100.0f;
            default:
                return value;
        }
    }

    // This is the inverse of the mapping above. For example, position -30 on panLeft gives (-30 -
    // 100) / 2 = -65. Nothing here clamps the result.
    float panValueFromPosition (TextFamily family, float position)
    {
        switch (family)
        {
            case TextFamily::panLeft:
                return (position - 100.0f) / 2.0f;
            case TextFamily::panRight:
                return (position + 100.0f) / 2.0f;
            default:
                return position;
        }
    }

    juce::String panText (TextFamily family, float value)
    {
        const auto position = panDisplayPosition (family, value);

        // Only the exact centre gets no side letter.
        if (position == 0.0f)
            return "0.0%";

        // For example, panRight value 65 gives position 30, which is written "30.0%R".
        return fixed (std::abs (position), 1) + (position < 0.0f ? "%L" : "%R");
    }

    // "30.0%L" and "30.0%R" name their side; a bare number or one with "%" is the position from
    // -100 (left) to 100 (right), so "-30" is 30 % to the left.
    float panValue (TextFamily family, const juce::String& text)
    {
        const auto trimmed = text.trim();
        float position = 0.0f;

        // The side suffix decides the sign, so "-30%R" and "30%R" both mean 30 to the right.
        if (trimmed.endsWithIgnoreCase ("%L"))
            position = -std::abs (numberBefore (trimmed, "%L"));
        else if (trimmed.endsWithIgnoreCase ("%R"))
            position = std::abs (numberBefore (trimmed, "%R"));
        else
            position = numberBefore (trimmed, "%");

        return panValueFromPosition (family, position);
    }
} // namespace

const juce::StringArray& filterTypeNames()
{
    // The order matches the type parameter's values 0..4.
    static const juce::StringArray names{ "High Pass", "Low Shelf", "Peak", "High Shelf", "Low Pass" };
    return names;
}

const juce::StringArray& oversamplingNames()
{
    static const juce::StringArray names{ "1x", "2x", "4x", "8x", "16x" };
    return names;
}

bool isListOfNames (TextFamily family) noexcept
{
    // Every family is named and there is no default, so a newly added family missing from this
    // switch is caught by switch-coverage warnings.
    switch (family)
    {
        case TextFamily::offlineQuality:
        case TextFamily::mode:
        case TextFamily::oversamplingFactor:
        case TextFamily::filterType:
            return true;
        case TextFamily::bypassSwitch:
        case TextFamily::onOffSwitch:
        case TextFamily::decibels1:
        case TextFamily::decibels2:
        case TextFamily::threshold:
        case TextFamily::ratio:
        case TextFamily::milliseconds:
        case TextFamily::percent:
        case TextFamily::plain2:
        case TextFamily::plain1:
        case TextFamily::panCentre:
        case TextFamily::panLeft:
        case TextFamily::panRight:
        case TextFamily::frequency:
        case TextFamily::detectorHighPass:
            break;
    }
    return false;
}

juce::String valueToText (TextFamily family, float value)
{
    switch (family)
    {
        case TextFamily::bypassSwitch:
            return twoStateText (value, "Active", "Bypassed");
        case TextFamily::onOffSwitch:
            return twoStateText (value, "Off", "On");
        case TextFamily::offlineQuality:
            return twoStateText (value, "Same", "Best");
        case TextFamily::mode:
            return twoStateText (value, "M-S", "L-R");

        case TextFamily::oversamplingFactor:
            // Only exact values 0 to 3 name their own choice. Anything else, including fractions
            // such as 1.5 and values above 4, shows as "16x".
            for (int choice = 0; choice < 4; ++choice)
                if (value == (float)choice)
                    return oversamplingNames()[choice];
            return oversamplingNames()[4];

        case TextFamily::filterType:
        {
            // Truncated toward zero, so 2.7 is still a Peak and -0.5 a High Pass.
            const auto type = (int)value;
            return juce::isPositiveAndBelow (type, filterTypeNames().size()) ? filterTypeNames()[type] : "unknown";
        }

        case TextFamily::decibels1:
            return fixed (value, 1) + "dB";
        case TextFamily::decibels2:
            return fixed (value, 2) + "dB";
        case TextFamily::threshold:
            // The raw threshold counts decibels below full scale.
            return fixed (value > 0.0f ? -value : value, 1) + "dB";
        case TextFamily::ratio:
            return fixed (value, 1) + ":1";
        case TextFamily::milliseconds:
            return fixed (value, 1) + "ms";
        case TextFamily::percent:
            return fixed (value, 1) + "%";
        case TextFamily::plain2:
            return fixed (value, 2);
        case TextFamily::plain1:
            return fixed (value, 1);

        case TextFamily::panCentre:
        case TextFamily::panLeft:
        case TextFamily::panRight:
            return panText (family, value);

        case TextFamily::frequency:
            // A default-constructed helper, not the copies that createParameter hands to frequency
            // parameters.
            return LogFreqValueToTextHelper() (value);
        case TextFamily::detectorHighPass:
            // The lowest value shows as "Off"; every other value uses the frequency text.
            return DetectorHighPass::isOff (value) ? juce::String ("Off") : LogFreqValueToTextHelper::textOf (value);
    }

    // Reached only for a family value outside the enumerators.
    return {};
}

float textToValue (TextFamily family, const juce::String& text)
{
    switch (family)
    {
        case TextFamily::bypassSwitch:
            return twoStateValue (text, "active");
        case TextFamily::onOffSwitch:
            return twoStateValue (text, "off");
        case TextFamily::offlineQuality:
            return twoStateValue (text, "same");
        case TextFamily::mode:
            return twoStateValue (text, "m-s");

        case TextFamily::oversamplingFactor:
        {
            // Exact comparison: "2X" and "32x" both fall through to 16x.
            const auto choice = oversamplingNames().indexOf (text, false);
            // "16x" and any unmatched text both give 4.
            return choice >= 0 && choice < 4 ? (float)choice : 4.0f;
        }

        case TextFamily::filterType:
        {
            // Matching is case-sensitive, and unmatched text falls back to 2 (Peak).
            const auto type = filterTypeNames().indexOf (text, false);
            return type >= 0 ? (float)type : 2.0f;
        }

        case TextFamily::decibels1:
        case TextFamily::decibels2:
            // Both decibel families read the same way; only their display precision differs.
            return numberBefore (text, "dB");
        case TextFamily::ratio:
            return numberBefore (text, ":1");
        case TextFamily::milliseconds:
            return numberBefore (text, "ms");
        case TextFamily::threshold:
            // "-12dB", "-12" and "12" all mean 12 dB below full scale.
            return std::abs (numberBefore (text, "dB"));
        case TextFamily::percent:
            return numberBefore (text, "%");
        case TextFamily::plain2:
        case TextFamily::plain1:
            // No unit is removed, so text is read up to its first non-numeric character.
            return text.getFloatValue();

        case TextFamily::panCentre:
        case TextFamily::panLeft:
        case TextFamily::panRight:
            return panValue (family, text);

        case TextFamily::frequency:
            return LogFreqTextToValueHelper() (text);
        case TextFamily::detectorHighPass:
            // "Off", or hertz written as the frequencies are ("150Hz", "0.15kHz", a bare "150").
            return text.trim().equalsIgnoreCase ("off") ? DetectorHighPass::offHz
                                                        : (float)LogFreqTextToValueHelper::hertzOf (text);
    }

    return 0.0f;
}
} // namespace ParameterText

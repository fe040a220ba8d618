/*
 * Converts between a 0..1 position on the logarithmic frequency axis and text. A position becomes
 * exp of a linear blend of the log limits. Text is parsed to hertz and mapped back by the inverse,
 * clamped to 0..1.
 */
#include "parameters/LogFrequencyText.h"

#include <cmath>

juce::String LogFreqValueToTextHelper::operator() (float position) const
{
    return textOf (std::exp (logMinFrequency + (double)position * (logMaxFrequency - logMinFrequency)));
}

juce::String LogFreqValueToTextHelper::textOf (double frequency)
{
    if (frequency < 1000.0)
        return juce::String (frequency, 1) + "Hz";

    return juce::String (frequency / 1000.0, 1) + "kHz";
}

double LogFreqTextToValueHelper::hertzOf (const juce::String& text)
{
    // "5.0kHz", "100Hz" or a bare number of hertz.
    const auto trimmed = text.trim();

    // The "khz" check must come first, because "kHz" also ends with "hz". For example, "2.5kHz"
    // gives 2.5 × 1000 = 2500.
    if (trimmed.endsWithIgnoreCase ("khz"))
        return trimmed.dropLastCharacters (3).getDoubleValue() * 1000.0;
    if (trimmed.endsWithIgnoreCase ("hz"))
        return trimmed.dropLastCharacters (2).getDoubleValue();
    return trimmed.getDoubleValue();
}

float LogFreqTextToValueHelper::operator() (const juce::String& text) const
{
    const auto frequency = (float)hertzOf (text);

    // Frequencies at or beyond either limit clamp to the ends without taking a log. This includes
    // unparsable text, which reads as 0.
    if (frequency <= minFrequency)
        return 0.0f;

    if (frequency >= maxFrequency)
        return 1.0f;

    return (float)((std::log ((double)frequency) - logMinFrequency) / (logMaxFrequency - logMinFrequency));
}

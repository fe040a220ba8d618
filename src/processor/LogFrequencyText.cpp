/*
 * Converts between a normalised slider position and frequency text on a logarithmic scale, mapping
 * positions linearly in log frequency and formatting values as Hz below 1000 and as kHz from
 * there.
 */
#include "processor/LogFrequencyText.h"

#include <cmath>

juce::String LogFreqValueToTextHelper::operator() (float position) const
{
    const auto frequency = std::exp (logMinFrequency + (double)position * (logMaxFrequency - logMinFrequency));

    if (frequency < 1000.0)
        return juce::String (frequency, 1) + "Hz";

    return juce::String (frequency / 1000.0, 1) + "kHz";
}

float LogFreqTextToValueHelper::operator() (const juce::String& text) const
{
    // "5.0kHz", "100Hz" or a bare number of hertz.
    const auto trimmed = text.trim();
    double hertz = 0.0;

    // khz is tested first because every kHz string also ends with hz: "5.0kHz" gives 5.0 × 1000 =
    // 5000 Hz.
    if (trimmed.endsWithIgnoreCase ("khz"))
        hertz = trimmed.dropLastCharacters (3).getDoubleValue() * 1000.0;
    else if (trimmed.endsWithIgnoreCase ("hz"))
        hertz = trimmed.dropLastCharacters (2).getDoubleValue();
    else
        hertz = trimmed.getDoubleValue();

    const auto frequency = (float)hertz;

    if (frequency <= minFrequency)
        return 0.0f;

    if (frequency >= maxFrequency)
        return 1.0f;

    return (float)((std::log ((double)frequency) - logMinFrequency) / (logMaxFrequency - logMinFrequency));
}

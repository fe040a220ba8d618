#pragma once

#include "dsp/core/FrequencyAxis.h"

#include <juce_core/juce_core.h>

// Text conversions of the EQ frequency parameters, whose raw value is a position on the
// logarithmic 20 Hz - 20 kHz axis. Both are copied into every Freq parameter.
class LogFreqValueToTextHelper
{
public:
    // "100.0Hz" below 1 kHz, "5.0kHz" from 1 kHz up.
    juce::String operator() (float position) const;

    // A frequency in hertz written as above.
    static juce::String textOf (double frequency);

    double minFrequency = FrequencyAxis::minFrequency;
    double maxFrequency = FrequencyAxis::maxFrequency;
    double logMinFrequency = FrequencyAxis::logMinFrequency();
    double logMaxFrequency = FrequencyAxis::logMaxFrequency();
};

class LogFreqTextToValueHelper
{
public:
    // Accepts "2.5kHz" (any case of "khz") or a number of hertz followed by two characters.
    float operator() (const juce::String& text) const;

    // The hertz of such a text, or of a bare number.
    static double hertzOf (const juce::String& text);

    double minFrequency = FrequencyAxis::minFrequency;
    double maxFrequency = FrequencyAxis::maxFrequency;
    double logMinFrequency = FrequencyAxis::logMinFrequency();
    double logMaxFrequency = FrequencyAxis::logMaxFrequency();
};

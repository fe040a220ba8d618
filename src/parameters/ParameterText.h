#pragma once

#include <juce_core/juce_core.h>

// How a parameter's raw value is written as text and read back. Every parameter uses one family;
// hosts see these texts, and the editor's value boxes use them unless a control formats its own.
enum class TextFamily
{
    bypassSwitch,       // "Active" / "Bypassed"
    onOffSwitch,        // "Off" / "On"
    offlineQuality,     // "Same" / "Best"
    mode,               // "M-S" / "L-R"
    oversamplingFactor, // "1x" .. "16x"
    filterType,         // "High Pass" .. "Low Pass"
    decibels1,          // "-3.5dB"
    decibels2,          // "-3.50dB"
    threshold,          // "-12.0dB" for 12 dB below full scale
    ratio,              // "4.0:1"
    milliseconds,       // "10.0ms"
    percent,            // "100.0%"
    plain2,             // "0.80"
    plain1,             // "2.5"
    panCentre,          // -100..100, "30.0%L" / "0.0%" / "30.0%R"
    panLeft,            // -100..0, shown so that -100 is full left and -50 the centre
    panRight,           // 0..100, shown so that 100 is full right and 50 the centre
    frequency,          // position on the 20 Hz - 20 kHz axis, "100.0Hz" / "5.0kHz"
    detectorHighPass    // hertz, "150.0Hz" as the frequencies write it, "Off" at the lowest value
};

namespace ParameterText
{
juce::String valueToText (TextFamily family, float value);
float textToValue (TextFamily family, const juce::String& text);

// The filter type names in type order: "High Pass", "Low Shelf", "Peak", "High Shelf", "Low Pass".
const juce::StringArray& filterTypeNames();

// The oversampling choices in parameter order: "1x", "2x", "4x", "8x", "16x".
const juce::StringArray& oversamplingNames();

// Whether the family's values are named alternatives (filter types, factors, modes), which hosts
// should offer as a list to pick from. Switches are not: hosts show them as toggles.
bool isListOfNames (TextFamily family) noexcept;
} // namespace ParameterText

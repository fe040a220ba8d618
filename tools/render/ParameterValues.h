#pragma once

#include "plugin/MoxduovexAudioProcessor.h"

// Parameters set from the command line, written the way the parameters show themselves: "-3dB",
// "2.5kHz", "30%L", "4:1", "Low Shelf", "16x". The value goes through the parameter's own text
// conversion. Those conversions never refuse a text (a typo becomes some value), so a text is
// checked first and refused unless it is
//  - for a switch or a choice: one of the parameter's own texts in any letter case, or its raw
//    value as a whole number within its range ("paramOversampling=4" is "16x");
//  - for a continuous parameter: a number, optionally followed by the parameter's unit in any
//    letter case ("dB", "Hz" or "kHz", "ms", "%", ":1"; pans "%L" or "%R" after an unsigned
//    number). A bare number is read in that unit: "-3" is -3 dB, "2500" is 2500 Hz, "-30" is 30 %
//    to the left. A value outside the parameter's range is refused, except frequencies, which
//    are limited to 20 Hz - 20 kHz as the parameter itself does.
namespace ParameterValues
{
// assignment is "ID=VALUE". Sets the parameter as a host would, so the processor hears the change.
juce::Result set (MoxduovexAudioProcessor& processor, const juce::String& assignment);

// One line per parameter in creation order: identifier, display name, values or range, default.
juce::String describeAll (MoxduovexAudioProcessor& processor);
} // namespace ParameterValues

#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The editor settings shared by every instance on the machine: a "settings" tree with one child
// per setting, each holding its text in "value".
namespace SettingsFile
{
inline constexpr const char* treeType = "settings";
inline constexpr const char* scale = "scale";
inline constexpr const char* useOpenGL = "useOpenGL";
inline constexpr const char* value = "value";

// "scale" and "useOpenGL", both "1.0".
juce::ValueTree makeDefaults();

// Copies the "value" of every child of the file whose type the settings know, in file order, so a
// later duplicate wins. Other children are ignored; a missing or malformed file changes nothing.
void mergeFromFile (juce::ValueTree& settings, const juce::File& file);

bool writeToFile (const juce::ValueTree& settings, const juce::File& file);
} // namespace SettingsFile

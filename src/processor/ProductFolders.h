#pragma once

#include <juce_core/juce_core.h>

// Where the product keeps its presets, settings file and user guide.
//
// On Linux the system-wide data folder (/opt) is not writable by users, so presets could never be
// saved there: the product folder is $XDG_DATA_HOME/Vantorel/Mox Duovex, with $XDG_DATA_HOME
// defaulting to ~/.local/share. Elsewhere it is "Application Support/Vantorel/Mox Duovex" under
// the system-wide application data folder.
namespace ProductFolders
{
juce::File productDataFolder();
juce::File presetsFolder();

inline constexpr const char* presetsFolderName = "Presets";
inline constexpr const char* presetExtension = ".moxp";
inline constexpr const char* settingsFileName = "settings.xml";
inline constexpr const char* userGuideFileName = "Mox Duovex User Guide.pdf";
} // namespace ProductFolders

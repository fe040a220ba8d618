#pragma once

#include <juce_core/juce_core.h>

// Where the product keeps its presets, settings file and user guide.
//
// On Linux the system-wide data folder (/opt) is not writable by users, so presets could never be
// saved there: the product folder is $XDG_DATA_HOME/Vantorel/Mox Duovex, with $XDG_DATA_HOME
// defaulting to ~/.local/share. Elsewhere it is "Application Support/Vantorel/Mox Duovex" under
// the system-wide application data folder.
//
// A package installs read-only files beside the programs as well: the factory presets in
// <prefix>/share/mox-duovex/presets and the user guide in <prefix>/share/doc/mox-duovex, where
// <prefix> is the folder that holds the plug-ins' lib/ and the programs' bin/ (/usr for the Debian
// package, /usr/local for a local install).
namespace ProductFolders
{
juce::File productDataFolder();
juce::File presetsFolder();

// The installation prefix of a binary at that path: the parent of its nearest ancestor folder
// named "lib", "lib64" or "bin" (/usr/lib/vst3/Mox Duovex.vst3/Contents/x86_64-linux/Mox
// Duovex.so and /usr/bin/mox-duovex both give /usr). None for a binary outside such a layout, as in
// a build folder, ~/.vst3 or ~/.lv2.
juce::File installPrefixOf (const juce::File& binary);
// The prefix of the binary this code runs in: the plug-in's shared object, or the program.
juce::File installPrefix();

// The packaged files under a prefix, whether or not they are there; none without a prefix.
juce::File factoryPresetsFolder (const juce::File& prefix);
juce::File installedDocumentsFolder (const juce::File& prefix);

inline constexpr const char* presetsFolderName = "Presets";
inline constexpr const char* presetExtension = ".moxp";
inline constexpr const char* settingsFileName = "settings.xml";
inline constexpr const char* userGuideFileName = "Mox Duovex User Guide.pdf";
} // namespace ProductFolders

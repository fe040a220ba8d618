/*
 * Resolves the product's data folder (per-user on Linux and BSD, system-wide elsewhere) and the
 * presets folder inside it, so both always share one parent.
 */
#include "processor/ProductFolders.h"

namespace ProductFolders
{
juce::File productDataFolder()
{
#if JUCE_LINUX || JUCE_BSD
    // XDG Base Directory rules: a relative XDG_DATA_HOME is invalid and is ignored.
    const auto xdgDataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    // An unset or relative value such as "data" falls back to ~/.local/share.
    const auto dataHome = juce::File::isAbsolutePath (xdgDataHome) ? juce::File (xdgDataHome)
                                                                   : juce::File ("~").getChildFile (".local/share");
    return dataHome.getChildFile ("Vantorel").getChildFile ("Mox Duovex");
#else
    // On other platforms, the shared application data directory.
    return juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory)
        .getChildFile ("Application Support")
        .getChildFile ("Vantorel")
        .getChildFile ("Mox Duovex");
#endif
}

juce::File presetsFolder() { return productDataFolder().getChildFile (presetsFolderName); }
} // namespace ProductFolders

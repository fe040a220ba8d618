#include "state/ProductFolders.h"

#if JUCE_LINUX
#include <dlfcn.h>
#include <link.h>

#include <climits>
#include <cstdlib>
#endif

namespace ProductFolders
{
juce::File productDataFolder()
{
#if JUCE_LINUX || JUCE_BSD
    // XDG Base Directory rules: a relative XDG_DATA_HOME is invalid and is ignored.
    const auto xdgDataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    const auto dataHome = juce::File::isAbsolutePath (xdgDataHome) ? juce::File (xdgDataHome)
                                                                   : juce::File ("~").getChildFile (".local/share");
    return dataHome.getChildFile ("Vantorel").getChildFile ("Mox Duovex");
#else
    return juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory)
        .getChildFile ("Application Support")
        .getChildFile ("Vantorel")
        .getChildFile ("Mox Duovex");
#endif
}

juce::File presetsFolder() { return productDataFolder().getChildFile (presetsFolderName); }

juce::File installPrefixOf (const juce::File& binary)
{
    if (binary == juce::File())
        return {};

    for (auto folder = binary.getParentDirectory(); !folder.isRoot(); folder = folder.getParentDirectory())
    {
        const auto name = folder.getFileName();
        if (name == "lib" || name == "lib64" || name == "bin")
            return folder.getParentDirectory();
    }

    return {};
}

namespace
{
#if JUCE_LINUX
    const char objectMarker = 0;

    // The file of the shared object or program that holds this code, links resolved: inside a
    // plug-in the plug-in's shared object, not the host's program. The loader names the program
    // itself only by the command that started it (a bare "mox-duovex" when run from the PATH), so
    // the program's file comes from the kernel instead.
    juce::File binaryHoldingThisCode()
    {
        Dl_info info{};
        link_map* object = nullptr;
        if (dladdr1 (&objectMarker, &info, reinterpret_cast<void**> (&object), RTLD_DL_LINKMAP) == 0 ||
            object == nullptr)
            return {};

        const auto* name = object->l_name != nullptr && object->l_name[0] != 0 ? object->l_name : "/proc/self/exe";
        char resolved[PATH_MAX];
        if (realpath (name, resolved) == nullptr)
            return {};

        return juce::File (juce::CharPointer_UTF8 (resolved));
    }
#else
    juce::File binaryHoldingThisCode() { return juce::File::getSpecialLocation (juce::File::currentExecutableFile); }
#endif
} // namespace

juce::File installPrefix() { return installPrefixOf (binaryHoldingThisCode()); }

juce::File factoryPresetsFolder (const juce::File& prefix)
{
    if (prefix == juce::File())
        return {};

    return prefix.getChildFile ("share").getChildFile (MOXDUOVEX_PACKAGE_NAME).getChildFile ("presets");
}

juce::File installedDocumentsFolder (const juce::File& prefix)
{
    if (prefix == juce::File())
        return {};

    return prefix.getChildFile ("share/doc").getChildFile (MOXDUOVEX_PACKAGE_NAME);
}
} // namespace ProductFolders

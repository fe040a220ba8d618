/*
 * Tests how ProductFolders finds an installation prefix from the binary's path, and how it builds
 * the presets and documents folders from that prefix.
 */
#include "state/ProductFolders.h"

#include <gtest/gtest.h>

// The packaged presets and guide are found from where the binary is installed, under any prefix.
TEST (ProductFolders, PackagedFilesAreFoundUnderTheBinarysInstallationPrefix)
{
    // Each pair is a binary path and the prefix expected for it. In every case with a result, the
    // prefix is the directory that holds lib, lib64 or bin. Per-user and build-tree paths have no
    // such directory and give an empty path.
    const std::pair<const char*, const char*> cases[] = {
        { "/usr/lib/vst3/Mox Duovex.vst3/Contents/x86_64-linux/Mox Duovex.so", "/usr" },
        { "/usr/local/lib/lv2/Mox Duovex.lv2/libMox Duovex.so", "/usr/local" },
        { "/usr/lib/x86_64-linux-gnu/lv2/Mox Duovex.lv2/libMox Duovex.so", "/usr" },
        { "/usr/lib64/vst3/Mox Duovex.vst3/Contents/x86_64-linux/Mox Duovex.so", "/usr" },
        { "/usr/bin/mox-duovex", "/usr" },
        { "/opt/mox/bin/mox-duovex", "/opt/mox" },
        { "/tmp/root/usr/lib/lv2/Mox Duovex.lv2/libMox Duovex.so", "/tmp/root/usr" },
        // Installed for one user, or not installed at all: no packaged files.
        { "/home/someone/.vst3/Mox Duovex.vst3/Contents/x86_64-linux/Mox Duovex.so", "" },
        { "/home/someone/.lv2/Mox Duovex.lv2/libMox Duovex.so", "" },
        { "/work/build/MoxDuovex_artefacts/Release/Standalone/Mox Duovex", "" },
        { "", "" },
    };

    for (const auto& [binary, prefix] : cases)
    {
        SCOPED_TRACE (binary);
        const auto found =
            ProductFolders::installPrefixOf (juce::String (binary).isEmpty() ? juce::File() : juce::File (binary));
        EXPECT_EQ (found.getFullPathName(), juce::String (prefix));
    }

    // Presets sit under share/mox-duovex/presets and documents under share/doc/mox-duovex, below
    // the prefix.
    EXPECT_EQ (ProductFolders::factoryPresetsFolder (juce::File ("/usr/local")).getFullPathName(),
               "/usr/local/share/mox-duovex/presets");
    EXPECT_EQ (ProductFolders::installedDocumentsFolder (juce::File ("/usr")).getFullPathName(),
               "/usr/share/doc/mox-duovex");
    // An empty prefix gives an empty File for both folders, not a path relative to some working
    // directory.
    EXPECT_EQ (ProductFolders::factoryPresetsFolder ({}), juce::File());
    EXPECT_EQ (ProductFolders::installedDocumentsFolder ({}), juce::File());
}

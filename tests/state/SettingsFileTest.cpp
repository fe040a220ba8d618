/*
 * Tests the per-user settings.xml in the product data folder. A new processor reads the file into
 * settingsTree, and saveSettings writes the tree back. Each test prepares the file before
 * constructing a processor, because the values show up in a processor built afterwards. The tree
 * always ends up with a settings root and exactly two children, scale then useOpenGL. Unknown
 * content is dropped and defaults fill whatever is missing.
 */
#include "plugin/MoxduovexAudioProcessor.h"
#include "state/ProductFolders.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// The settings file lives directly in the product data folder.
juce::File settingsFile() { return ProductFolders::productDataFolder().getChildFile ("settings.xml"); }

// fileContent written as-is (null means no file exists), and the value strings expected for scale
// and useOpenGL.
struct SettingsCase
{
    const char* name;
    const char* fileContent; // null: no file
    const char* scale;
    const char* useOpenGL;
};
} // namespace

TEST (SettingsFile, MergesWhatTheFileHolds)
{
    // The defaults are "1.0". Where a name appears twice, the later value wins (1.7). A child with
    // no value attribute gives an empty string, not the default. Any root tag is accepted.
    // Malformed, binary or unfinished files fall back wholly to defaults, even a scale written
    // before the error. Declarations, processing instructions, comments and text are skipped.
    const SettingsCase cases[] = {
        { "no file", nullptr, "1.0", "1.0" },
        { "scale only", R"(<settings><scale value="1.5"/></settings>)", "1.5", "1.0" },
        { "extra child", R"(<settings><colour value="red"/><useOpenGL value="0.0"/></settings>)", "1.0", "0.0" },
        { "two scales", R"(<settings><scale value="1.2"/><scale value="1.7"/></settings>)", "1.7", "1.0" },
        { "missing value", R"(<settings><useOpenGL/></settings>)", "1.0", "" },
        { "any root tag", R"(<whatever><scale value="2"/></whatever>)", "2", "1.0" },
        { "malformed", R"(<settings><scale value="1.5")", "1.0", "1.0" },
        { "binary", "\x01\x02\xff", "1.0", "1.0" },
        { "declaration", R"(<?xml version="1.0"?><settings><scale value="1.25"/></settings>)", "1.25", "1.0" },
        { "instruction, comment and text", R"(<settings><scale value="1.5"/><?x?>a<!-- b -->c</settings>)", "1.5",
          "1.0" },
        { "unfinished reference", R"(<settings><scale value="1.5"/>&#x)", "1.0", "1.0" },
    };

    for (const auto& c : cases)
    {
        // The folder must exist before the file can be written. Deleting the file first gives the
        // "no file" case a clean start.
        ProductFolders::productDataFolder().createDirectory();
        settingsFile().deleteFile();
        if (c.fileContent != nullptr)
            settingsFile().replaceWithData (c.fileContent, std::strlen (c.fileContent));

        MoxduovexAudioProcessor processor;
        const auto& settings = processor.settingsTree;
        EXPECT_EQ (settings.getType().toString(), "settings") << c.name;
        // Whatever the file held, the tree has these two children in this order.
        ASSERT_EQ (settings.getNumChildren(), 2) << c.name;
        EXPECT_EQ (settings.getChild (0).getType().toString(), "scale");
        EXPECT_EQ (settings.getChild (1).getType().toString(), "useOpenGL");
        EXPECT_EQ (settings.getChild (0)["value"].toString(), c.scale) << c.name;
        EXPECT_EQ (settings.getChild (1)["value"].toString(), c.useOpenGL) << c.name;
    }

    // Deleting the file keeps the other tests from reading it.
    settingsFile().deleteFile();
}

TEST (SettingsFile, SaveWritesOnlyTheKnownSettings)
{
    ProductFolders::productDataFolder().createDirectory();
    // The file holds an unknown colour child and a scale of 1.25.
    settingsFile().replaceWithText (R"(<settings><colour value="red"/><scale value="1.25"/></settings>)");

    MoxduovexAudioProcessor processor;
    // Changes useOpenGL only in memory before saving.
    processor.settingsTree.getOrCreateChildWithName ("useOpenGL", nullptr).setProperty ("value", "0.0", nullptr);
    ASSERT_TRUE (processor.saveSettings());

    const auto text = settingsFile().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("settings"));
    // The unknown colour child is dropped, and scale keeps the 1.25 read from the file.
    ASSERT_EQ (xml->getNumChildElements(), 2);
    EXPECT_EQ (xml->getChildByName ("scale")->getStringAttribute ("value"), "1.25");
    EXPECT_EQ (xml->getChildByName ("useOpenGL")->getStringAttribute ("value"), "0.0");

    // Another instance reads what this one saved.
    MoxduovexAudioProcessor next;
    EXPECT_EQ (next.settingsTree.getChildWithName ("useOpenGL")["value"].toString(), "0.0");
    settingsFile().deleteFile();
}

TEST (SettingsFile, UnwritableFolderReportsFailure)
{
    MoxduovexAudioProcessor processor;
    const auto folder = juce::File (processor.productDataFolder);
    settingsFile().deleteFile();
    // A folder with something in it where the file should be: it can be neither replaced nor removed.
    ASSERT_TRUE (settingsFile().getChildFile ("inside").create());
    EXPECT_FALSE (processor.saveSettings());
    settingsFile().deleteRecursively();
    // The failed save leaves the data folder itself in place.
    EXPECT_TRUE (folder.isDirectory());
}

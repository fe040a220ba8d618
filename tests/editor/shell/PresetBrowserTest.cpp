/*
 * Tests the preset browser against a fixture's preset folders by rendering its popup menu as
 * indented text and comparing it with an expected listing. Each test fills the user or factory
 * folder on disk and builds a browser with makeBrowser. It then drives the browser by calling
 * buttonClicked or handleMenuResult directly. waitForLoadOf pumps messages until the processor's
 * preset path and the browser's shown name both match the requested file, so later checks see the
 * finished load. The cases cover ordering, arrow stepping with wrap-around, factory presets, which
 * restored host states the browser ignores, and empty folders.
 */
#include "editor/shell/PresetBrowser.h"

#include "editor/PresetFolderFixture.h"

namespace
{
// The menu as text, one entry a line: "Folder >" for submenus (contents indented below), "3 Name"
// for presets with their item ID, a leading "*" on the ticked one, "---" for separators and
// "[Title]" for section headers.
void describe (const juce::PopupMenu& menu, juce::StringArray& lines, const juce::String& indent = {})
{
    // The iterator walks one menu level only; submenus are reached through the recursive call
    // below, which builds the indentation.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        // Separators and section headers are tested before subMenu, so only real entries reach the
        // submenu and preset branches.
        if (item.isSeparator)
            lines.add (indent + "---");
        else if (item.isSectionHeader)
            lines.add (indent + "[" + item.text + "]");
        else if (item.subMenu != nullptr)
        {
            lines.add (indent + item.text + " >");
            // Each nesting level adds two spaces, so a preset inside Drums reads "  1 Kick" under
            // "Drums >".
            describe (*item.subMenu, lines, indent + "  ");
        }
        else
            lines.add (indent + (item.isTicked ? "*" : "") + juce::String (item.itemID) + " " + item.text);
    }
}

// Tests compare this joined text with expected StringArrays joined the same way, so any difference
// shows as one readable string.
juce::String describe (const juce::PopupMenu& menu)
{
    juce::StringArray lines;
    describe (menu, lines);
    return lines.joinIntoString ("\n");
}

class PresetBrowserTest : public PresetFolderFixture
{
protected:
    std::unique_ptr<PresetBrowser> makeBrowser()
    {
        auto browser = std::make_unique<PresetBrowser> (processor);
        browser->setBounds (0, 0, 295, 27);
        return browser;
    }

    static void click (PresetBrowser& browser, const juce::String& buttonName)
    {
        // Calls the browser's listener with the named child button instead of simulating a mouse
        // click, so no real event dispatch is involved.
        browser.buttonClicked (findChild<juce::Button> (browser, buttonName));
    }

    static juce::String shownName (PresetBrowser& browser)
    {
        // The shown preset name is read from the first TextButton child the search returns.
        return findChild<juce::TextButton> (browser)->getButtonText();
    }

    // Waits until the browser has heard of the load its click asked for.
    void waitForLoadOf (const juce::File& file, PresetBrowser& browser)
    {
        // Both conditions must hold: the processor may have switched its path before the browser's
        // text follows, or the other way round.
        TestSupport::pumpMessagesUntil (
            [&] {
                return currentPresetPath() == file.getFullPathName() &&
                       shownName (browser) == file.getFileNameWithoutExtension();
            });
        // A few more rounds let messages still queued after the match run before the caller
        // asserts.
        TestSupport::pumpMessages (20);
    }
};
} // namespace

TEST_F (PresetBrowserTest, MenuMirrorsTheFolderWithFoldersFirstAndNaturalOrder)
{
    // Natural order puts "Bass 2" before "bass 10" regardless of case. The expected listing has no
    // "Lead" or "notes", so "Lead.MOXP" and the .txt file stay out. "Lead.backup.moxp" is shown
    // with only its last extension removed.
    for (auto name : { "Bass 2.moxp", "bass 10.moxp", "Bass 1.moxp", "Snare.moxp", "Cymbal.moxp", "Lead.MOXP",
                       "Lead.backup.moxp", "notes.txt", "Drums/Kick.moxp", "Keys/Piano.moxp" })
        addFile (name);
    // An empty folder is still listed, as a submenu with nothing in it.
    addFolder ("Drums/Empty");

    const auto current = presetsFolder().getChildFile ("Drums/Kick.moxp");
    // Setting presetPath straight in the state is enough for a new browser to tick Kick.
    processor.parameters.state.setProperty ("presetPath", current.getFullPathName(), nullptr);

    auto browser = makeBrowser();

    // Item IDs count presets in menu order across all submenus, starting at 1; Organise always has
    // 9999.
    EXPECT_EQ (describe (browser->getPresetMenu()),
               juce::StringArray ({ "Drums >", "  Empty >", "  *1 Kick", "Keys >", "  2 Piano", "3 Bass 1", "4 Bass 2",
                                    "5 bass 10", "6 Cymbal", "7 Lead.backup", "8 Snare", "---", "9999 Organise..." })
                   .joinIntoString ("\n"));
    // The count covers the eight presets, not the folders or the Organise entry.
    EXPECT_EQ (browser->getItemCount(), 8);
    EXPECT_EQ (browser->getSelectedItemId(), 1);
}

TEST_F (PresetBrowserTest, FoldersSortAmongFilesOnlyWhereTheSystemMixesThem)
{
    addFile ("Snare.moxp");
    addFile ("Cymbal.moxp");
    addFolder ("Drums");

    const auto namesInOrder = [this] (bool foldersBeforeFiles)
    {
        auto entries = presetsFolder().findChildFiles (juce::File::findFilesAndDirectories, false);
        // The flag chooses between folders first and folders sorted among files by name.
        PresetBrowser::sortFolderEntries (entries, foldersBeforeFiles);
        juce::StringArray names;
        for (auto& entry : entries)
            names.add (entry.getFileName());
        return names.joinIntoString (",");
    };

    EXPECT_EQ (namesInOrder (true), "Drums,Cymbal.moxp,Snare.moxp");
    // Without folders first, "Drums" falls between "Cymbal" and "Snare" by name.
    EXPECT_EQ (namesInOrder (false), "Cymbal.moxp,Drums,Snare.moxp");
}

TEST_F (PresetBrowserTest, ArrowsStepThroughTheWholeTreeAndWrapAround)
{
    const auto first = addFile ("Drums/Kick.moxp");
    const auto second = addFile ("Keys/Piano.moxp");
    const auto third = addFile ("Pad.moxp");
    // Piano gets ID 2, after Kick in the Drums folder.
    ASSERT_TRUE (processor.loadPreset (second.getFullPathName()));

    auto browser = makeBrowser();
    TestSupport::pumpMessages (30);
    ASSERT_EQ (browser->getSelectedItemId(), 2);

    // Traced from Piano (2): next gives Pad (3), next wraps to Kick (1), prev wraps back to Pad
    // (3), prev gives Piano (2).
    const std::pair<const char*, juce::File> steps[] = {
        { "nextButton", third },
        { "nextButton", first },
        { "prevButton", third },
        { "prevButton", second },
    };

    for (auto& [button, expected] : steps)
    {
        click (*browser, button);
        waitForLoadOf (expected, *browser);
        EXPECT_EQ (currentPresetPath(), expected.getFullPathName()) << button;
        // The tick must follow the selected ID after every step.
        EXPECT_TRUE (describe (browser->getPresetMenu()).contains ("*" + juce::String (browser->getSelectedItemId())));
    }
}

TEST_F (PresetBrowserTest, MenuChoiceLoadsThePresetAndDismissingDoesNothing)
{
    addFile ("A.moxp");
    const auto b = addFile ("B.moxp");
    auto browser = makeBrowser();
    const auto before = currentPresetPath();

    // Result 0 is a dismissed menu and must not load anything.
    browser->handleMenuResult (0);
    TestSupport::pumpMessages (30);
    EXPECT_EQ (currentPresetPath(), before);

    // ID 2 is B, because A takes ID 1.
    browser->handleMenuResult (2);
    waitForLoadOf (b, *browser);
    EXPECT_EQ (currentPresetPath(), b.getFullPathName());
    EXPECT_EQ (browser->getSelectedItemId(), 2);
}

TEST_F (PresetBrowserTest, FollowsLoadsAndSavesButNotHostRestores)
{
    addFile ("A.moxp");
    auto browser = makeBrowser();
    // Before any load the browser shows "Init".
    EXPECT_EQ (shownName (*browser), "Init");

    // A file that appears on disk shows up with the next save, which also ticks the saved preset.
    addFile ("Later.moxp");
    const auto saved = presetsFolder().getChildFile ("New.moxp");
    ASSERT_TRUE (processor.savePreset (saved.getFullPathName()));
    waitForLoadOf (saved, *browser);
    // Later.moxp was added after the browser was built and appears only because the save rebuilt
    // the menu.
    EXPECT_EQ (describe (browser->getPresetMenu()), "1 A\n2 Later\n*3 New\n---\n9999 Organise...");

    // A host restore changes the state but not what the browser shows until the next load or save.
    MoxduovexAudioProcessor other;
    // A second processor supplies a state with another name and path. Restoring it below must
    // leave the browser on New, ID 3.
    other.parameters.state.setProperty ("presetName", "Elsewhere", nullptr);
    other.parameters.state.setProperty ("presetPath", presetsFolder().getChildFile ("A.moxp").getFullPathName(),
                                        nullptr);
    juce::MemoryBlock chunk;
    other.getStateInformation (chunk);
    processor.setStateInformation (chunk.getData(), (int)chunk.getSize());
    TestSupport::pumpMessages (50);

    EXPECT_EQ (shownName (*browser), "New");
    EXPECT_EQ (browser->getSelectedItemId(), 3);
}

TEST_F (PresetBrowserTest, WithoutPresetsOnlyOrganiseIsOfferedAndTheArrowsChangeNothing)
{
    // With no user folder at all, the menu holds only Organise, and the arrows have nothing to
    // step to.
    presetsFolder().deleteRecursively();
    auto browser = makeBrowser();
    // The framework drops a separator that would open the menu.
    EXPECT_EQ (describe (browser->getPresetMenu()), "9999 Organise...");

    const auto before = currentPresetPath();
    click (*browser, "nextButton");
    click (*browser, "prevButton");
    TestSupport::pumpMessages (30);
    EXPECT_EQ (currentPresetPath(), before);
    EXPECT_EQ (shownName (*browser), "Init");
}

TEST_F (PresetBrowserTest, FactoryPresetsFollowTheUsersOwnInTheirFoldersAndGiveWayToTheirNames)
{
    // The .txt files are not listed, so the factory "Empty" folder drops out. The factory "Drums"
    // folder also drops out because the user's "Mine/Drum Bus Punch" has the same name.
    for (auto name : { "Stereo Width/Wide And Warm.moxp", "Drums/Drum Bus Punch.moxp", "Mix Bus/Mix Bus Glue.moxp",
                       "Notes.txt", "Empty/Notes.txt" })
        addFactoryPreset (name);
    const auto alpha = addFile ("Alpha.moxp");
    addFile ("Mine/Drum Bus Punch.moxp");
    ASSERT_TRUE (processor.loadPreset (alpha.getFullPathName()));

    // A factory folder with nothing left to list is left out.
    auto browser = makeBrowser();
    TestSupport::pumpMessages (30);
    EXPECT_EQ (
        describe (browser->getPresetMenu()),
        juce::StringArray ({ "Mine >", "  1 Drum Bus Punch", "*2 Alpha", "---", "[Factory presets]", "Mix Bus >",
                             "  3 Mix Bus Glue", "Stereo Width >", "  4 Wide And Warm", "---", "9999 Organise..." })
            .joinIntoString ("\n"));

    // The arrows walk on into the factory presets, which load like any other and stay as they are.
    const auto glue = factoryFolder.getChildFile ("Mix Bus/Mix Bus Glue.moxp");
    // From Alpha (2), next continues into the factory section and reaches Mix Bus Glue (3).
    click (*browser, "nextButton");
    waitForLoadOf (glue, *browser);
    EXPECT_EQ (browser->getSelectedItemId(), 3);
    EXPECT_TRUE (describe (browser->getPresetMenu()).contains ("*3 Mix Bus Glue"));

    // Saved under its name it lands in the user's folder, and the user's copy takes its place.
    const auto copy = presetsFolder().getChildFile ("Mix Bus Glue.moxp");
    ASSERT_TRUE (processor.savePreset (copy.getFullPathName()));
    waitForLoadOf (copy, *browser);
    // Saving under the factory name writes only to the user's folder; the factory file keeps the
    // fixture's content.
    EXPECT_EQ (glue.loadFileAsString(), "<MoxDuovex/>");
    EXPECT_EQ (
        describe (browser->getPresetMenu()),
        juce::StringArray ({ "Mine >", "  1 Drum Bus Punch", "2 Alpha", "*3 Mix Bus Glue", "---", "[Factory presets]",
                             "Stereo Width >", "  4 Wide And Warm", "---", "9999 Organise..." })
            .joinIntoString ("\n"));

    // Without any of its own the user sees the factory presets alone; a missing factory folder
    // leaves the menu as the user's folder makes it.
    presetsFolder().deleteRecursively();
    // The menu is rebuilt explicitly after the disk change. With the user's presets gone, the
    // factory Drums preset returns and IDs restart at 1.
    browser->rebuildPresetMenu();
    EXPECT_EQ (
        describe (browser->getPresetMenu()),
        juce::StringArray ({ "[Factory presets]", "Drums >", "  1 Drum Bus Punch", "Mix Bus >", "  2 Mix Bus Glue",
                             "Stereo Width >", "  3 Wide And Warm", "---", "9999 Organise..." })
            .joinIntoString ("\n"));
    factoryFolder.deleteRecursively();
    browser->rebuildPresetMenu();
    // With both folders gone, only Organise remains.
    EXPECT_EQ (describe (browser->getPresetMenu()), "9999 Organise...");
}

// The presets that ship, as a package installs them: every one is listed in its folder by use, and
// nothing else is.
TEST_F (PresetBrowserTest, TheShippedFactoryPresetsAreListedInTheirFoldersByUse)
{
    const juce::File shipped (MOXDUOVEX_PRESETS_FOLDER);
    // Points the processor at the presets shipped with the build instead of the fixture's factory
    // folder.
    processor.factoryPresetsFolder = shipped.getFullPathName();
    auto browser = makeBrowser();

    juce::StringArray expected, listed;
    for (const auto& preset : shipped.findChildFiles (juce::File::findFiles, true, "*.moxp"))
        expected.add (preset.getParentDirectory().getFileName() + "/" + preset.getFileNameWithoutExtension());
    // Only presets inside top-level submenus are collected; loose entries and Organise are
    // skipped.
    for (juce::PopupMenu::MenuItemIterator folders (browser->getPresetMenu()); folders.next();)
        if (const auto* subMenu = folders.getItem().subMenu.get())
            for (juce::PopupMenu::MenuItemIterator presets (*subMenu); presets.next();)
                listed.add (folders.getItem().text + "/" + presets.getItem().text);

    expected.sort (true);
    listed.sort (true);
    // This guards against an empty or wrong shipped folder making both lists empty and equal.
    EXPECT_GE (expected.size(), 24);
    EXPECT_EQ (listed, expected);
    // The item count must equal the shipped presets alone, so no user presets are counted here.
    EXPECT_EQ (browser->getItemCount(), expected.size());
}

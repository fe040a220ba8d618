/*
 * Tests of the editor's header bar: the logo menu's three items, the save and settings buttons
 * that toggle their dialogs, the refresh button that rescans presets, and the global bypass
 * button. SetUp replaces the bar's desktop hooks with recorders. Each request adds one line to
 * events and passes desktopOpens to the completion callback, so requests are checked as text and
 * no program is started. Clicks call buttonClicked directly and act synchronously. TearDown
 * destroys the editor and pumps messages, then deletes the presets folder and the guide the tests
 * create.
 */
#include "editor/shell/Navbar.h"
#include "editor/EditorTestSupport.h"
#include "support/FindChild.h"

namespace
{
class NavbarTest : public EditorTest::EditorFixture
{
protected:
    void SetUp() override
    {
        openEditor();

        // Whatever the logo menu asks of the desktop is recorded instead.
        auto& desktop = editor->navbar.desktop;
        // whenDone is called at once with desktopOpens, so a failed open's fallback is recorded
        // right after the open itself.
        desktop.openDocument = [this] (const juce::File& file, Navbar::DesktopActions::WhenDone whenDone)
        {
            events.add ("open " + file.getFileName());
            whenDone (desktopOpens);
        };
        desktop.openInBrowser = [this] (const juce::URL& url, Navbar::DesktopActions::WhenDone whenDone)
        {
            events.add ("browse " + url.toString (false));
            whenDone (desktopOpens);
        };
        desktop.showWarning = [this] (const juce::String& title, const juce::String& message)
        { events.add ("warn " + title + ": " + message); };
        // The second argument is not recorded; only the title and location are.
        desktop.showLocation = [this] (const juce::String& title, const juce::String&, const juce::String& location)
        { events.add ("show " + title + ": " + location); };

        // The editor finishes its set-up on its first timer tick.
        TestSupport::pumpMessages (30);
    }

    void TearDown() override
    {
        // The editor is destroyed first, and its pending messages are run before the files are
        // deleted.
        editor.reset();
        TestSupport::pumpMessages (20);
        juce::File (processor->presetsFolder).deleteRecursively();
        userGuide().deleteRecursively();
    }

    void click (const juce::String& buttonName)
    {
        // The listener is called directly rather than through triggerClick, so its effect is
        // visible on the next line.
        editor->navbar.buttonClicked (findChild<juce::Button> (editor->navbar, buttonName));
    }

    juce::File userGuide() const
    {
        // The guide is expected in the product data folder under the fixed guide file name.
        return juce::File (processor->productDataFolder).getChildFile (ProductFolders::userGuideFileName);
    }

    juce::StringArray events;
    // What the recorders report back as the desktop's result.
    bool desktopOpens = true;
};
} // namespace

TEST_F (NavbarTest, ResetGuiScalingRestoresTheDesignSizeInPlace)
{
    // 1974 by 1052 is twice the design size, so the scale becomes 2. The stored 2.0 makes the
    // later save of 1.0 observable.
    editor->setBounds (30, 40, 1974, 1052);
    ASSERT_FLOAT_EQ (editor->currentScale, 2.0f);
    setSetting ("scale", 2.0);

    editor->navbar.handleLogoMenuResult (Navbar::resetScalingItem);
    // The position (30, 40) is kept and only the size returns to the design size.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (30, 40, 987, 526));
    EXPECT_FLOAT_EQ (editor->currentScale, 1.0f);

    // Like any resize, the new scale is stored once the window has been still for a second.
    EXPECT_TRUE (TestSupport::pumpMessagesUntil (
        [this] { return (double)processor->settingsTree.getChildWithName ("scale")["value"] == 1.0; }, 3000));
    // Resetting the scale asks nothing of the desktop.
    EXPECT_TRUE (events.isEmpty());
}

TEST_F (NavbarTest, SaveAndSettingsButtonsToggleTheirDialogs)
{
    auto& saveDialog = editor->presetSaveDialog;
    auto& settingsDialog = editor->settingsDialog;
    ASSERT_FALSE (saveDialog.isVisible());
    ASSERT_FALSE (settingsDialog.isVisible());

    // The same button opens and closes its dialog.
    click ("saveButton");
    EXPECT_TRUE (saveDialog.isVisible());
    click ("saveButton");
    EXPECT_FALSE (saveDialog.isVisible());

    click ("settingsButton");
    EXPECT_TRUE (settingsDialog.isVisible());
    click ("settingsButton");
    EXPECT_FALSE (settingsDialog.isVisible());

    // The dialogs' own crosses close them as well.
    click ("saveButton");
    saveDialog.buttonClicked (findChild<juce::Button> (saveDialog, "closeButton"));
    EXPECT_FALSE (saveDialog.isVisible());
    click ("settingsButton");
    settingsDialog.buttonClicked (findChild<juce::Button> (settingsDialog, "closeButton"));
    EXPECT_FALSE (settingsDialog.isVisible());
}

TEST_F (NavbarTest, RefreshListsPresetsAddedOnDiskInBothPresetViews)
{
    auto& tree = *findChild<juce::FileTreeComponent> (editor->presetSaveDialog);
    // The test waits for the dialog's timer to stop, so the tree's row count is settled before the
    // file is added.
    TestSupport::pumpMessagesUntil ([&] { return !editor->presetSaveDialog.isTimerRunning(); });
    const auto rowsBefore = tree.getNumRowsInTree();
    ASSERT_EQ (editor->presetBrowser.getItemCount(), 0);

    juce::File (processor->presetsFolder).getChildFile ("Fresh.moxp").replaceWithText ("<MoxDuovex/>");
    click ("refreshButton");

    // The browser's list updates during the click, while the save dialog's tree catches up later,
    // so it is polled.
    EXPECT_EQ (editor->presetBrowser.getItemCount(), 1);
    EXPECT_TRUE (TestSupport::pumpMessagesUntil ([&] { return tree.getNumRowsInTree() == rowsBefore + 1; }));
}

TEST_F (NavbarTest, LogoMenuOpensTheGuideOrWarnsAndVisitsTheWebSite)
{
    juce::StringArray texts;
    // Each item is recorded as its id and text, for example "2 Reset GUI scaling".
    for (juce::PopupMenu::MenuItemIterator it (editor->navbar.getLogoMenu()); it.next();)
        texts.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);

    ASSERT_EQ (texts.size(), 3);
    EXPECT_EQ (texts[0], "1 User guide");
    EXPECT_EQ (texts[1], "2 Reset GUI scaling");
    EXPECT_TRUE (texts[2].startsWith ("3 Visit "));
    const auto domain = texts[2].fromFirstOccurrenceOf ("Visit ", false, false);
    // The label shows only the site's domain, which must be the website address with its scheme
    // and slashes removed.
    EXPECT_TRUE (juce::String (MOXDUOVEX_WEBSITE).endsWith ("//" + domain)) << domain;

    // The same warning is expected for a missing guide and for a folder of that name.
    const auto warning = juce::String ("warn WARNING: User guide does not exist!");

    editor->navbar.handleLogoMenuResult (Navbar::userGuideItem);
    EXPECT_EQ (events.joinIntoString ("|"), warning) << "no guide";
    events.clear();

    // A directory with the guide's name counts as no guide.
    userGuide().createDirectory();
    editor->navbar.handleLogoMenuResult (Navbar::userGuideItem);
    EXPECT_EQ (events.joinIntoString ("|"), warning) << "a folder of that name";
    events.clear();

    userGuide().deleteRecursively();
    userGuide().replaceWithText ("%PDF-1.4");
    editor->navbar.handleLogoMenuResult (Navbar::userGuideItem);
    // The open request records only the file name.
    EXPECT_EQ (events.joinIntoString ("|"), "open Mox Duovex User Guide.pdf");
    events.clear();

    editor->navbar.handleLogoMenuResult (Navbar::websiteItem);
    EXPECT_EQ (events.joinIntoString ("|"), juce::String ("browse ") + MOXDUOVEX_WEBSITE);
    events.clear();

    // Id 0, which a dismissed menu returns, does nothing.
    editor->navbar.handleLogoMenuResult (0);
    EXPECT_TRUE (events.isEmpty());
}

TEST_F (NavbarTest, TheGuideAPackageInstalledIsFoundUnlessTheProductFolderHasOne)
{
    const auto documents =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("installed-docs", {});
    const auto packaged = documents.getChildFile (ProductFolders::userGuideFileName);
    ASSERT_TRUE (documents.createDirectory());
    ASSERT_TRUE (packaged.replaceWithText ("%PDF-1.4"));
    // The installed documents folder is only a fallback, used when the product folder holds no
    // guide.
    processor->installedDocumentsFolder = documents.getFullPathName();

    juce::File opened;
    // This recorder never calls whenDone, so no fallback is recorded.
    editor->navbar.desktop.openDocument = [&] (const juce::File& file, Navbar::DesktopActions::WhenDone)
    { opened = file; };

    editor->navbar.handleLogoMenuResult (Navbar::userGuideItem);
    EXPECT_EQ (opened, packaged);

    // One copied into the product folder is the user's own choice and wins.
    userGuide().replaceWithText ("%PDF-1.4");
    editor->navbar.handleLogoMenuResult (Navbar::userGuideItem);
    // Once the product folder holds a guide, it is opened instead of the packaged one.
    EXPECT_EQ (opened, userGuide());
    EXPECT_TRUE (events.isEmpty());

    documents.deleteRecursively();
}

TEST_F (NavbarTest, WhatNothingCouldOpenIsShownWhereItIs)
{
    // Where no application opens the guide or the web site (no opener, or it failed), the user is
    // shown the guide's path or the site's address, to open it by hand.
    desktopOpens = false;
    userGuide().replaceWithText ("%PDF-1.4");

    editor->navbar.handleLogoMenuResult (Navbar::userGuideItem);
    // The failed open is followed by the guide's full path, so the user can open it by hand.
    EXPECT_EQ (events.joinIntoString ("|"),
               "open Mox Duovex User Guide.pdf|show User guide: " + userGuide().getFullPathName());
    events.clear();

    editor->navbar.handleLogoMenuResult (Navbar::websiteItem);
    // The failed browse is followed by the site's address.
    EXPECT_EQ (events.joinIntoString ("|"),
               juce::String ("browse ") + MOXDUOVEX_WEBSITE + "|show Web site: " + MOXDUOVEX_WEBSITE);
}

TEST_F (NavbarTest, WithNoOpenerOnThePathTheGuideIsShownAtOnce)
{
    // The bar's own opener on a machine without "xdg-open": nothing is started, the path is shown.
    userGuide().replaceWithText ("%PDF-1.4");
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    // With PATH pointing nowhere, no xdg-open can be found along it.
    setenv ("PATH", "/nonexistent", 1);
    // A fresh bar keeps its own desktop actions, not the fixture's recorders; only showLocation is
    // replaced.
    Navbar bar (*processor);
    juce::String shown;
    bar.desktop.showLocation = [&] (const juce::String&, const juce::String&, const juce::String& location)
    { shown = location; };
    bar.handleLogoMenuResult (Navbar::userGuideItem);
    // PATH is restored right after the call, so later tests see the original. The location is
    // checked without pumping, so it was shown at once.
    setenv ("PATH", path.toRawUTF8(), 1);
    EXPECT_EQ (shown, userGuide().getFullPathName());
}

TEST_F (NavbarTest, BypassButtonDrivesTheGlobalBypass)
{
    auto* bypass = findChild<juce::Button> (editor->navbar, "BypassButton");
    ASSERT_NE (bypass, nullptr);
    // The bounds are in design units within the bar.
    EXPECT_EQ (bypass->getBounds(), juce::Rectangle<int> (951, 12, 24, 24));

    // The synchronous notification writes the parameter before the check.
    bypass->setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (processor->parameters.getRawParameterValue ("paramBypassGlobal")->load(), 1.0f);

    processor->parameters.getParameter ("paramBypassGlobal")->setValueNotifyingHost (0.0f);
    // The button follows the host's change back to 0 with no message pumping.
    EXPECT_FALSE (bypass->getToggleState());
}

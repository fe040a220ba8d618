/*
 * Tests PresetSaveDialog against the preset folder that PresetFolderFixture builds for each test.
 * Each dialog gets the editor's size, and the test waits for the dialog's timer to stop before
 * using it. Helpers find the name field, save button and file tree by type or name, feed clicks to
 * fileClicked and type into the name field the way a user would. Together the tests follow the
 * name, the target path and the SAVE or OVERWRITE button through clicks, typing, preset loads,
 * refused names, successful and failed saves, and the opening of a deeply nested tree.
 */
#include "editor/dialogs/PresetSaveDialog.h"

#include "editor/PresetFolderFixture.h"
#include "support/BroadcastRecorder.h"
#include "support/RenderTestHelpers.h"

namespace
{
class PresetSaveDialogTest : public PresetFolderFixture
{
protected:
    // A dialog the size of the editor whose first scan has finished.
    std::unique_ptr<PresetSaveDialog> makeDialog()
    {
        auto dialog = std::make_unique<PresetSaveDialog> (processor);
        dialog->setBounds (0, 0, 987, 526);
        // A stopped timer is taken to mean the first scan is finished, so the tree is filled
        // before the test clicks.
        TestSupport::pumpMessagesUntil ([&] { return !dialog->isTimerRunning(); });
        return dialog;
    }

    static juce::TextEditor& nameEditor (PresetSaveDialog& dialog)
    {
        return *findChild<juce::TextEditor> (dialog, "nameEditor");
    }

    static juce::TextButton& saveButton (PresetSaveDialog& dialog)
    {
        return *findChild<juce::TextButton> (dialog, "saveButton");
    }

    static juce::FileTreeComponent& tree (PresetSaveDialog& dialog)
    {
        return *findChild<juce::FileTreeComponent> (dialog);
    }

    static void click (PresetSaveDialog& dialog, const juce::File& file)
    {
        // Calls the dialog's file-click handler directly, with a mouse event at the dialog's
        // origin.
        dialog.fileClicked (file, RenderTest::mouseEvent (dialog, {}));
    }

    // Types into the name field as a user would: the field reports the change asynchronously.
    static void type (PresetSaveDialog& dialog, const juce::String& text)
    {
        // Passing true sends the change message, which arrives asynchronously; the message pumping
        // that follows lets the dialog react.
        nameEditor (dialog).setText (text, true);
        TestSupport::pumpMessages (20);
    }

    static juce::String describeButton (PresetSaveDialog& dialog)
    {
        auto& button = saveButton (dialog);
        // For example "SAVE (disabled)" when the button is greyed out, or plain "OVERWRITE".
        return button.getButtonText() + (button.isEnabled() ? "" : " (disabled)");
    }
};
} // namespace

TEST_F (PresetSaveDialogTest, ClickingAPresetOffersItsNameForOverwriting)
{
    const auto bass = addFile ("Bass.moxp");
    auto dialog = makeDialog();

    click (*dialog, bass);
    EXPECT_EQ (nameEditor (*dialog).getText(), "Bass");
    EXPECT_EQ (describeButton (*dialog), "OVERWRITE");
    // Clicking a preset makes that exact file the target.
    EXPECT_EQ (dialog->getTargetPath(), bass.getFullPathName());

    type (*dialog, "Bass 2");
    EXPECT_EQ (describeButton (*dialog), "SAVE");
    // A new name retargets to a file of that name in the same folder, and the button goes back to
    // SAVE.
    EXPECT_EQ (dialog->getTargetPath(), presetsFolder().getChildFile ("Bass 2.moxp").getFullPathName());

    // The button keeps its right edge wherever its text makes it end.
    EXPECT_EQ (saveButton (*dialog).getRight(), 700);
    EXPECT_EQ (saveButton (*dialog).getY(), 458);
}

TEST_F (PresetSaveDialogTest, ClickingAFolderMakesItTheTargetAndKeepsTheName)
{
    const auto bass = addFile ("Bass.moxp");
    const auto withBass = addFolder ("Low");
    addFile ("Low/Bass.moxp");
    const auto withoutBass = addFolder ("High");
    auto dialog = makeDialog();
    click (*dialog, bass);

    // The High folder has no Bass.moxp, so the button reads SAVE. The Low folder and the root each
    // hold one, so it reads OVERWRITE.
    const std::pair<juce::File, const char*> cases[] = { { withoutBass, "SAVE" },
                                                         { withBass, "OVERWRITE" },
                                                         { presetsFolder(), "OVERWRITE" } };

    for (auto& [folder, expectedButton] : cases)
    {
        click (*dialog, folder);
        EXPECT_EQ (nameEditor (*dialog).getText(), "Bass");
        EXPECT_EQ (dialog->getTargetPath(), folder.getChildFile ("Bass.moxp").getFullPathName());
        EXPECT_EQ (describeButton (*dialog), expectedButton) << folder.getFileName();
    }
}

TEST_F (PresetSaveDialogTest, APresetWithADoubleExtensionIsOfferedByItsFirstName)
{
    const auto file = addFile ("My.moxp.moxp");
    auto dialog = makeDialog();

    click (*dialog, file);
    // Only the first name is kept, so the target My.moxp does not exist and the button reads SAVE.
    EXPECT_EQ (nameEditor (*dialog).getText(), "My");
    EXPECT_EQ (dialog->getTargetPath(), presetsFolder().getChildFile ("My.moxp").getFullPathName());
    EXPECT_EQ (describeButton (*dialog), "SAVE");
}

TEST_F (PresetSaveDialogTest, NamesThatWouldLeaveThePresetFolderAreRefused)
{
    addFolder ("Sub");
    auto dialog = makeDialog();
    dialog->setVisible (true);
    BroadcastRecorder recorder (processor);

    // The refused names are empty or blank names, names with a path separator in either direction,
    // and the bare . and .. names.
    for (auto name : { "", "   ", "a/b", "../Escaped", "..\\Escaped", "Sub/Deep", ".", ".." })
    {
        type (*dialog, name);
        EXPECT_FALSE (saveButton (*dialog).isEnabled()) << "'" << name << "'";

        // The disabled button is clicked directly anyway, to show the dialog itself refuses: it
        // stays visible and saves nothing.
        dialog->buttonClicked (&saveButton (*dialog));
        EXPECT_TRUE (dialog->isVisible()) << name;
    }

    // Nothing was broadcast, no file exists anywhere under the folder, and nothing escaped beside
    // it.
    EXPECT_EQ (recorder.take().size(), 0);
    EXPECT_EQ (presetsFolder().findChildFiles (juce::File::findFiles, true).size(), 0);
    EXPECT_FALSE (presetsFolder().getSiblingFile ("Escaped.moxp").exists());

    // Spaces, a hash sign, a leading dot and a double dot inside a name are all accepted.
    for (auto name : { "Warm Bass", "Bass #2", ".hidden", "a..b" })
    {
        type (*dialog, name);
        EXPECT_TRUE (saveButton (*dialog).isEnabled()) << name;
    }
}

TEST_F (PresetSaveDialogTest, SavingWritesTheFileHidesAndSelectsItNextTime)
{
    addFile ("Old.moxp");
    auto dialog = makeDialog();
    dialog->setVisible (true);

    type (*dialog, "New");
    ASSERT_EQ (describeButton (*dialog), "SAVE");
    dialog->buttonClicked (&saveButton (*dialog));

    const auto written = presetsFolder().getChildFile ("New.moxp");
    EXPECT_TRUE (written.existsAsFile());
    EXPECT_FALSE (dialog->isVisible());

    // The tree selects the written file asynchronously; when the dialog is shown again it offers
    // that name for overwriting.
    EXPECT_TRUE (TestSupport::pumpMessagesUntil ([&] { return tree (*dialog).getSelectedFile() == written; }));
    dialog->setVisible (true);
    EXPECT_EQ (nameEditor (*dialog).getText(), "New");
    EXPECT_EQ (describeButton (*dialog), "OVERWRITE");
}

TEST_F (PresetSaveDialogTest, AFactoryPresetIsSavedIntoTheUsersFolderUnderItsName)
{
    const auto factory = addFactoryPreset ("Mix Bus Glue.moxp");
    auto dialog = makeDialog();
    dialog->setVisible (true);

    // Loading a factory preset fills in its name. The user's folder has no such file yet, so the
    // button reads SAVE.
    ASSERT_TRUE (processor.loadPreset (factory.getFullPathName()));
    TestSupport::pumpMessages (30);
    EXPECT_EQ (nameEditor (*dialog).getText(), "Mix Bus Glue");
    EXPECT_EQ (describeButton (*dialog), "SAVE");

    dialog->buttonClicked (&saveButton (*dialog));
    EXPECT_TRUE (presetsFolder().getChildFile ("Mix Bus Glue.moxp").existsAsFile());
    // The factory file keeps its original contents after the save.
    EXPECT_EQ (factory.loadFileAsString(), "<MoxDuovex/>");
    EXPECT_FALSE (dialog->isVisible());
}

TEST_F (PresetSaveDialogTest, AFailedSaveLeavesTheDialogOpenAndUnchanged)
{
    const auto folder = addFolder ("Gone");
    auto dialog = makeDialog();
    dialog->setVisible (true);

    click (*dialog, folder);
    type (*dialog, "Lost");
    // The target folder is deleted after it was chosen, so the write cannot succeed.
    folder.deleteRecursively();
    dialog->buttonClicked (&saveButton (*dialog));

    EXPECT_TRUE (dialog->isVisible());
    EXPECT_EQ (nameEditor (*dialog).getText(), "Lost");
    EXPECT_FALSE (folder.getChildFile ("Lost.moxp").exists());
}

TEST_F (PresetSaveDialogTest, OpensTheTreeDownToADeeplyNestedCurrentPreset)
{
    // Enough presets beside it that its row starts out of view.
    for (int i = 0; i < 30; ++i)
        addFile ("One/Two/Three/Alpha " + juce::String (i) + ".moxp");
    const auto deep = addFile ("One/Two/Three/Deep.moxp");

    auto dialog = makeDialog();
    ASSERT_TRUE (processor.loadPreset (deep.getFullPathName()));

    // About half a second is the promise; the limit leaves room for a busy machine.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return tree (*dialog).getSelectedFile() == deep; }, 1000));

    // Once the selector has opened every level, it scrolls the row into view.
    auto& fileTree = tree (*dialog);
    const auto rowInView = [&]
    {
        auto* item = fileTree.getSelectedItem (0);
        // A view position above 0 proves the viewport scrolled, and the row's area must lie within
        // the visible area.
        return item != nullptr && fileTree.getViewport()->getViewPositionY() > 0 &&
               fileTree.getViewport()->getViewArea().contains (item->getItemPosition (false));
    };
    EXPECT_TRUE (TestSupport::pumpMessagesUntil (rowInView, 3000));
    EXPECT_EQ (nameEditor (*dialog).getText(), "Deep");
    EXPECT_EQ (describeButton (*dialog), "OVERWRITE");
}

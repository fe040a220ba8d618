/*
 * A dialog over the editor that chooses where a preset is saved. It has a name field, a tree of
 * the presets folder listed on a background thread, and a save button. The button reads OVERWRITE
 * when the target file exists and is disabled unless canSave accepts the path. fileName and
 * targetFolder make up the target path, and typing, clicking in the tree and the processor's
 * preset-loaded broadcast all update them. A 100 ms poll waits for the listing to finish before
 * selecting the current preset, and SelectDeeplyNestedFile keeps selecting that file while the
 * tree opens its folders.
 */
#include "editor/dialogs/PresetSaveDialog.h"

#include "editor/dialogs/DialogCloseButton.h"
#include "editor/look/Fonts.h"
#include "editor/look/Palette.h"
#include "editor/shell/DesktopOpener.h"
#include "plugin/BroadcastMessages.h"
#include "plugin/MoxduovexAudioProcessor.h"
#include "state/ProductFolders.h"
#include "state/StateProperties.h"

namespace
{
// Right edge and top of the save button, which is placed again here each time its text, and so its
// width, changes.
constexpr int saveButtonRight = 700;
constexpr int saveButtonTop = 458;
constexpr int buttonHeight = 24;
constexpr int listingPollMs = 100;
} // namespace

//==============================================================================
SelectDeeplyNestedFile::SelectDeeplyNestedFile (juce::FileTreeComponent& treeToUse, const juce::File& fileToSelect) :
    tree (&treeToUse), target (fileToSelect)
{
    // One tick per piece of the path ("/a/b/c.moxp" has four) outlasts the levels the tree has to
    // open on the way.
    attemptsLeft =
        juce::StringArray::fromTokens (target.getFullPathName(), juce::File::getSeparatorString(), {}).size();
    // Each tick tries the selection again, because the item may only appear once the folders above
    // it have been opened and listed.
    startTimer (100);
}

SelectDeeplyNestedFile::~SelectDeeplyNestedFile() { stopTimer(); }

void SelectDeeplyNestedFile::timerCallback()
{
    // With no tree, the attempts end at once.
    if (tree == nullptr)
    {
        attemptsLeft = 0;
        stopTimer();
        return;
    }

    tree->setSelectedFile (target);
    auto* selected = tree->getSelectedItem (0);

    if (selected != nullptr && !selected->isOpen())
        selected->setOpen (true);

    // Example: "/a/b/c.moxp" gives four attempts, so the fourth tick, 400 ms in, is the last, and
    // it scrolls the selection into view.
    if (--attemptsLeft > 0)
        return;

    stopTimer();

    if (selected != nullptr)
        tree->scrollToKeepItemVisible (selected);
}

//==============================================================================
PresetSaveDialog::PresetSaveDialog (MoxduovexAudioProcessor& processorToUse) : processor (processorToUse)
{
    titleLabel.setText ("SAVE PATCH", juce::dontSendNotification);
    titleLabel.setFont (makeCondensedFont (15.0f));
    titleLabel.setColour (juce::Label::textColourId, colourTextBright);
    titleLabel.setJustificationType (juce::Justification::centredTop);
    addAndMakeVisible (titleLabel);

    // Listens for the processor's broadcasts; the destructor removes the listener again.
    processor.addActionListener (this);

    nameEditor.setName ("nameEditor");
    nameEditor.setMultiLine (false);
    nameEditor.setSelectAllWhenFocused (true);
    nameEditor.setFont (makeMainFont (12.0f));
    nameEditor.onTextChange = [this] { nameEdited(); };
    addAndMakeVisible (nameEditor);

    closeButton = DialogCloseButton::create();
    addAndMakeVisible (*closeButton);

    saveButton = std::make_unique<juce::TextButton> ("saveButton");
    saveButton->setButtonText ("SAVE");
    saveButton->setToggleState (true, juce::dontSendNotification);
    addAndMakeVisible (*saveButton);

    organiseButton = std::make_unique<juce::TextButton> ("organiseButton");
    organiseButton->setButtonText ("Organise...");
    organiseButton->setToggleState (true, juce::dontSendNotification);
    organiseButton->setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (*organiseButton);

    for (auto* button :
         std::initializer_list<juce::Button*>{ closeButton.get(), saveButton.get(), organiseButton.get() })
        button->addListener (this);

    // presetsFolder limits every save; targetFolder starts there and then follows the tree and the
    // current preset.
    presetsFolder = processor.presetsFolder;
    targetFolder = presetsFolder;

    // Only preset files are listed, while every folder is.
    fileFilter = std::make_unique<juce::WildcardFileFilter> ("*.moxp", "*", "MOXP Files");
    scanThread.startThread (juce::Thread::Priority::low);

    directoryList = std::make_unique<juce::DirectoryContentsList> (fileFilter.get(), scanThread);
    // A relative or empty presets folder is never listed, and canSave then refuses every path.
    if (juce::File::isAbsolutePath (presetsFolder))
        directoryList->setDirectory (juce::File (presetsFolder), true, true);

    fileTree = std::make_unique<juce::FileTreeComponent> (*directoryList);
    fileTree->addListener (this);
    addAndMakeVisible (*fileTree);

    updateSaveButton();
    // When the listing is done, timerCallback selects the current preset.
    startTimer (listingPollMs);
}

PresetSaveDialog::~PresetSaveDialog()
{
    // The poll and the selector stop before the scan thread, the tree and the list are torn down.
    // The thread gets up to 10 s to stop.
    stopTimer();
    fileSelector.reset();
    scanThread.stopThread (10000);
    organiseButton->setLookAndFeel (nullptr);
    processor.removeActionListener (this);
    fileTree.reset();
    directoryList.reset();
}

//==============================================================================
void PresetSaveDialog::rescanFolder()
{
    // After a save the folder is listed again, and the poll reselects the current preset as it
    // does at start.
    directoryList->refresh();
    startTimer (listingPollMs);
}

juce::String PresetSaveDialog::getTargetPath() const { return targetFolder + "/" + fileName; }

bool PresetSaveDialog::isAcceptableName (const juce::String& name)
{
    // "My Patch" passes; blank names, names with a separator that would reach into another folder,
    // "." and ".." fail.
    return name.trim().isNotEmpty() && !name.containsAnyOf ("/\\") && name != "." && name != "..";
}

bool PresetSaveDialog::canSave() const
{
    const juce::String extension (ProductFolders::presetExtension);

    // A name that is only the extension leaves nothing once the extension is dropped, and so
    // fails.
    if (!fileName.endsWith (extension) || !isAcceptableName (fileName.dropLastCharacters (extension.length())))
        return false;

    // The name cannot leave the target folder, but the target folder itself must not lie outside
    // the presets either.
    const auto path = getTargetPath();
    // isAChildOf holds at any depth, so subfolders of the presets are allowed targets.
    return juce::File::isAbsolutePath (path) && juce::File::isAbsolutePath (presetsFolder) &&
           juce::File (path).isAChildOf (juce::File (presetsFolder));
}

void PresetSaveDialog::nameEdited()
{
    // The extension is appended to whatever is typed, so the field never shows it.
    fileName = nameEditor.getText() + ProductFolders::presetExtension;
    updateSaveButton();
}

void PresetSaveDialog::setFileName (const juce::String& newFileName)
{
    fileName = newFileName;
    updateSaveButton();

    // The field shows the name up to the first extension, so "My.moxp.moxp" is offered as "My";
    // the file name then follows the field, as after any edit.
    nameEditor.setText (newFileName.upToFirstOccurrenceOf (ProductFolders::presetExtension, false, false), false);
    nameEdited();
}

void PresetSaveDialog::selectFile (const juce::String& path)
{
    // An empty or relative path, such as a state with no preset, changes nothing.
    if (!juce::File::isAbsolutePath (path))
        return;

    const juce::File file (path);
    const juce::File presets (presetsFolder);

    // A preset path from another machine's project keeps its name but is saved into our presets.
    targetFolder = file.isAChildOf (presets) ? file.getParentDirectory().getFullPathName() : presetsFolder;
    setFileName (file.getFileName());

    // Replaces any earlier selector, whose destructor stops its timer.
    fileSelector = std::make_unique<SelectDeeplyNestedFile> (*fileTree, file);
}

void PresetSaveDialog::selectCurrentPreset()
{
    selectFile (processor.parameters.state.getProperty (StateProperties::presetPath).toString());
}

void PresetSaveDialog::updateSaveButton()
{
    const auto path = getTargetPath();
    // A folder with the target's name does not count, so the button still reads SAVE.
    const auto exists = juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
    const juce::String text (exists ? "OVERWRITE" : "SAVE");

    if (saveButton->getButtonText() != text)
        saveButton->setButtonText (text);

    saveButton->setEnabled (canSave());
    // The width follows the text, so the left edge is worked out again to keep the right edge at
    // 700.
    saveButton->changeWidthToFitText (buttonHeight);
    saveButton->setTopLeftPosition (saveButtonRight - saveButton->getWidth(), saveButtonTop);
}

//==============================================================================
void PresetSaveDialog::paint (juce::Graphics& g)
{
    g.fillAll (colourDialogShade);

    g.setColour (colourPanel);
    g.fillRect (315, 33, 400, 464);

    g.setColour (colourOutline);
    g.drawRect (330, 84, 370, 24, 1);
}

void PresetSaveDialog::resized()
{
    nameEditor.setBounds (332, 86, 364, 20);
    fileTree->setBounds (330, 119, 370, 328);
    titleLabel.setBounds (330, 53, 370, 30);
    closeButton->setBounds (690, 43, 15, 15);

    // Both buttons are sized to their text at a fixed height; the organise button keeps its left
    // edge and the save button its right edge.
    organiseButton->changeWidthToFitText (buttonHeight);
    organiseButton->setTopLeftPosition (330, 459);

    saveButton->changeWidthToFitText (buttonHeight);
    saveButton->setTopLeftPosition (saveButtonRight - saveButton->getWidth(), saveButtonTop);
}

void PresetSaveDialog::buttonClicked (juce::Button* button)
{
    if (button == closeButton.get())
    {
        // The button can only be clicked while the dialog is showing, so this hides it.
        setVisible (!isVisible());
    }
    else if (button == organiseButton.get())
    {
        if (juce::File::isAbsolutePath (presetsFolder))
            DesktopOpener::revealFolder (juce::File (presetsFolder), getTopLevelComponent());
    }
    else if (button == saveButton.get())
    {
        // The dialog stays open if canSave has turned false or the processor reports that saving
        // failed.
        if (canSave() && processor.savePreset (getTargetPath()))
        {
            rescanFolder();
            setVisible (false);
        }
    }
}

void PresetSaveDialog::fileClicked (const juce::File& file, const juce::MouseEvent&)
{
    // A folder becomes the target and keeps the typed name; a file sets both the folder and the
    // name.
    if (file.isDirectory())
    {
        targetFolder = file.getFullPathName();
    }
    else
    {
        targetFolder = file.getParentDirectory().getFullPathName();
        setFileName (file.getFileName());
    }

    // Also needed for folders, where setFileName is not called.
    updateSaveButton();
}

void PresetSaveDialog::actionListenerCallback (const juce::String& message)
{
    // Follows loads made anywhere, so the next save offers the loaded preset's folder and name.
    if (message == BroadcastMessages::presetLoaded)
        selectCurrentPreset();
}

void PresetSaveDialog::timerCallback()
{
    // The poll keeps running until the listing is complete, then stops until rescanFolder starts
    // it again.
    if (directoryList->isStillLoading())
        return;

    stopTimer();
    selectCurrentPreset();
}

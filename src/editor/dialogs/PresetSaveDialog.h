#pragma once

#include "editor/look/LookAndFeelVariants.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class MoxduovexAudioProcessor;

// Selects a file in a file tree whose folders load on a background thread: each tick asks the tree
// to select the file and opens what got selected, so one more folder level can load before the
// next tick. Finishes after as many ticks as the path has pieces, then scrolls the file into view.
class SelectDeeplyNestedFile : private juce::Timer
{
public:
    SelectDeeplyNestedFile (juce::FileTreeComponent& treeToUse, const juce::File& fileToSelect);
    ~SelectDeeplyNestedFile() override;

    bool isFinished() const noexcept { return attemptsLeft <= 0; }

private:
    void timerCallback() override;

    juce::Component::SafePointer<juce::FileTreeComponent> tree;
    juce::File target;
    int attemptsLeft = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SelectDeeplyNestedFile)
};

// The overlay that saves the current sound as a preset: a name field, a tree of the presets folder
// (a click on a folder makes it the target, a click on a preset takes its name, so saving
// overwrites it) and a save button that reads "SAVE" or "OVERWRITE". The editor shows and hides it.
//
// Only names that stay inside the presets folder can be saved: an empty name, one with a path
// separator, "." or ".." leave the save button disabled.
class PresetSaveDialog : public juce::Component,
                         public juce::Button::Listener,
                         public juce::FileBrowserListener,
                         public juce::ActionListener,
                         public juce::Timer
{
public:
    explicit PresetSaveDialog (MoxduovexAudioProcessor& processorToUse);
    ~PresetSaveDialog() override;

    // Lists the folder again and selects the current preset once the listing is done. Used after a
    // save and by the header's refresh button.
    void rescanFolder();

    // The file a save would write: the target folder and the file name.
    juce::String getTargetPath() const;
    // Whether the target path is a preset file inside the presets folder.
    bool canSave() const;

    // Whether name (without extension) may be saved: not blank, no path separator, not "." or "..".
    static bool isAcceptableName (const juce::String& name);

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    void selectionChanged() override {}
    void fileClicked (const juce::File& file, const juce::MouseEvent& event) override;
    void fileDoubleClicked (const juce::File&) override {}
    void browserRootChanged (const juce::File&) override {}

    void actionListenerCallback (const juce::String& message) override;

private:
    void timerCallback() override;

    void nameEdited();
    void setFileName (const juce::String& newFileName);
    void selectFile (const juce::String& path);
    void selectCurrentPreset();
    void updateSaveButton();

    MoxduovexAudioProcessor& processor;

    std::unique_ptr<juce::DrawableButton> closeButton;
    std::unique_ptr<juce::WildcardFileFilter> fileFilter;
    juce::Label titleLabel;
    juce::String presetsFolder;
    juce::String targetFolder;
    juce::String fileName;
    juce::TextEditor nameEditor;
    std::unique_ptr<juce::TextButton> saveButton;
    LookAndFeelTextOnlyButton lookAndFeel;
    std::unique_ptr<juce::TextButton> organiseButton;
    juce::TimeSliceThread scanThread{ "Directory Contents Scanning Thread" };
    std::unique_ptr<juce::DirectoryContentsList> directoryList;
    std::unique_ptr<juce::FileTreeComponent> fileTree;

    // The selection in progress; a newer one replaces it rather than fighting it over the tree.
    std::unique_ptr<SelectDeeplyNestedFile> fileSelector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSaveDialog)
};

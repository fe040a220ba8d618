#pragma once

#include "editor/look/LookAndFeelVariants.h"
#include "plugin/windows/PopupLauncher.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class MoxduovexAudioProcessor;

// The preset selector in the editor's header: the current preset's name between a previous and a
// next arrow. The name opens a menu that mirrors the presets folder, followed by the factory
// presets a package installed (in their folders by use); the arrows step through the same presets
// with wrap-around. Loading is the processor's job; the browser lists files, asks for one to be
// loaded and follows the processor's "PresetLoaded" and "PresetSaved" announcements.
class PresetBrowser : public juce::Component, public juce::Button::Listener, public juce::ActionListener
{
public:
    explicit PresetBrowser (MoxduovexAudioProcessor& processorToUse);
    ~PresetBrowser() override;

    // Lists the presets folder and the factory presets again. Also called by the header's refresh
    // button.
    void rebuildPresetMenu();

    // Acts on a choice from the menu: 0 (dismissed) does nothing, organiseItemId reveals the
    // presets folder, any other ID loads that preset.
    void handleMenuResult (int result);

    const juce::PopupMenu& getPresetMenu() const noexcept { return presetMenu; }
    int getSelectedItemId() const noexcept { return selectedItemId; }
    int getItemCount() const noexcept { return itemCount; }

    static constexpr int organiseItemId = 9999;
    static constexpr const char* factoryPresetsHeader = "Factory presets";

    // Orders the entries of one folder as the menu shows them: folders first when asked, then
    // case-insensitive natural order of the full paths (so "Bass 2" comes before "bass 10").
    static void sortFolderEntries (juce::Array<juce::File>& entries, bool foldersBeforeFiles);

    //==============================================================================
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void actionListenerCallback (const juce::String& message) override;

private:
    enum class Section
    {
        user,
        factory
    };

    // Adds a folder's presets and sub-folders (as submenus) to the menu, leaving out presets with
    // one of the names given; returns how many entries it added.
    int addFolderToMenu (const juce::File& folder, juce::PopupMenu& menu, Section section,
                         const juce::StringArray& namesToSkip = {});
    void addFactoryPresetsToMenu();
    void addPresetItem (const juce::File& preset, juce::PopupMenu& menu);
    void showPresetMenu();
    void loadItem (int itemId);
    void showCurrentPresetName();

    MoxduovexAudioProcessor& processor;

    std::unique_ptr<juce::DrawableButton> nextButton, prevButton;
    LookAndFeelPresetName lookAndFeel;
    juce::TextButton presetNameButton;

    juce::String presetsFolder;
    juce::String factoryPresetsFolder;
    int itemCount = 0;
    int selectedItemId = 0;
    juce::String currentPresetPath;
    juce::Array<juce::String> presetPaths;
    juce::PopupMenu presetMenu;
    bool menuShowing = false;
    PopupLauncher popupLauncher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};

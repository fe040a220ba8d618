#pragma once

#include "editor/controls/SwitchButton.h"
#include "history/EditHistory.h"
#include "plugin/windows/PopupLauncher.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class MoxduovexAudioProcessor;

// The bar across the top of the editor: the maker's logo with its menu (user guide, reset of the
// window scale, web site), undo and redo, the global bypass, the buttons that open the preset save
// dialog, rescan the presets and open the settings dialog, and the A/B compare: a switch between
// the two settings slots and a button that copies the active slot to the other. The preset name
// strip that lies over it belongs to the editor.
class Navbar : public juce::Component,
               public juce::Button::Listener,
               public juce::ActionListener,
               private EditHistory::Listener
{
public:
    explicit Navbar (MoxduovexAudioProcessor& processorToUse);
    ~Navbar() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void actionListenerCallback (const juce::String& message) override;
    void mouseEnter (const juce::MouseEvent&) override;

    // Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo (Cmd on macOS); true for those keys. The editor
    // hands on the keys that its focused control does not take itself.
    bool handleEditKey (const juce::KeyPress& key);

    // Undo and redo enabled when there is something to take back or do again, their tooltips
    // naming it; the A/B switch and labels showing the active slot.
    void refreshEditControls();

    enum LogoMenuItem
    {
        userGuideItem = 1,
        resetScalingItem,
        websiteItem
    };

    // Acts on a choice from the logo menu; 0 (dismissed) does nothing.
    void handleLogoMenuResult (int result);
    const juce::PopupMenu& getLogoMenu() const noexcept { return logoMenu; }

    // "Mox Duovex User Guide.pdf": the one in the product folder, else the one a package installed
    // beside the plug-in; the product folder's when neither is there.
    juce::File getUserGuideFile() const;

    // What the logo menu asks of the desktop. Replaceable, so the menu's choices can be followed
    // where there is no desktop to open documents or show windows on. The openers call whenDone
    // with false when nothing could open what they were given (on Linux: no "xdg-open", or it
    // failed); the menu then shows where the guide or the web site is.
    struct DesktopActions
    {
        using WhenDone = std::function<void (bool opened)>;
        std::function<void (const juce::File&, WhenDone whenDone)> openDocument;
        std::function<void (const juce::URL&, WhenDone whenDone)> openInBrowser;
        std::function<void (const juce::String& title, const juce::String& message)> showWarning;
        // A message with a location (a path, an address) in a field the user can select and copy.
        std::function<void (const juce::String& title, const juce::String& message, const juce::String& location)>
            showLocation;
    };
    DesktopActions desktop;

private:
    void showLogoMenu();
    void editHistoryChanged() override { refreshEditControls(); }
    void createSlotSwitch();
    // Undo, redo, the A/B switch and copy; false for the other buttons.
    bool handleEditButton (juce::Button* button);

    MoxduovexAudioProcessor& processor;
    juce::OwnedArray<juce::AudioProcessorValueTreeState::ButtonAttachment> buttonAttachments;

    std::unique_ptr<juce::DrawableButton> logoButton;
    std::unique_ptr<juce::Drawable> logoIcon;
    std::unique_ptr<juce::DrawableButton> bypassButton;
    std::unique_ptr<juce::Drawable> powerIconLight, powerIconGrey;
    std::unique_ptr<juce::DrawableButton> settingsButton;
    std::unique_ptr<juce::Drawable> gearIconLight, gearIconGrey;
    std::unique_ptr<juce::DrawableButton> saveButton;
    std::unique_ptr<juce::Drawable> saveIconLight, saveIconGrey;
    std::unique_ptr<juce::DrawableButton> refreshButton;
    std::unique_ptr<juce::Drawable> refreshIconLight, refreshIconGrey;
    std::unique_ptr<juce::DrawableButton> undoButton, redoButton;
    std::unique_ptr<juce::Drawable> undoIconLight, undoIconGrey, redoIconLight, redoIconGrey;
    std::unique_ptr<SwitchButton> slotSwitch;
    std::unique_ptr<juce::Label> slotLabelA, slotLabelB;
    std::unique_ptr<juce::DrawableButton> copySlotButton;
    std::unique_ptr<juce::Drawable> copyIconLight, copyIconGrey;

    juce::PopupMenu logoMenu;
    bool menuShowing = false;
    PopupLauncher popupLauncher;

    // The bar's controls are the ones with tooltips. The window that shows them is made when the
    // pointer first comes over the bar, and lies over the whole editor (the bar's parent), where
    // tips scale with the editor and stay inside it. An editor that is opened and closed without
    // the pointer ever reaching it has none.
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Navbar)
};

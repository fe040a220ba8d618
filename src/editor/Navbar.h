#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class MoxduovexAudioProcessor;

// The bar across the top of the editor: the maker's logo with its menu (user guide, reset of the
// window scale, web site), the global bypass, and the buttons that open the preset save dialog,
// rescan the presets and open the settings dialog. The preset name strip that lies over it belongs
// to the editor.
class Navbar : public juce::Component, public juce::Button::Listener
{
public:
    explicit Navbar (MoxduovexAudioProcessor& processorToUse);
    ~Navbar() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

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
    // where there is no desktop to open documents or show windows on.
    struct DesktopActions
    {
        std::function<void (const juce::File&)> openDocument;
        std::function<void (const juce::URL&)> openInBrowser;
        std::function<void (const juce::String& title, const juce::String& message)> showWarning;
    };
    DesktopActions desktop;

private:
    void showLogoMenu();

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

    juce::PopupMenu logoMenu;
    bool menuShowing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Navbar)
};

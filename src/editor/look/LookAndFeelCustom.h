#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The look of every framework widget in the editor: flat shapes, square corners, 1-px outlines, the
// palette colours and the embedded fonts. The editor installs one instance as the default
// look-and-feel (only the default one is asked for typefaces, so plain fonts become the main font
// through it); panels keep further instances or the variants of LookAndFeelVariants.h as members.
class LookAndFeelCustom : public juce::LookAndFeel_V4
{
public:
    LookAndFeelCustom();
    ~LookAndFeelCustom() override;

    // Makes lookAndFeel the default look-and-feel (nullptr: the framework's own again) and forgets
    // the typefaces resolved under the previous one; the framework caches them by font name, so
    // without this, fonts already used would keep the old typeface. Message thread only.
    static void installAsDefault (juce::LookAndFeel* lookAndFeel);

    //==============================================================================
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
    juce::Path getTickShape (float height) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void drawTreeviewPlusMinusBox (juce::Graphics&, const juce::Rectangle<float>& area, juce::Colour backgroundColour,
                                   bool isOpen, bool isMouseOver) override;
    int getTreeViewIndentSize (juce::TreeView&) override;

    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File& file,
                             const juce::String& filename, juce::Image* icon, const juce::String& fileSizeDescription,
                             const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected,
                             int itemIndex, juce::DirectoryContentsDisplayComponent&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override;

    //==============================================================================
    // The knob of every rotary slider: a fixed 48-px ring in the band y = 1..49 of the slider,
    // centred on x + width / 2 whatever the slider's height, so captions can sit right below it.
    void drawRotaryKnob (juce::Graphics&, int x, int width, float sliderPosProportional, float rotaryStartAngle,
                         float rotaryEndAngle, juce::Colour accent);

    // Bipolar knobs (gains, pans) draw their value arc from the middle of the range.
    bool arcFromCentre = false;

protected:
    std::unique_ptr<juce::Drawable> documentIcon;
    std::unique_ptr<juce::Drawable> folderIcon;

private:
    std::unique_ptr<juce::Drawable> knobFace;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelCustom)
};

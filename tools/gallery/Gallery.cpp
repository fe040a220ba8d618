// Renders every control and look-and-feel of the editor into one PNG, headless, so the look can be
// reviewed at a glance: moxduovex-gallery <output.png>

#include "editor/controls/CenteredEditableLabel.h"
#include "editor/controls/PanelKnobs.h"
#include "editor/controls/SliderMox.h"
#include "editor/controls/SwitchButton.h"
#include "editor/look/Fonts.h"
#include "editor/look/Icons.h"
#include "editor/look/LookAndFeelCustom.h"
#include "editor/look/LookAndFeelVariants.h"
#include "editor/look/Palette.h"
#include "parameters/ParameterIds.h"
#include "plugin/MoxduovexAudioProcessor.h"
#include "support/TemporaryHome.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>
#include <string>

namespace
{
constexpr float renderScale = 2.0f;

// Draws a section title in a fixed 400 by 18 box at (x, y), left-aligned; drawText shortens
// anything wider than 400 px, so long titles must fit that width.
void drawHeading (juce::Graphics& g, const juce::String& text, int x, int y)
{
    g.setColour (colourTextBright);
    g.setFont (makeCondensedFont (15.0f));
    g.drawText (text, x, y, 400, 18, juce::Justification::left);
}

// Centres dim text at the top of the area and wraps it onto at most two lines, so captions under
// narrow cells such as the 58 px icon cells can still fit.
void drawCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area)
{
    g.setColour (colourTextDim);
    g.setFont (makeCondensedFont (11.0f));
    g.drawFittedText (text, area, juce::Justification::centredTop, 2);
}

//==============================================================================
// One board holding every control; the parts that need a forced state (hover, pressed, open menu)
// are drawn straight through the look-and-feels in paint().
class Board : public juce::Component
{
public:
    // Size and opacity are set before the build steps because every control is placed at absolute
    // coordinates inside the 990 by 750 board. setOpaque is kept true by paint(), which fills the
    // whole area first.
    explicit Board (MoxduovexAudioProcessor& processorToUse) : processor (processorToUse)
    {
        setSize (990, 750);
        setOpaque (true);

        // Set before buildKnobs, so the knobs given these looks use this setting from their first
        // paint.
        gainLook.arcFromCentre = true;
        panLook.arcFromCentre = true;
        purpleGainLook.arcFromCentre = true;

        buildKnobs();
        buildButtons();
        buildOtherWidgets();
    }

    // Clears every look-and-feel pointer while the member looks still exist. A JUCE LookAndFeel
    // asserts if it is destroyed while a component still refers to it. The first loop covers
    // direct children and the second repeats it for the knobs.
    ~Board() override
    {
        for (auto* child : getChildren())
            child->setLookAndFeel (nullptr);

        for (auto* knob : knobs)
            knob->setLookAndFeel (nullptr);
    }

    // Paints what lies under the child components, which JUCE draws on top afterwards. Controls
    // that need a forced hover, pressed or open state are drawn here through their looks. Headings
    // for sections made of real children are drawn here at the spots those children leave free.
    void paint (juce::Graphics& g) override
    {
        g.fillAll (colourBackground);
        g.setColour (colourPanel);
        g.fillRect (leftColumn);
        g.fillRect (rightColumn);

        g.setColour (colourTextBright);
        g.setFont (makeMainFont (18.0f));
        g.drawText ("Mox Duovex - look and controls", 20, 8, 600, 26, juce::Justification::left);

        paintPalette (g);
        paintFonts (g);
        paintIcons (g);
        paintButtonStates (g);
        paintFilterTypePopup (g);
        paintPopupMenu (g);
        paintFileRows (g);

        drawHeading (g, "Knobs", 30, 478);
        drawHeading (g, "Tabs", 510, 48);
        drawHeading (g, "Switch, combo boxes, value box, editing", 510, 296);
        drawHeading (g, "Call-out box", 510, 600);
        drawHeading (g, "Alert box", 730, 600);
        paintAlertBox (g);
    }

    // An alert window can only be built with a display (the framework looks up the screen it
    // would appear on); without one the gallery says so instead.
    juce::Image alertBoxImage;

private:
    //==============================================================================
    SliderMox& addKnob (const juce::String& parameterId, const juce::String& caption, LookAndFeelCustom& look,
                        juce::Rectangle<int> bounds, float normalisedValue, bool showValue)
    {
        // The attachment is made before the value is set, so the slider follows the new value
        // through the attachment instead of keeping the parameter's default. The value is
        // normalised 0 to 1 and mapped by the parameter's own range. An unknown id makes
        // getParameter return null, and the knob then keeps its default.
        auto* knob = knobs.add (new SliderMox());
        PanelKnobs::configure (*knob, {}, 1);
        knob->setLookAndFeel (&look);
        knob->label.setText (caption, juce::dontSendNotification);
        attachments.add (
            new juce::AudioProcessorValueTreeState::SliderAttachment (processor.parameters, parameterId, *knob));

        if (auto* parameter = processor.parameters.getParameter (parameterId))
            parameter->setValueNotifyingHost (normalisedValue);

        PanelKnobs::showValue (*knob);
        // A hidden value label is made transparent rather than removed, so knobs with and without
        // a value keep the same layout.
        knob->labelDynamic.setAlpha (showValue ? 1.0f : 0.0f);
        knob->setBounds (bounds);
        addAndMakeVisible (knob);
        return *knob;
    }

    void buildKnobs()
    {
        using namespace ParameterIds;
        // Builds the band prefix from the number: midBand (2, bandGain) calls band ("MidEQBand2",
        // bandGain).
        const auto midBand = [] (int n, int field) { return band ("MidEQBand" + juce::String (n), field); };

        auto& frequency = addKnob (midBand (1, bandFreq), "Frequency", redLook, { 30, 503, 70, 69 }, 0.62f, true);
        // The frequency knob switches to its frequency axis after the attachment has set its
        // value, and showValue runs again so the shown text is refreshed after that switch.
        frequency.useFrequencyAxis();
        PanelKnobs::showValue (frequency);

        addKnob (midBand (1, bandQ), "Q", redLook, { 110, 503, 60, 69 }, 0.3f, false);
        addKnob (midBand (2, bandGain), "Gain", purpleGainLook, { 180, 503, 60, 69 }, 0.8f, true);
        addKnob (compressor (0, compressorRatio), "Ratio", blueLook, { 250, 503, 60, 69 }, 0.35f, false);
        addKnob (compressor (1, compressorMix), "Mix", greenLook, { 320, 503, 60, 69 }, 1.0f, true);
        addKnob (midDrive, "Saturation", baseLook, { 390, 503, 70, 69 }, 0.45f, true);

        // Second row, 80 px below the first (503 + 80 = 583), mostly 60 px wide with a 10 px gap.
        // The last knob is only 36 px wide.
        addKnob (midInGain, "Mid Input", gainLook, { 30, 583, 60, 69 }, 0.5f, true);
        addKnob (midPan, "Mid Pan", panLook, { 100, 583, 60, 69 }, 0.35f, true);
        addKnob (sidePan, "Side Pan", panLook, { 170, 583, 60, 69 }, 0.8f, false);
        addKnob (midOutGain, "Mid Output", gainLook, { 240, 583, 60, 69 }, 0.3f, true);
        addKnob (compressor (0, compressorThreshold), "Threshold", blueLook, { 310, 583, 60, 69 }, 0.0f, true);
        addKnob (compressor (0, compressorAttack), "Narrow", blueLook, { 395, 583, 36, 69 }, 0.7f, false);
    }

    void buildButtons()
    {
        // The tabs are owned by buttons. Their toggle state is set without notification, so
        // nothing reacts while the four tabs show on, off, on-but-disabled and a narrow off tab.
        const auto addTab = [this] (const juce::String& text, juce::Rectangle<int> bounds, bool on, bool enabled)
        {
            auto* tab = buttons.add (new juce::TextButton (text));
            tab->setLookAndFeel (&tabLook);
            tab->setToggleState (on, juce::dontSendNotification);
            tab->setEnabled (enabled);
            tab->setBounds (bounds);
            addAndMakeVisible (tab);
        };

        addTab ("MID EQ", { 510, 70, 141, 38 }, true, true);
        addTab ("SIDE EQ", { 651, 70, 142, 38 }, false, true);
        addTab ("METERS + GLOBAL", { 793, 70, 150, 38 }, true, false);
        addTab ("HIDDEN", { 943, 70, 30, 38 }, false, true);

        // One bypass button off and one on, at x 619 and 761. These fall inside the first two tabs
        // (510 to 651 and 651 to 793) and at y 80 inside their 70 to 108 band.
        for (auto [x, bypassed] : { std::pair{ 619, false }, std::pair{ 761, true } })
        {
            auto* bypass =
                drawableButtons.add (new juce::DrawableButton ("BypassButton", juce::DrawableButton::ImageFitted));
            // The fifth image is the toggled-on image, so the bypassed button at 761 shows the dim
            // icon and the other shows the bright one.
            bypass->setImages (powerLight.get(), nullptr, nullptr, nullptr, powerGrey.get());
            bypass->setEdgeIndent (3);
            // A transparent on-colour keeps the toggled button from painting a fill behind its
            // icon.
            bypass->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
            bypass->setClickingTogglesState (true);
            bypass->setToggleState (bypassed, juce::dontSendNotification);
            bypass->setBounds (x, 80, 19, 19);
            addAndMakeVisible (bypass);
        }
    }

    void buildOtherWidgets()
    {
        // One switch off and one on, each flanked by an M-S label ending at its left edge and an
        // L-R label starting at its right edge. The off switch has M-S bright and the on switch
        // has L-R bright, so the bright label marks the active side.
        modeSwitchOff.setBounds (560, 325, 30, 14);
        modeSwitchOn.setBounds (660, 325, 30, 14);
        modeSwitchOn.setToggleState (true, juce::dontSendNotification);
        addAndMakeVisible (modeSwitchOff);
        addAndMakeVisible (modeSwitchOn);

        // Shared font and colour come first; the per-label colours below override this colour.
        for (auto* label : { &modeLabelMS, &modeLabelLR, &modeLabelMS2, &modeLabelLR2 })
        {
            label->setFont (makeCondensedFont (12.0f));
            label->setColour (juce::Label::textColourId, colourTextLight);
            addAndMakeVisible (label);
        }

        modeLabelMS.setText ("M-S", juce::dontSendNotification);
        modeLabelMS.setJustificationType (juce::Justification::centredRight);
        modeLabelMS.setColour (juce::Label::textColourId, colourTextBright);
        modeLabelMS.setBounds (529, 320, 30, 24);
        modeLabelLR.setText ("L-R", juce::dontSendNotification);
        modeLabelLR.setColour (juce::Label::textColourId, colourTextDim);
        modeLabelLR.setBounds (591, 320, 30, 24);
        modeLabelMS2.setText ("M-S", juce::dontSendNotification);
        modeLabelMS2.setJustificationType (juce::Justification::centredRight);
        modeLabelMS2.setColour (juce::Label::textColourId, colourTextDim);
        modeLabelMS2.setBounds (629, 320, 30, 24);
        modeLabelLR2.setText ("L-R", juce::dontSendNotification);
        modeLabelLR2.setColour (juce::Label::textColourId, colourTextBright);
        modeLabelLR2.setBounds (691, 320, 30, 24);

        for (auto* combo : { &comboEnabled, &comboDisabled })
        {
            // Item ids start at 1, so setSelectedId (3) picks the third filter-type name. Both
            // boxes get the same selection, so only their enabled state differs.
            combo->addItemList (ParameterText::filterTypeNames(), 1);
            combo->setSelectedId (3, juce::dontSendNotification);
            addAndMakeVisible (combo);
        }

        comboEnabled.setBounds (740, 320, 110, 24);
        comboDisabled.setBounds (860, 320, 110, 24);
        comboDisabled.setEnabled (false);

        // The text box is 70 by 20 on the right and not read-only. A step of 0.01 lets the value
        // 4.2 show with two decimals.
        valueBoxSlider.setSliderStyle (juce::Slider::LinearHorizontal);
        valueBoxSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 70, 20);
        valueBoxSlider.setRange (0.0, 10.0, 0.01);
        valueBoxSlider.setValue (4.2);
        valueBoxSlider.setBounds (530, 360, 230, 24);
        addAndMakeVisible (valueBoxSlider);

        editingLabel.setText ("2.5kHz", juce::dontSendNotification);
        editingLabel.setColour (juce::Label::textColourId, colourTextBright);
        editingLabel.setColour (juce::Label::backgroundColourId, colourPanel);
        editingLabel.setFont (makeMainFont (12.0f));
        // Arguments: not editable on a single click, editable on a double click, and a lost focus
        // keeps the edited text.
        editingLabel.setEditable (false, true, false);
        // The board is not on screen, so the label cannot open its editor (that takes the keyboard
        // focus); show the editor it would open, where it would be.
        editingLabel.setBounds (790, 362, 70, 20);
        // makeEditor reaches the label's protected createEditorComponent. The editor is owned here
        // and is a child of the board, not the label, so it takes the label's bounds in board
        // coordinates and covers the label.
        editingEditor.reset (editingLabel.makeEditor());
        editingEditor->setText (editingLabel.getText(), false);
        editingEditor->setBounds (editingLabel.getBounds());
        addAndMakeVisible (*editingEditor);

        // Passing callOutHolder as the parent makes the box a child of the holder. Its arrow
        // points at the 10 by 40 area on the holder's left edge (x 0, y 30), so the box opens to
        // the right.
        callOutHolder.setBounds (510, 620, 200, 110);
        addAndMakeVisible (callOutHolder);
        callOutContent.setText ("A call-out box", juce::dontSendNotification);
        callOutContent.setColour (juce::Label::textColourId, colourTextLight);
        callOutContent.setSize (110, 40);
        callOutBox =
            std::make_unique<juce::CallOutBox> (callOutContent, juce::Rectangle<int> (0, 30, 10, 40), &callOutHolder);
    }

    //==============================================================================
    void paintAlertBox (juce::Graphics& g)
    {
        // alertBoxImage is null unless main() found a display. The 360 by 150 alert, snapshotted
        // at renderScale, is 720 by 300 pixels. drawImageWithin scales it by min (240/720,
        // 115/300), about 0.33, to 240 by 100 at the top-left of this area.
        const juce::Rectangle<int> area (730, 620, 240, 115);

        if (alertBoxImage.isNull())
        {
            drawCaption (g, "(drawn when a display is available)", area);
            return;
        }

        g.drawImageWithin (alertBoxImage, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                           juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yTop);
    }

    // Ten swatches in two rows of five, 88 px apart across and 50 px down. For i = 7 that gives
    // column 2 and row 1, so x = 30 + 176 = 206 and y = 122, with the caption 28 px below.
    void paintPalette (juce::Graphics& g)
    {
        drawHeading (g, "Palette", 30, 48);

        const std::pair<const char*, juce::Colour> colours[] = {
            { "colourPanel", colourPanel },
            { "colourTextLight", colourTextLight },
            { "colourTextBright", colourTextBright },
            { "colourTextDim", colourTextDim },
            { "colourBackground", colourBackground },
            { "colourOutline", colourOutline },
            { "colourBlue", colourBlue },
            { "colourGreen", colourGreen },
            { "colourRed", colourRed },
            { "colourPurple", colourPurple },
        };

        // The count 10 must match the entries in colours; there is no check tying the two
        // together.
        for (int i = 0; i < 10; ++i)
        {
            const juce::Rectangle<int> swatch (30 + (i % 5) * 88, 72 + (i / 5) * 50, 80, 26);
            g.setColour (colours[i].second);
            g.fillRect (swatch);
            g.setColour (colourOutline);
            g.drawRect (swatch, 1);
            drawCaption (g, colours[i].first, swatch.translated (0, 28).withHeight (16));
        }
    }

    // One sample line per font helper and size, then a plain juce::Font for comparison, each in a
    // 440 px wide row.
    void paintFonts (juce::Graphics& g)
    {
        drawHeading (g, "Fonts", 30, 172);

        g.setColour (colourTextLight);
        g.setFont (makeMainFont (15.0f));
        g.drawText ("fontMain 15: Frequency 1.5kHz -3.5dB", 30, 194, 440, 20, juce::Justification::left);
        g.setFont (makeMainFont (12.0f));
        g.drawText ("fontMain 12: Q 0.71  Gain 0.00dB  Mid Pan 30.0%L", 30, 214, 440, 18, juce::Justification::left);
        g.setFont (makeCondensedFont (15.0f));
        g.drawText ("fontCondensed 15: MID COMPRESSOR  INPUT  SATURATION  PANNING", 30, 232, 440, 20,
                    juce::Justification::left);
        g.setFont (juce::Font (12.0f));
        g.drawText ("juce::Font (12), through the default look-and-feel", 30, 252, 440, 18, juce::Justification::left);
    }

    void paintIcons (juce::Graphics& g)
    {
        drawHeading (g, "Icons", 30, 276);

        const char* names[] = { "file",      "folder",  "gear", "highPass", "lowShelf", "peak",
                                "highShelf", "lowPass", "save", "knobFace", "link",     "logo",
                                "power",     "refresh", "undo", "redo",     "copy" };
        // Caption i is paired with the icon cast from i, so the names must follow the enum's
        // order. This assert only checks the count, so adding an icon fails to compile until it
        // has a caption.
        static_assert (std::size (names) == Icons::numIcons, "a caption for every icon");

        for (int i = 0; i < Icons::numIcons; ++i)
        {
            const auto icon = (Icons::Icon)i;
            // Seven cells per row, 63 px apart across and 58 px down. For i = 16 that gives column
            // 2 and row 2, so x = 156 and y = 414. The top 38 px holds the icon and the caption
            // starts at 39.
            const juce::Rectangle<int> cell (30 + (i % 7) * 63, 298 + (i / 7) * 58, 58, 54);
            g.setColour (colourBackground);
            g.fillRect (cell.withHeight (38));

            auto drawable = Icons::create (icon, colourTextLight);
            // The logo gets a 3 px inset instead of 8, so it is drawn larger within the same 38 px
            // tile.
            const auto area = cell.withHeight (38).reduced (icon == Icons::logo ? 3 : 8).toFloat();
            drawable->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
            drawCaption (g, names[i], cell.withTop (cell.getY() + 39));
        }
    }

    // Uses local buttons that are never added to the board, painted directly with chosen hover and
    // pressed flags. Each button object is reused, changing its state between draws, and its look
    // is cleared before it goes out of scope at the end of this method.
    void paintButtonStates (juce::Graphics& g)
    {
        drawHeading (g, "Buttons: normal, on, hover, pressed, disabled; text-only; preset name", 510, 118);

        // ScopedSaveState restores the origin and clip after each draw. The clip keeps a button
        // from painting outside its own size at that spot.
        const auto paintAt = [&g] (juce::TextButton& button, int x, int y, bool over, bool down)
        {
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (x, y);
            g.reduceClipRegion (button.getLocalBounds());
            button.paintButton (g, over, down);
        };

        juce::TextButton plain ("Save");
        plain.setLookAndFeel (&baseLook);
        plain.setSize (80, 24);
        paintAt (plain, 520, 142, false, false);
        plain.setToggleState (true, juce::dontSendNotification);
        paintAt (plain, 610, 142, false, false);
        plain.setToggleState (false, juce::dontSendNotification);
        // The toggle is cleared first, so the hover and pressed samples show those states alone
        // and not on top of "on".
        paintAt (plain, 700, 142, true, false);
        paintAt (plain, 790, 142, true, true);
        plain.setEnabled (false);
        paintAt (plain, 880, 142, false, false);
        plain.setLookAndFeel (nullptr);

        juce::TextButton textOnly ("Organise...");
        textOnly.setLookAndFeel (&textOnlyLook);
        textOnly.setSize (90, 24);
        paintAt (textOnly, 520, 176, false, false);
        textOnly.setToggleState (true, juce::dontSendNotification);
        paintAt (textOnly, 610, 176, false, false);
        textOnly.setEnabled (false);
        paintAt (textOnly, 700, 176, false, false);
        textOnly.setLookAndFeel (nullptr);

        juce::TextButton soloButton ("S");
        soloButton.setLookAndFeel (&centredLook);
        soloButton.setSize (14, 24);
        paintAt (soloButton, 800, 176, false, false);
        soloButton.setToggleState (true, juce::dontSendNotification);
        paintAt (soloButton, 820, 176, false, false);
        soloButton.setLookAndFeel (nullptr);

        juce::TextButton presetName ("Init Preset");
        presetName.setLookAndFeel (&presetNameLook);
        presetName.setSize (140, 27);
        presetName.setColour (juce::TextButton::textColourOffId, colourTextLight);
        g.setColour (colourBackground);
        g.fillRect (840, 174, 130, 27);
        paintAt (presetName, 835, 174, false, false);
        presetName.setLookAndFeel (nullptr);
    }

    void paintFilterTypePopup (juce::Graphics& g)
    {
        drawHeading (g, "Filter-type popup (Peak under the mouse)", 510, 212);

        // Each type's slot sets its x: 60 px buttons with a 4 px gap (520 + slot * 64). Only the
        // peak type is drawn as under the mouse. The filter icon is drawn over the button
        // background, inset 10 by 7.
        for (const auto type : EqBands::allTypes)
        {
            const auto slot = EqBands::indexOf (type);
            juce::DrawableButton button ("filterType", juce::DrawableButton::ImageFitted);
            button.setLookAndFeel (&filterTypeLook);
            button.setColour (juce::DrawableButton::backgroundColourId, colourPanel.darker (0.3f));
            button.setSize (60, 34);

            // Declared after the button, so the graphics state is restored before the button is
            // destroyed at the end of each pass.
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (520 + slot * 64, 236);
            g.reduceClipRegion (button.getLocalBounds());
            filterTypeLook.drawDrawableButton (g, button, type == EqBands::Type::peak, false);

            auto icon = Icons::create (Icons::forFilterType (type), colourRed);
            icon->drawWithin (g, button.getLocalBounds().reduced (10, 7).toFloat(), juce::RectanglePlacement::centred,
                              1.0f);
            button.setLookAndFeel (nullptr);
        }
    }

    void paintPopupMenu (juce::Graphics& g)
    {
        drawHeading (g, "Popup menu", 510, 400);

        // The fields follow the order of the drawPopupMenuItem arguments they feed: separator,
        // active, highlighted, ticked, submenu, text, shortcut.
        struct Item
        {
            const char* text;
            bool separator, active, highlighted, ticked, subMenu;
            const char* shortcut;
        };

        const Item items[] = {
            { "Init Preset", false, true, false, true, false, "" },
            { "Factory", false, true, true, false, true, "" },
            { "Save preset", false, true, false, false, false, "Ctrl+S" },
            { "", true, true, false, false, false, "" },
            { "Reset GUI scaling", false, true, false, false, false, "" },
            { "Nothing to undo", false, false, false, false, false, "" },
        };

        constexpr int menuWidth = 200;
        int menuHeight = 0;

        // First pass: sums each item's ideal height from the look so the background can be sized
        // before any item is drawn. A standard item height of 0 lets the look choose.
        for (const auto& item : items)
        {
            int width = 0, height = 0;
            baseLook.getIdealPopupMenuItemSize (item.text, item.separator, 0, width, height);
            menuHeight += height;
        }

        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (520, 424);
        g.reduceClipRegion (0, 0, menuWidth, menuHeight);
        baseLook.drawPopupMenuBackground (g, menuWidth, menuHeight);

        int y = 0;

        // Second pass: asks for the same heights again and stacks the items, so each one starts
        // where the previous one ended.
        for (const auto& item : items)
        {
            int width = 0, height = 0;
            baseLook.getIdealPopupMenuItemSize (item.text, item.separator, 0, width, height);
            baseLook.drawPopupMenuItem (g, { 0, y, menuWidth, height }, item.separator, item.active, item.highlighted,
                                        item.ticked, item.subMenu, item.text, item.shortcut, nullptr, nullptr);
            y += height;
        }
    }

    void paintFileRows (juce::Graphics& g)
    {
        drawHeading (g, "File rows and tree arrows", 740, 400);

        // drawFileBrowserRow needs a list component, which needs a contents list, which needs a
        // thread. None of them is given a directory, and the thread is never started; they exist
        // only to satisfy those references.
        juce::TimeSliceThread thread ("gallery");
        juce::DirectoryContentsList contents (nullptr, thread);
        juce::FileListComponent list (contents);

        struct Row
        {
            const char* name;
            bool directory, selected;
        };

        const Row rows[] = { { "Factory", true, false },
                             { "My.Bass.Preset.moxp", false, true },
                             { "Vocals.moxp", false, false },
                             { "A very long preset name that does not fit.moxp", false, false } };

        // Four 22 px rows stacked from y 424, each given a slightly darker panel fill first. The
        // row number is passed as the item index, and size, time and icon are left empty.
        for (int i = 0; i < 4; ++i)
        {
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (750, 424 + i * 22);
            g.reduceClipRegion (0, 0, 220, 22);
            g.setColour (colourPanel.darker (0.15f));
            g.fillRect (0, 0, 220, 22);
            baseLook.drawFileBrowserRow (g, 220, 22, {}, rows[i].name, nullptr, {}, {}, rows[i].directory,
                                         rows[i].selected, i, list);
        }

        // Two plus/minus boxes 40 px apart: the first is drawn open (i == 0), the second closed.
        for (int i = 0; i < 2; ++i)
        {
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (750 + i * 40, 520);
            baseLook.drawTreeviewPlusMinusBox (g, { 0.0f, 0.0f, 24.0f, 22.0f }, colourPanel, i == 0, false);
        }
    }

    //==============================================================================
    MoxduovexAudioProcessor& processor;

    // The two panels span 20 to 480 and 500 to 980 across, with a 20 px gutter, and 40 to 740 down
    // inside the 750 px board.
    const juce::Rectangle<int> leftColumn{ 20, 40, 460, 700 };
    const juce::Rectangle<int> rightColumn{ 500, 40, 480, 700 };

    // The looks are declared before the controls that use them, so they are destroyed after those
    // controls.
    LookAndFeelCustom baseLook;
    LookAndFeelCustom gainLook;
    LookAndFeelCustom panLook;
    LookAndFeelRotaryRed redLook;
    LookAndFeelRotaryPurple purpleGainLook;
    LookAndFeelRotaryBlue blueLook;
    LookAndFeelRotaryGreen greenLook;
    LookAndFeelTabButton tabLook;
    LookAndFeelTextOnlyButton textOnlyLook;
    LookAndFeelTextOnlyButtonCentered centredLook;
    LookAndFeelPresetName presetNameLook;
    LookAndFeelFilterTypePopupButton filterTypeLook;

    // The same power icon in a bright and a dim colour, used for the off and on states of the
    // bypass buttons.
    std::unique_ptr<juce::Drawable> powerLight = Icons::create (Icons::power, colourTextBright);
    std::unique_ptr<juce::Drawable> powerGrey = Icons::create (Icons::power, colourTextDim);

    juce::OwnedArray<SliderMox> knobs;
    juce::OwnedArray<juce::TextButton> buttons;
    juce::OwnedArray<juce::DrawableButton> drawableButtons;

    SwitchButton modeSwitchOff, modeSwitchOn;
    juce::Label modeLabelMS, modeLabelLR, modeLabelMS2, modeLabelLR2;
    juce::ComboBox comboEnabled, comboDisabled;
    juce::Slider valueBoxSlider;
    // Subclass whose only job is to expose the label's protected editor factory.
    struct EditableValueLabel : CenteredEditableLabel
    {
        juce::TextEditor* makeEditor() { return createEditorComponent(); }
    };

    EditableValueLabel editingLabel;
    std::unique_ptr<juce::TextEditor> editingEditor;
    juce::Component callOutHolder;
    juce::Label callOutContent;
    std::unique_ptr<juce::CallOutBox> callOutBox;

    // Declared last, so the attachments are destroyed first, before the knobs they bind.
    juce::OwnedArray<juce::AudioProcessorValueTreeState::SliderAttachment> attachments;
};

//==============================================================================
bool writePng (const juce::Image& image, const juce::File& file)
{
    (void)file.deleteFile();
    // The old file is deleted first because a JUCE FileOutputStream opened on an existing file
    // writes from its end, which would append the new PNG to the old bytes.
    juce::FileOutputStream stream (file);

    if (!stream.openedOk())
        return false;

    juce::PNGImageFormat png;
    // Returns false if the file cannot be opened or the encoder fails; main() reports either case
    // the same way.
    return png.writeImageToStream (image, stream);
}
} // namespace

int main (int argc, char** argv)
{
    // Needs exactly one argument, the output path. The exit code is 2 for bad usage, 1 when the
    // PNG cannot be written and 0 otherwise.
    if (argc != 2)
    {
        std::cerr << "usage: moxduovex-gallery <output.png>\n";
        return 2;
    }

    // The processor creates its preset folder on construction; keep it away from the user's own.
    const TemporaryHome home ("gallery");
    // Created after the temporary home, so it is torn down before that home, and before any
    // component, font or image work starts.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    LookAndFeelCustom defaultLook;
    // Components with no look of their own, such as the combo boxes, labels, value slider and
    // alert window, draw through this look. It is uninstalled only after the block below has
    // destroyed everything that uses it.
    LookAndFeelCustom::installAsDefault (&defaultLook);

    int result = 0;
    {
        // The board is declared after the processor, so it is destroyed first and its slider
        // attachments go before the parameters they refer to.
        MoxduovexAudioProcessor processor;
        Board board (processor);

        // An alert window needs a display, so it is only built and snapshotted when a primary
        // display exists. The snapshot is stored before the board is rendered so that
        // paintAlertBox can draw it.
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        {
            juce::AlertWindow alert ("User guide missing", "The user guide could not be found.",
                                     juce::MessageBoxIconType::WarningIcon);
            alert.addButton ("OK", 1);
            alert.setSize (360, 150);
            board.alertBoxImage = alert.createComponentSnapshot (alert.getLocalBounds(), true, renderScale);
        }

        // At renderScale 2 the 990 by 750 board becomes a 1980 by 1500 image.
        const auto image = board.createComponentSnapshot (board.getLocalBounds(), true, renderScale);

        // A relative argument is resolved against the current working directory.
        const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

        if (!writePng (image, output))
        {
            std::cerr << "could not write " << output.getFullPathName() << "\n";
            result = 1;
        }
    }

    LookAndFeelCustom::installAsDefault (nullptr);
    return result;
}

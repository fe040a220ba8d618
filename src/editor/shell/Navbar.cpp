/*
 * The editor's top bar: logo menu, global bypass, settings, preset save and refresh, undo and
 * redo, and the A/B slot switch with its copy button. Clicks reach buttonClicked, which passes the
 * logo to showLogoMenu, the edit buttons to handleEditButton (acting on the processor's edit
 * history and settings slots), and the rest to the enclosing editor's dialogs and preset browser.
 * refreshEditControls reads the history and the active slot back into the controls, at
 * construction and after every restored state. Opening the guide or the web site goes through the
 * function slots in desktop, chosen per platform at construction; their verdict comes back later,
 * and a failure shows the location instead.
 */
#include "editor/shell/Navbar.h"

#include "editor/look/Fonts.h"
#include "editor/look/Icons.h"
#include "editor/look/Palette.h"
#include "editor/shell/DesktopOpener.h"
#include "editor/shell/MoxduovexAudioProcessorEditor.h"
#include "parameters/ParameterIds.h"
#include "plugin/BroadcastMessages.h"
#include "plugin/MoxduovexAudioProcessor.h"
#include "state/ProductFolders.h"

namespace
{
// No fill behind the "on" state, so only the drawable shows; edgeIndent is the gap kept around it.
std::unique_ptr<juce::DrawableButton> makeButton (const juce::String& name, juce::DrawableButton::ButtonStyle style,
                                                  int edgeIndent)
{
    auto button = std::make_unique<juce::DrawableButton> (name, style);
    button->setEdgeIndent (edgeIndent);
    button->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
    return button;
}

// Built from an address fixed at build time; both the menu text and the fallback message read it
// from here.
juce::URL website() { return juce::URL (MOXDUOVEX_WEBSITE); }

// "Undo Mid EQ Band 2 Gain", or the plain verb when there is nothing to name.
juce::String editTooltip (const juce::String& verb, const juce::String& stepName)
{
    return stepName.isEmpty() ? verb : verb + " " + stepName;
}

// Anything but slotA counts as B being active, so the answer is the letter of slotA; for slotA it
// is the letter of slotB.
juce::String otherSlotLetter (int activeSlot)
{
    return SettingsSlots::letter (activeSlot == SettingsSlots::slotA ? SettingsSlots::slotB : SettingsSlots::slotA);
}
} // namespace

// The desktop slots are filled first, so that a menu choice can never find them empty;
// refreshEditControls runs only after every button and slot label it touches has been created.
Navbar::Navbar (MoxduovexAudioProcessor& processorToUse) : processor (processorToUse)
{
#if JUCE_LINUX || JUCE_BSD
    // The framework's own openers here run a shell that is never waited for, and say nothing when
    // no opener is there.
    desktop.openDocument = [] (const juce::File& file, DesktopActions::WhenDone whenDone)
    { DesktopOpener::open (DesktopOpener::findOpener(), file.getFullPathName(), std::move (whenDone)); };
    // toString (true) keeps the address's parameters, so the opener gets the full address as its
    // one argument.
    desktop.openInBrowser = [] (const juce::URL& url, DesktopActions::WhenDone whenDone)
    { DesktopOpener::open (DesktopOpener::findOpener(), url.toString (true), std::move (whenDone)); };
#else
    // Here the framework's own calls answer at once, so whenDone runs before openDocument returns.
    desktop.openDocument = [] (const juce::File& file, DesktopActions::WhenDone whenDone)
    { whenDone (file.startAsProcess()); };
    desktop.openInBrowser = [] (const juce::URL& url, DesktopActions::WhenDone whenDone)
    { whenDone (url.launchInDefaultBrowser()); };
#endif
    // Asynchronous, since a plug-in cannot run a modal loop.
    desktop.showWarning = [] (const juce::String& title, const juce::String& message)
    { juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, title, message); };
    // The top-level component is looked up when the message is shown, not now, when the bar has no
    // parent yet.
    desktop.showLocation = [this] (const juce::String& title, const juce::String& message, const juce::String& location)
    { DesktopOpener::showLocation (title, message, location, getTopLevelComponent()); };

    logoIcon = Icons::create (Icons::logo, colourTextBright);
    logoButton = makeButton ("logoButton", juce::DrawableButton::ImageRaw, 0);
    logoButton->setImages (logoIcon.get(), nullptr, logoIcon.get());
    logoButton->addListener (this);
    addAndMakeVisible (*logoButton);

    // These item numbers are the results compared in handleLogoMenuResult.
    logoMenu.addItem (userGuideItem, "User guide");
    logoMenu.addItem (resetScalingItem, "Reset GUI scaling");
    logoMenu.addItem (websiteItem, "Visit " + website().getDomain());

    powerIconLight = Icons::create (Icons::power, colourTextBright);
    powerIconGrey = Icons::create (Icons::power, colourTextDim);
    bypassButton = makeButton ("BypassButton", juce::DrawableButton::ImageFitted, 3);
    bypassButton->setImages (powerIconLight.get(), nullptr, nullptr, nullptr, powerIconGrey.get());
    bypassButton->setClickingTogglesState (true);
    // Ties the toggle to the global bypass parameter both ways; bypassed shows the grey icon as
    // its "on" image.
    buttonAttachments.add (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        processor.parameters, ParameterIds::bypassGlobal, *bypassButton));
    addAndMakeVisible (*bypassButton);

    // The light icon is the normal image and the grey one the pressed image; no hover image is
    // given.
    const auto makeIconButton = [this] (const char* name, Icons::Icon icon, std::unique_ptr<juce::Drawable>& light,
                                        std::unique_ptr<juce::Drawable>& grey)
    {
        light = Icons::create (icon, colourTextBright);
        grey = Icons::create (icon, colourTextDim);
        auto button = makeButton (name, juce::DrawableButton::ImageFitted, 3);
        button->setImages (light.get(), nullptr, grey.get());
        button->addListener (this);
        addAndMakeVisible (*button);
        return button;
    };

    settingsButton = makeIconButton ("settingsButton", Icons::gear, gearIconLight, gearIconGrey);
    saveButton = makeIconButton ("saveButton", Icons::save, saveIconLight, saveIconGrey);
    refreshButton = makeIconButton ("refreshButton", Icons::refresh, refreshIconLight, refreshIconGrey);
    undoButton = makeIconButton ("undoButton", Icons::undo, undoIconLight, undoIconGrey);
    redoButton = makeIconButton ("redoButton", Icons::redo, redoIconLight, redoIconGrey);
    copySlotButton = makeIconButton ("copySlotButton", Icons::copy, copyIconLight, copyIconGrey);

    createSlotSwitch();

    processor.addActionListener (this);
    processor.editHistory.addListener (this);
    refreshEditControls();

    // Hears the pointer come over any of the bar's controls too.
    addMouseListener (this, true);
}

Navbar::~Navbar()
{
    // Unregisters everything the constructor registered. The attachments are dropped here, in the
    // body, so they go before the buttons they hold, which are destroyed with the members
    // afterwards.
    removeMouseListener (this);
    processor.editHistory.removeListener (this);
    processor.removeActionListener (this);
    buttonAttachments.clear();
}

void Navbar::createSlotSwitch()
{
    // In the look of the M-S / L-R switch: the two letters hug the switch between them, the
    // active one lit.
    slotSwitch = std::make_unique<SwitchButton>();
    // Its state is never toggled by a click: handleEditButton switches the slot and
    // refreshEditControls then sets the switch from the processor.
    slotSwitch->setName ("slotSwitch");
    slotSwitch->addListener (this);
    addAndMakeVisible (*slotSwitch);

    const auto makeLabel = [this] (const char* name, const char* text, juce::Justification justification)
    {
        auto label = std::make_unique<juce::Label> (name, text);
        label->setFont (makeCondensedFont (12.0f));
        label->setJustificationType (justification);
        addAndMakeVisible (*label);
        return label;
    };

    slotLabelA = makeLabel ("slotLabelA", "A", juce::Justification::centredRight);
    slotLabelB = makeLabel ("slotLabelB", "B", juce::Justification::centredLeft);
}

// Reads everything back from the processor rather than from the controls. With slotA active the
// switch is off, its tooltip names slotB's letter, A's label is bright and B's dim, and the copy
// tooltip reads from A's letter to B's.
void Navbar::refreshEditControls()
{
    auto& history = processor.editHistory;
    undoButton->setEnabled (history.canUndo());
    undoButton->setTooltip (editTooltip ("Undo", history.getUndoName()));
    redoButton->setEnabled (history.canRedo());
    redoButton->setTooltip (editTooltip ("Redo", history.getRedoName()));

    const auto active = processor.getActiveSettingsSlot();
    const auto activeLetter = SettingsSlots::letter (active);
    const auto otherLetter = otherSlotLetter (active);
    slotSwitch->setToggleState (active == SettingsSlots::slotB, juce::dontSendNotification);
    slotSwitch->setTooltip ("Switch to " + otherLetter);
    slotLabelA->setColour (juce::Label::textColourId,
                           active == SettingsSlots::slotA ? colourTextBright : colourTextDim);
    slotLabelB->setColour (juce::Label::textColourId,
                           active == SettingsSlots::slotB ? colourTextBright : colourTextDim);
    copySlotButton->setTooltip ("Copy " + activeLetter + " to " + otherLetter);
}

// The tooltip window is made once, at the first hover, and needs a parent, so nothing happens
// before the bar is placed in one.
void Navbar::mouseEnter (const juce::MouseEvent&)
{
    if (tooltipWindow == nullptr && getParentComponent() != nullptr)
        tooltipWindow = std::make_unique<juce::TooltipWindow> (getParentComponent());
}

void Navbar::actionListenerCallback (const juce::String& message)
{
    // A restored state brings its own slots and leaves nothing to undo.
    if (message == BroadcastMessages::stateInformationSet)
        refreshEditControls();
}

// Tells buttonClicked whether the button was one of these four, so that it stops there.
bool Navbar::handleEditButton (juce::Button* button)
{
    if (button == undoButton.get())
        processor.editHistory.undo();
    else if (button == redoButton.get())
        processor.editHistory.redo();
    else if (button == slotSwitch.get())
        processor.switchSettingsSlot();
    else if (button == copySlotButton.get())
        processor.copySettingsToOtherSlot();
    else
        return false;

    return true;
}

// Command+Z undoes; Command+Shift+Z or Command+Y redoes. KeyPress comparison includes the
// modifiers, so Command+Shift+Z never matches the undo press. Any other key returns false and is
// left to others.
bool Navbar::handleEditKey (const juce::KeyPress& key)
{
    const auto command = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;

    if (key == juce::KeyPress ('z', command, 0))
    {
        processor.editHistory.undo();
        return true;
    }

    if (key == juce::KeyPress ('z', command | shift, 0) || key == juce::KeyPress ('y', command, 0))
    {
        processor.editHistory.redo();
        return true;
    }

    return false;
}

void Navbar::paint (juce::Graphics& g) { g.fillAll (colourPanel); }

// Positions are in the editor's design space; only bypass and settings are placed from the right
// edge.
void Navbar::resized()
{
    const auto width = getWidth();
    logoButton->setBounds (15, 10, 176, 29);
    bypassButton->setBounds (width - 36, 12, 24, 24);
    settingsButton->setBounds (width - 64, 12, 24, 24);
    saveButton->setBounds (684, 12, 24, 24);
    refreshButton->setBounds (712, 12, 24, 24);

    // Undo and redo mirror the save and refresh buttons on the other side of the preset strip
    // (382 to 677); the A/B compare follows refresh.
    undoButton->setBounds (323, 12, 24, 24);
    redoButton->setBounds (351, 12, 24, 24);
    slotLabelA->setBounds (744, 12, 20, 24);
    slotSwitch->setBounds (766, 17, 30, 14);
    slotLabelB->setBounds (798, 12, 20, 24);
    copySlotButton->setBounds (822, 12, 24, 24);
}

void Navbar::buttonClicked (juce::Button* button)
{
    if (button == logoButton.get())
    {
        showLogoMenu();
        return;
    }

    if (handleEditButton (button))
        return;

    // Outside the editor the remaining buttons do nothing.
    auto* editor = findParentComponentOfClass<MoxduovexAudioProcessorEditor>();

    if (editor == nullptr)
        return;

    if (button == saveButton.get())
    {
        auto& dialog = editor->presetSaveDialog;
        // The save button toggles its dialog open and closed.
        dialog.setVisible (!dialog.isVisible());
    }
    else if (button == refreshButton.get())
    {
        // Both the browser's menu and the save dialog's listing are rebuilt, so that each reflects
        // the preset folder as it is now.
        editor->presetBrowser.rebuildPresetMenu();
        editor->presetSaveDialog.rescanFolder();
    }
    else if (button == settingsButton.get())
    {
        auto& dialog = editor->settingsDialog;

        if (dialog.isVisible())
        {
            dialog.setVisible (false);
        }
        else
        {
            // Filled from the current settings before it appears, not only once at construction.
            dialog.refreshControls();
            dialog.setVisible (true);
        }
    }
}

void Navbar::showLogoMenu()
{
    // A second click while a menu is pending is ignored; the flag is cleared only in the menu's
    // callback.
    if (menuShowing)
        return;

    menuShowing = true;

    // Once the host has answered the click (see PopupLauncher). Plug-ins cannot run modal loops, so
    // the choice arrives in a callback; the bar may be gone by then.
    popupLauncher.launch (
        *this,
        [this]
        {
            logoMenu.showMenuAsync (
                juce::PopupMenu::Options().withTargetComponent (logoButton.get()).withMinimumWidth (250),
                [safeThis = juce::Component::SafePointer<Navbar> (this)] (int result)
                {
                    // The bar may have been destroyed while the menu was open; then nothing is
                    // touched.
                    if (safeThis == nullptr)
                        return;

                    safeThis->handleLogoMenuResult (result);
                    safeThis->menuShowing = false;
                });
        });
}

// A folder that is not an absolute path gives an empty File. The own copy wins when it exists;
// when neither exists the own (missing) one is returned, and the packaged one only when it alone
// exists.
juce::File Navbar::getUserGuideFile() const
{
    const auto guideIn = [] (const juce::String& folder)
    {
        return juce::File::isAbsolutePath (folder)
                   ? juce::File (folder).getChildFile (ProductFolders::userGuideFileName)
                   : juce::File();
    };

    // A guide copied into the product folder (a build installed for one user) comes first.
    const auto own = guideIn (processor.productDataFolder);
    const auto packaged = guideIn (processor.installedDocumentsFolder);
    return own.existsAsFile() || !packaged.existsAsFile() ? own : packaged;
}

void Navbar::handleLogoMenuResult (int result)
{
    if (result == userGuideItem)
    {
        const auto guide = getUserGuideFile();

        // The empty-File test catches a folder that was not an absolute path.
        if (guide != juce::File() && guide.existsAsFile())
            desktop.openDocument (
                guide,
                [safeThis = juce::Component::SafePointer<Navbar> (this), guide] (bool opened)
                {
                    if (!opened && safeThis != nullptr)
                        safeThis->desktop.showLocation (
                            "User guide",
                            "No application could open the user guide. It is this file:", guide.getFullPathName());
                });
        else
            desktop.showWarning ("WARNING", "User guide does not exist!");
    }
    else if (result == resetScalingItem)
    {
        // The design size gives a scale of 1 in the editor's resized, and its timer writes that
        // scale to the settings a second later.
        if (auto* editor = findParentComponentOfClass<MoxduovexAudioProcessorEditor>())
            editor->setBounds (editor->getX(), editor->getY(), editor->designWidth, editor->designHeight);
    }
    else if (result == websiteItem)
    {
        desktop.openInBrowser (
            website(),
            [safeThis = juce::Component::SafePointer<Navbar> (this)] (bool opened)
            {
                // toString (false) shows the address without parameters, in a field the user can
                // copy from.
                if (!opened && safeThis != nullptr)
                    safeThis->desktop.showLocation (
                        "Web site", "No web browser could be opened. The address is:", website().toString (false));
            });
    }
}

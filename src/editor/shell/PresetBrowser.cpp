/*
 * Turns the presets on disk into a popup menu and a pair of stepping arrows, and asks the
 * processor to load the chosen one. rebuildPresetMenu walks the user folder and then the factory
 * folder, and addPresetItem numbers the presets 1, 2, 3… in the order they are met. The same
 * number is kept in presetPaths at index ID − 1, so the menu, the arrows and loadItem all share
 * one numbering. Each rebuild clears that numbering and starts it again, so IDs from an older menu
 * must not be used afterwards.
 */
#include "editor/shell/PresetBrowser.h"

#include "editor/look/Palette.h"
#include "editor/shell/DesktopOpener.h"
#include "plugin/BroadcastMessages.h"
#include "plugin/MoxduovexAudioProcessor.h"
#include "state/ProductFolders.h"
#include "state/StateProperties.h"

#include <algorithm>

namespace
{
// An open chevron pointing right; the previous button turns it round.
std::unique_ptr<juce::DrawablePath> makeChevron (juce::Colour colour)
{
    juce::Path chevron;
    chevron.startNewSubPath (8.0f, 5.5f);
    chevron.lineTo (13.0f, 12.5f);
    chevron.lineTo (8.0f, 19.5f);

    auto drawable = std::make_unique<juce::DrawablePath>();
    drawable->setPath (chevron);
    drawable->setFill (juce::Colours::transparentBlack);
    drawable->setStrokeFill (colour);
    drawable->setStrokeThickness (2.0f);
    return drawable;
}

// The normal drawable is used as the up image and the pressed drawable as the down image; there is
// no image for hover.
std::unique_ptr<juce::DrawableButton> makeArrowButton (const juce::String& name, const juce::Drawable& normal,
                                                       const juce::Drawable& pressed)
{
    // ImageRaw draws the chevron at its own coordinates, without fitting it to the button, so the
    // path's numbers are button pixels.
    auto button = std::make_unique<juce::DrawableButton> (name, juce::DrawableButton::ImageRaw);
    button->setImages (&normal, nullptr, &pressed);
    button->setEdgeIndent (0);
    return button;
}

bool isMacOS() noexcept
{
#if JUCE_MAC
    return true;
#else
    return false;
#endif
}
} // namespace

// The chevrons are made once and passed to both buttons; setImages keeps its own copies, so the
// local drawables can go when the constructor ends.
PresetBrowser::PresetBrowser (MoxduovexAudioProcessor& processorToUse) : processor (processorToUse)
{
    const auto normalChevron = makeChevron (colourTextLight);
    const auto pressedChevron = makeChevron (colourOutline);
    nextButton = makeArrowButton ("nextButton", *normalChevron, *pressedChevron);
    prevButton = makeArrowButton ("prevButton", *normalChevron, *pressedChevron);
    // A half turn, about a point near the middle of the button's area, makes the shared
    // right-pointing chevron point left.
    prevButton->setTransform (juce::AffineTransform::rotation (3.14159f, 11.0f, 13.5f));

    presetNameButton.setLookAndFeel (&lookAndFeel);
    presetNameButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    presetNameButton.setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    presetNameButton.setColour (juce::TextButton::textColourOffId, colourTextLight);

    addAndMakeVisible (presetNameButton);
    addAndMakeVisible (*nextButton);
    addAndMakeVisible (*prevButton);

    presetNameButton.addListener (this);
    nextButton->addListener (this);
    prevButton->addListener (this);
    // Without the mouse listener, the name button would only report a click when the mouse is
    // released. With it, mouseDown gets the press itself, so the menu opens as soon as the name is
    // pressed.
    presetNameButton.addMouseListener (this, false);

    // The processor's broadcasts keep the name and the menu's tick in step with loads and saves
    // made anywhere.
    processor.addActionListener (this);

    presetsFolder = processor.presetsFolder;
    factoryPresetsFolder = processor.factoryPresetsFolder;
    rebuildPresetMenu();
    showCurrentPresetName();
}

PresetBrowser::~PresetBrowser()
{
    processor.removeActionListener (this);
    // The custom look-and-feel is a member of this class, so the button must stop pointing at it
    // before the browser is taken apart.
    presetNameButton.setLookAndFeel (nullptr);
}

//==============================================================================
void PresetBrowser::rebuildPresetMenu()
{
    // IDs restart at 1 on each rebuild; itemCount, presetPaths and the tick for the current preset
    // are all built again from scratch.
    presetMenu.clear();
    presetPaths.clear();
    itemCount = 0;
    currentPresetPath = processor.parameters.state.getProperty (StateProperties::presetPath).toString();

    // A presets folder that is empty or relative gives no user section; the factory section and
    // "Organise..." are still listed.
    if (juce::File::isAbsolutePath (presetsFolder))
        addFolderToMenu (juce::File (presetsFolder), presetMenu, Section::user);

    addFactoryPresetsToMenu();

    presetMenu.addSeparator();
    presetMenu.addItem (organiseItemId, "Organise...");
}

void PresetBrowser::sortFolderEntries (juce::Array<juce::File>& entries, bool foldersBeforeFiles)
{
    std::stable_sort (entries.begin(), entries.end(),
                      [foldersBeforeFiles] (const juce::File& a, const juce::File& b)
                      {
                          // This only applies when the two entries differ in kind. Two folders, or
                          // two files, fall through to the path comparison below.
                          if (foldersBeforeFiles && a.isDirectory() != b.isDirectory())
                              return a.isDirectory();

                          return a.getFullPathName().compareNatural (b.getFullPathName(), false) < 0;
                      });
}

int PresetBrowser::addFolderToMenu (const juce::File& folder, juce::PopupMenu& menu, Section section,
                                    const juce::StringArray& namesToSkip)
{
    // The user's own empty folders are listed (a new preset can go there); a factory folder with
    // nothing left to show is not.
    const auto keepEmptyFolders = section == Section::user;

    auto entries = folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
    // Folders come first everywhere except macOS, where folders and files are mixed in one natural
    // order.
    sortFolderEntries (entries, !isMacOS());

    auto added = 0;
    for (const auto& entry : entries)
    {
        if (entry.isDirectory())
        {
            juce::PopupMenu subMenu;
            // The recursion numbers the submenu's presets too, so IDs run depth-first through the
            // tree in the order the menu shows.
            if (addFolderToMenu (entry, subMenu, section, namesToSkip) > 0 || keepEmptyFolders)
            {
                menu.addSubMenu (entry.getFileName(), subMenu);
                ++added;
            }
        }
        else if (entry.getFileName().endsWith (ProductFolders::presetExtension) &&
                 !namesToSkip.contains (entry.getFileNameWithoutExtension()))
        {
            addPresetItem (entry, menu);
            ++added;
        }
    }
    return added;
}

// The presets a package installed beside the plug-in, after the user's own, in the same kind of
// folders by use. They are only read: saving one writes into the user's folder under its name,
// and from then on the user's copy is the one listed.
void PresetBrowser::addFactoryPresetsToMenu()
{
    // A factory folder that is not an absolute path adds neither a separator nor a header.
    if (!juce::File::isAbsolutePath (factoryPresetsFolder))
        return;

    // At this point presetPaths holds only the user presets. A factory preset is hidden if any
    // user preset shares its name, whatever sub-folder either of them sits in.
    juce::StringArray userPresetNames;
    for (const auto& path : presetPaths)
        userPresetNames.add (juce::File (path).getFileNameWithoutExtension());

    juce::PopupMenu factoryMenu;
    // If no factory entry is left to show, the function returns before adding the separator and
    // header, so no empty "Factory presets" heading appears.
    if (addFolderToMenu (juce::File (factoryPresetsFolder), factoryMenu, Section::factory, userPresetNames) == 0)
        return;

    presetMenu.addSeparator();
    presetMenu.addSectionHeader (factoryPresetsHeader);
    // The items are copied across one level at a time, submenus included, so the factory entries
    // sit under the header in the main menu rather than inside one more submenu.
    for (juce::PopupMenu::MenuItemIterator it (factoryMenu); it.next();)
        presetMenu.addItem (it.getItem());
}

void PresetBrowser::addPresetItem (const juce::File& preset, juce::PopupMenu& menu)
{
    ++itemCount;
    const auto path = preset.getFullPathName();
    // The preset that matches the path stored in the state gets the tick and becomes the arrows'
    // starting point.
    const auto isCurrent = path == currentPresetPath;
    menu.addItem (itemCount, preset.getFileNameWithoutExtension(), true, isCurrent);

    if (isCurrent)
        selectedItemId = itemCount;

    // Because itemCount − 1 always equals the array's current size, this insert adds the path at
    // the end, giving presetPaths[id − 1] == path.
    presetPaths.insert (itemCount - 1, path);
}

//==============================================================================
void PresetBrowser::mouseDown (const juce::MouseEvent& event)
{
    if (event.eventComponent == &presetNameButton)
        showPresetMenu();
}

void PresetBrowser::showPresetMenu()
{
    // The flag stops a second press from stacking a second menu. It is cleared only by the
    // callback, and only while the browser still exists.
    if (menuShowing)
        return;

    menuShowing = true;

    // Once the host has answered the click (see PopupLauncher). Modal loops are not available to
    // plug-ins, so the choice arrives in a callback; the browser may be gone by then.
    popupLauncher.launch (
        *this,
        [this]
        {
            // The menu is anchored at the left arrow and made at least as wide as the browser, so
            // it drops down under the whole strip.
            presetMenu.showMenuAsync (
                juce::PopupMenu::Options().withTargetComponent (prevButton.get()).withMinimumWidth (getWidth()),
                [safeThis = juce::Component::SafePointer<PresetBrowser> (this)] (int result)
                {
                    if (safeThis == nullptr)
                        return;

                    safeThis->handleMenuResult (result);
                    safeThis->menuShowing = false;
                });
        });
}

void PresetBrowser::handleMenuResult (int result)
{
    if (result == 0)
        return;

    if (result == organiseItemId)
    {
        DesktopOpener::revealFolder (juce::File (presetsFolder), getTopLevelComponent());
        return;
    }

    // The tick on the menu follows only after the processor reports the load and the menu is
    // rebuilt.
    selectedItemId = result;
    loadItem (result);
}

void PresetBrowser::loadItem (int itemId)
{
    // One step of the edit history, which takes back the whole sound and the preset's name.
    const auto path = presetPaths[itemId - 1];
    // ScopedAction wraps touchSound and loadPreset, so their changes are recorded together.
    // touchSound notes the 'before' values of every sound parameter and of the session; when the
    // action closes at the end of the scope, the 'after' values are read back.
    const EditHistory::ScopedAction action (processor.editHistory,
                                            "Load Preset " + juce::File (path).getFileNameWithoutExtension());
    processor.editHistory.touchSound();
    processor.loadPreset (path);
}

void PresetBrowser::paint (juce::Graphics& g)
{
    g.setColour (colourOutline);
    g.drawRect (getLocalBounds(), 1);
}

void PresetBrowser::resized()
{
    presetNameButton.setBounds (23, 2, getWidth() - 46, 24);
    prevButton->setBounds (-1, 1, 22, 25);
    nextButton->setBounds (getWidth() - 23, 1, 22, 25);
}

void PresetBrowser::buttonClicked (juce::Button* button)
{
    // The arrows wrap around. With 5 presets: previous from 1 goes to 5, next from 5 goes to 1.
    // With nothing selected (0): next goes to 1 and previous goes to 5.
    if (button == prevButton.get())
        selectedItemId = selectedItemId <= 1 ? itemCount : selectedItemId - 1;
    else if (button == nextButton.get())
        selectedItemId = selectedItemId < itemCount ? selectedItemId + 1 : 1;
    else
        return;

    loadItem (selectedItemId);
}

void PresetBrowser::actionListenerCallback (const juce::String& message)
{
    // The name is taken from the state, and the rebuild moves the tick. A saved preset also
    // appears in the menu at this point.
    if (message == BroadcastMessages::presetLoaded || message == BroadcastMessages::presetSaved)
    {
        showCurrentPresetName();
        rebuildPresetMenu();
    }
}

void PresetBrowser::showCurrentPresetName()
{
    presetNameButton.setButtonText (processor.parameters.state.getProperty (StateProperties::presetName).toString());
}

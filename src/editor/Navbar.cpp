/*
 * Builds and runs the editor's top bar. The constructor creates the logo, bypass, settings, save
 * and refresh buttons. The bypass toggle is bound to the global bypass parameter through an
 * attachment; the other buttons report to buttonClicked. The logo opens an asynchronous menu whose
 * choice reaches handleLogoMenuResult. The save, refresh and settings buttons, and the scaling
 * reset, act on dialogs and bounds of the enclosing editor, which is found through the parent
 * chain at click time. Document opening, browsing and warnings go through the replaceable desktop
 * actions.
 */
#include "editor/Navbar.h"

#include "editor/MoxduovexAudioProcessorEditor.h"
#include "look/Icons.h"
#include "look/Palette.h"
#include "processor/MoxduovexAudioProcessor.h"
#include "processor/ParameterIds.h"
#include "processor/ProductFolders.h"

namespace
{
// A transparent "on" background means a toggled button shows only its images, not a filled
// highlight.
std::unique_ptr<juce::DrawableButton> makeButton (const juce::String& name, juce::DrawableButton::ButtonStyle style,
                                                  int edgeIndent)
{
    auto button = std::make_unique<juce::DrawableButton> (name, style);
    button->setEdgeIndent (edgeIndent);
    button->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
    return button;
}

// The address comes from a compile-time definition; the same URL supplies the menu text's domain
// and the page that is opened.
juce::URL website() { return juce::URL (MOXDUOVEX_WEBSITE); }
} // namespace

Navbar::Navbar (MoxduovexAudioProcessor& processorToUse) : processor (processorToUse)
{
    // The defaults act on the real desktop; each function can be swapped afterwards, because
    // handleLogoMenuResult only calls through these members.
    desktop.openDocument = [] (const juce::File& file) { file.startAsProcess(); };
    desktop.openInBrowser = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };
    desktop.showWarning = [] (const juce::String& title, const juce::String& message)
    { juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, title, message); };

    logoIcon = Icons::create (Icons::logo, colourTextBright);
    logoButton = makeButton ("logoButton", juce::DrawableButton::ImageRaw, 0);
    // The logo is the normal and the pressed image, with no separate hover image.
    logoButton->setImages (logoIcon.get(), nullptr, logoIcon.get());
    logoButton->addListener (this);
    addAndMakeVisible (*logoButton);

    logoMenu.addItem (userGuideItem, "User guide");
    logoMenu.addItem (resetScalingItem, "Reset GUI scaling");
    logoMenu.addItem (websiteItem, "Visit " + website().getDomain());

    powerIconLight = Icons::create (Icons::power, colourTextBright);
    powerIconGrey = Icons::create (Icons::power, colourTextDim);
    bypassButton = makeButton ("BypassButton", juce::DrawableButton::ImageFitted, 3);
    // The fifth image is the "toggled on" one, so the icon is bright while bypass is off and dim
    // while bypass is engaged.
    bypassButton->setImages (powerIconLight.get(), nullptr, nullptr, nullptr, powerIconGrey.get());
    bypassButton->setClickingTogglesState (true);
    // The attachment alone keeps the toggle and the parameter in step; no listener is added, so
    // buttonClicked never sees this button.
    buttonAttachments.add (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        processor.parameters, ParameterIds::bypassGlobal, *bypassButton));
    addAndMakeVisible (*bypassButton);

    const auto makeIconButton = [this] (const char* name, Icons::Icon icon, std::unique_ptr<juce::Drawable>& light,
                                        std::unique_ptr<juce::Drawable>& grey)
    {
        light = Icons::create (icon, colourTextBright);
        grey = Icons::create (icon, colourTextDim);
        auto button = makeButton (name, juce::DrawableButton::ImageFitted, 3);
        // Bright when idle, dim while held down.
        button->setImages (light.get(), nullptr, grey.get());
        button->addListener (this);
        addAndMakeVisible (*button);
        return button;
    };

    settingsButton = makeIconButton ("settingsButton", Icons::gear, gearIconLight, gearIconGrey);
    saveButton = makeIconButton ("saveButton", Icons::save, saveIconLight, saveIconGrey);
    refreshButton = makeIconButton ("refreshButton", Icons::refresh, refreshIconLight, refreshIconGrey);
}

// Clearing first destroys the attachments while the buttons still exist, since the attachments are
// declared before the buttons and would otherwise outlive them.
Navbar::~Navbar() { buttonAttachments.clear(); }

void Navbar::paint (juce::Graphics& g) { g.fillAll (colourPanel); }

void Navbar::resized()
{
    const auto width = getWidth();
    logoButton->setBounds (15, 10, 176, 29);
    bypassButton->setBounds (width - 36, 12, 24, 24);
    settingsButton->setBounds (width - 64, 12, 24, 24);
    // Save and refresh sit at fixed distances from the left edge, while bypass and settings follow
    // the right edge.
    saveButton->setBounds (684, 12, 24, 24);
    refreshButton->setBounds (712, 12, 24, 24);
}

void Navbar::buttonClicked (juce::Button* button)
{
    if (button == logoButton.get())
    {
        showLogoMenu();
        return;
    }

    // Every remaining button works on the enclosing editor's dialogs, so a bar outside that editor
    // ignores them.
    auto* editor = findParentComponentOfClass<MoxduovexAudioProcessorEditor>();

    if (editor == nullptr)
        return;

    if (button == saveButton.get())
    {
        auto& dialog = editor->presetSaveDialog;
        // The save dialog toggles: one click shows it, the next hides it.
        dialog.setVisible (!dialog.isVisible());
    }
    else if (button == refreshButton.get())
    {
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
            // Controls are refreshed before the dialog is shown, so it opens on current values.
            dialog.refreshControls();
            dialog.setVisible (true);
        }
    }
}

void Navbar::showLogoMenu()
{
    // Stops a second menu from opening while the first is still waiting for its choice.
    if (menuShowing)
        return;

    menuShowing = true;

    // Plug-ins cannot run modal loops, so the choice arrives in a callback; the bar may be gone by then.
    logoMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (logoButton.get()).withMinimumWidth (250),
                            [safeThis = juce::Component::SafePointer<Navbar> (this)] (int result)
                            {
                                if (safeThis == nullptr)
                                    return;

                                // The result is handled before the flag is cleared, so a click
                                // during handling cannot open another menu.
                                safeThis->handleLogoMenuResult (result);
                                safeThis->menuShowing = false;
                            });
}

juce::File Navbar::getUserGuideFile() const
{
    const auto guideIn = [] (const juce::String& folder)
    {
        // A relative or empty folder gives a default File, which never exists as a file.
        return juce::File::isAbsolutePath (folder)
                   ? juce::File (folder).getChildFile (ProductFolders::userGuideFileName)
                   : juce::File();
    };

    // A guide copied into the product folder (a build installed for one user) comes first.
    const auto own = guideIn (processor.productDataFolder);
    const auto packaged = guideIn (processor.installedDocumentsFolder);
    // The product folder's guide wins when it exists or when no packaged one exists; only a
    // missing own guide plus an existing packaged one yields the packaged path.
    return own.existsAsFile() || !packaged.existsAsFile() ? own : packaged;
}

void Navbar::handleLogoMenuResult (int result)
{
    if (result == userGuideItem)
    {
        const auto guide = getUserGuideFile();

        // Both checks are needed because getUserGuideFile can return a default File or a path that
        // does not exist.
        if (guide != juce::File() && guide.existsAsFile())
            desktop.openDocument (guide);
        else
            desktop.showWarning ("WARNING", "User guide does not exist!");
    }
    else if (result == resetScalingItem)
    {
        // Keeps the editor's position and puts back its design size, which also resets any scaling
        // the user dragged.
        if (auto* editor = findParentComponentOfClass<MoxduovexAudioProcessorEditor>())
            editor->setBounds (editor->getX(), editor->getY(), editor->designWidth, editor->designHeight);
    }
    else if (result == websiteItem)
    {
        desktop.openInBrowser (website());
    }
}

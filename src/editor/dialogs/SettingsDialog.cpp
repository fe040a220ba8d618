/*
 * Builds the settings overlay from a fixed table of rows, each holding a caption, its choices and
 * either a parameter ID or none. Rows with a parameter get a ComboBoxAttachment, so the box and
 * the parameter follow each other. The row without one is the OpenGL choice, which is read from
 * and written to the processor's settings tree by hand. refreshControls derives the panel's top
 * and height from rowCount, and paint and resized place everything from those two values, so the
 * constructor runs it once before the dialog is first shown.
 */
#include "editor/dialogs/SettingsDialog.h"

#include "editor/dialogs/DialogCloseButton.h"
#include "editor/look/Fonts.h"
#include "editor/look/Palette.h"
#include "parameters/ParameterIds.h"
#include "plugin/MoxduovexAudioProcessor.h"
#include "state/SettingsFile.h"

namespace
{
// One row of the dialog; its index in the table is also its index in rowLabels, rowBoxes and the
// Row enum.
struct RowDefinition
{
    const char* label;
    juce::StringArray items;
    const char* parameterId; // nullptr: the OpenGL setting
};

// Built once on first use; the order must match the Row enum, with the OpenGL entry at openGLRow.
const std::array<RowDefinition, SettingsDialog::rowCount>& rowDefinitions()
{
    static const std::array<RowDefinition, SettingsDialog::rowCount> definitions{ {
        { "Oversampling", { "1x", "2x", "4x", "8x", "16x" }, ParameterIds::oversampling },
        { "Offline Quality", { "Same", "Best" }, ParameterIds::offlineQuality },
        { "EQ Ghost Curves", { "Off", "On" }, ParameterIds::ghostCurves },
        { "Spectrum Analysers", { "Off", "On" }, ParameterIds::spectrumAnalysers },
        { "OpenGL Rendering", { "Off", "On" }, nullptr },
    } };
    return definitions;
}

// Item IDs of the OpenGL box: addItemList starting at 1 gives "Off" the ID 1 and "On" the ID 2.
constexpr int openGLOffId = 1;
constexpr int openGLOnId = 2;
// The texts kept in the settings tree for each choice.
constexpr const char* openGLOffText = "0.0";
constexpr const char* openGLOnText = "1.0";
} // namespace

SettingsDialog::SettingsDialog (MoxduovexAudioProcessor& processorToUse) : processor (processorToUse)
{
    titleLabel.setText ("SETTINGS", juce::dontSendNotification);
    titleLabel.setFont (makeCondensedFont (15.0f));
    titleLabel.setColour (juce::Label::textColourId, colourTextBright);
    titleLabel.setJustificationType (juce::Justification::centredTop);
    addAndMakeVisible (titleLabel);

    for (size_t row = 0; row < rowLabels.size(); ++row)
    {
        auto& label = rowLabels[row];
        label.setText (rowDefinitions()[row].label, juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centredLeft);
        label.setFont (makeMainFont (12.0f));
        label.setColour (juce::Label::textColourId, colourTextBright);
        addAndMakeVisible (label);
    }

    addAndMakeVisible (versionLabel);
    versionLabel.setColour (juce::Label::textColourId, colourTextDim);
    versionLabel.setJustificationType (juce::Justification::centred);
    versionLabel.setFont (makeMainFont (12.0f));

    closeButton = DialogCloseButton::create();
    closeButton->addListener (this);
    addAndMakeVisible (*closeButton);

    for (size_t row = 0; row < rowBoxes.size(); ++row)
    {
        const auto& definition = rowDefinitions()[row];
        auto& box = rowBoxes[row];
        // IDs start at 1 because a ComboBox uses ID 0 for "nothing selected"; item k gets ID k +
        // 1.
        box.addItemList (definition.items, 1);
        addAndMakeVisible (box);

        if (definition.parameterId != nullptr)
            attachments.add (std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
                processor.parameters, definition.parameterId, box));
    }

    auto& openGLBox = rowBoxes[openGLRow];
    // A missing child or property gives an empty string here, and any text other than
    // openGLOffText, empty included, shows as On.
    const auto stored =
        processor.settingsTree.getChildWithName (SettingsFile::useOpenGL).getProperty (SettingsFile::value).toString();
    // Showing the stored choice writes nothing: opening the editor must neither touch the settings
    // file nor turn a value the editor reads as "off" (an empty one) into "1.0".
    openGLBox.setSelectedId (stored == openGLOffText ? openGLOffId : openGLOnId, juce::dontSendNotification);
    // Set after the initial selection, so only later user changes reach openGLChoiceChanged.
    openGLBox.onChange = [this] { openGLChoiceChanged(); };

    refreshControls();
}

// Detaches every attachment from its box and parameter before any other member is destroyed.
SettingsDialog::~SettingsDialog() { attachments.clear(); }

void SettingsDialog::refreshControls()
{
    // With rowCount 5: panelTop = 209 - int (82.5) = 127 and panelHeight = 165 + 104 = 269, so the
    // panel spans y 127 to 396.
    panelTop = 209 - int (16.5 * rowCount);
    panelHeight = 33 * rowCount + 104;
    versionLabel.setText (processor.getName() + " v" + MOXDUOVEX_VERSION_STRING, juce::dontSendNotification);
    repaint();
    resized();
}

void SettingsDialog::openGLChoiceChanged()
{
    // ID 0 (nothing selected) stores an empty text rather than either choice.
    const auto id = rowBoxes[openGLRow].getSelectedId();
    const juce::String text = id == openGLOnId ? openGLOnText : id == openGLOffId ? openGLOffText : "";

    processor.settingsTree.getOrCreateChildWithName (SettingsFile::useOpenGL, nullptr)
        .setProperty (SettingsFile::value, text, nullptr);
    // Saved at once; nothing else in the dialog writes the settings file.
    processor.saveSettings();
}

//==============================================================================
void SettingsDialog::paint (juce::Graphics& g)
{
    g.fillAll (colourDialogShade);

    g.setColour (colourPanel);
    g.fillRect (315, panelTop, 400, panelHeight);

    // A one-pixel line in the light text colour at alpha 0x4c out of 255.
    g.setColour (colourTextLight.withAlpha ((juce::uint8)0x4c));
    g.fillRect (330, getSeparatorY(), 370, 1);
}

void SettingsDialog::resized()
{
    const auto top = panelTop;
    closeButton->setBounds (690, top + 10, 15, 15);
    titleLabel.setBounds (330, top + 20, 370, 30);

    for (int row = 0; row < rowCount; ++row)
    {
        // Rows are 33 pixels apart from top + 53; row 4 ends at top + 210, above the separator at
        // top + 227 and the version at top + 236.
        rowLabels[(size_t)row].setBounds (327, top + 53 + 33 * row, 140, 25);
        rowBoxes[(size_t)row].setBounds (465, top + 53 + 33 * row, 234, 25);
    }

    versionLabel.setBounds (327, top + 236, 370, 25);
}

void SettingsDialog::buttonClicked (juce::Button* button)
{
    // The close button is the only button this dialog listens to.
    if (button != closeButton.get())
        return;

    // Toggles visibility; before showing, the version and layout are refreshed.
    if (isVisible())
    {
        setVisible (false);
    }
    else
    {
        refreshControls();
        setVisible (true);
    }
}

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class MoxduovexAudioProcessor;

// The overlay with the working settings that presets leave out: oversampling, offline quality,
// ghost curves and spectrum analysers follow their parameters through attachments; the OpenGL
// choice is written to the settings file at once and takes effect when the editor next opens.
class SettingsDialog : public juce::Component, public juce::Button::Listener
{
public:
    explicit SettingsDialog (MoxduovexAudioProcessor& processorToUse);
    ~SettingsDialog() override;

    // Re-reads the version and lays the panel out again; the header calls it before showing the dialog.
    void refreshControls();

    static constexpr int rowCount = 5;
    enum Row
    {
        oversamplingRow,
        offlineQualityRow,
        ghostCurvesRow,
        spectrumAnalysersRow,
        openGLRow
    };

    juce::ComboBox& getRowBox (int row) { return rowBoxes[(size_t)row]; }
    int getPanelTop() const noexcept { return panelTop; }
    int getPanelHeight() const noexcept { return panelHeight; }
    // The y of the line between the rows and the version.
    int getSeparatorY() const noexcept { return panelTop + 62 + 33 * rowCount; }

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

private:
    void openGLChoiceChanged();

    MoxduovexAudioProcessor& processor;

    std::unique_ptr<juce::DrawableButton> closeButton;
    juce::Label titleLabel;
    std::array<juce::Label, rowCount> rowLabels;
    std::array<juce::ComboBox, rowCount> rowBoxes;
    // Declared after the boxes, so they go first.
    juce::OwnedArray<juce::AudioProcessorValueTreeState::ComboBoxAttachment> attachments;
    juce::Label versionLabel;

    int panelTop = 0;
    int panelHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsDialog)
};

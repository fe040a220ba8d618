/*
 * Constructs an empty settings dialog holding the processor; refreshing its controls does nothing.
 */
#include "presets_ui/SettingsDialog.h"

#include "processor/MoxduovexAudioProcessor.h"

SettingsDialog::SettingsDialog (MoxduovexAudioProcessor& processorToUse) : processor (processorToUse)
{
    juce::ignoreUnused (processor);
}

void SettingsDialog::refreshControls() {}

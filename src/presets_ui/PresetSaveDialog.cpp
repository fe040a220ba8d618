/*
 * Constructs a save dialog that only keeps a reference to the processor.
 */
#include "presets_ui/PresetSaveDialog.h"

#include "processor/MoxduovexAudioProcessor.h"

PresetSaveDialog::PresetSaveDialog (MoxduovexAudioProcessor& processorToUse) : processor (processorToUse)
{
    juce::ignoreUnused (processor);
}

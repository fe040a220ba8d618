/*
 * Constructs a browser that only keeps a reference to the processor.
 */
#include "presets_ui/PresetBrowser.h"

#include "processor/MoxduovexAudioProcessor.h"

PresetBrowser::PresetBrowser (MoxduovexAudioProcessor& processorToUse) : processor (processorToUse)
{
    juce::ignoreUnused (processor);
}

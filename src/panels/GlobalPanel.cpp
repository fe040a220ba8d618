/*
 * Constructs the global panel, which keeps the processor reference; updateModeTexts changes
 * nothing and leaves both words as set.
 */
#include "panels/GlobalPanel.h"

#include "processor/MoxduovexAudioProcessor.h"

GlobalPanel::GlobalPanel (MoxduovexAudioProcessor& processorToUse) : processor (processorToUse)
{
    juce::ignoreUnused (processor);
}

void GlobalPanel::updateModeTexts() {}

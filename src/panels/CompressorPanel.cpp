/*
 * Constructs the compressor panel, which keeps the processor reference; updateModeTexts ignores
 * its argument and changes nothing.
 */
#include "panels/CompressorPanel.h"

#include "processor/MoxduovexAudioProcessor.h"

CompressorPanel::CompressorPanel (MoxduovexAudioProcessor& processorToUse) : processor (processorToUse)
{
    juce::ignoreUnused (processor);
}

void CompressorPanel::updateModeTexts (bool) {}

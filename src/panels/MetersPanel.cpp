/*
 * Constructs the meters panel, which only keeps the processor reference.
 */
#include "panels/MetersPanel.h"

#include "processor/MoxduovexAudioProcessor.h"

MetersPanel::MetersPanel (MoxduovexAudioProcessor& processorToUse) : processor (processorToUse)
{
    juce::ignoreUnused (processor);
}

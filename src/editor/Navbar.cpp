#include "editor/Navbar.h"

#include "processor/MoxduovexAudioProcessor.h"

Navbar::Navbar (MoxduovexAudioProcessor& processorToUse) : processor (processorToUse)
{
    juce::ignoreUnused (processor);
}
